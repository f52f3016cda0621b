#pragma once
// Parameter text files (sys.par, okna2.par, UCPARAM.DTA...): lines "key : value" ended by
// CR LF, shared by every workstation. A change overwrites one line in place with a line of the
// same length, or appends, so a reader never sees a half-written file.
#include <cstdint>
#include <string>

std::string GetReg(const std::string& file, const std::string& key);  // '' when absent
// Sets, replaces or (blank value) clears one key; an empty key compacts the file.
void SetReg(const std::string& file, const std::string& key, const std::string& value);
// The in-place writer of SetReg: writes text at a byte offset of file. key names the change in
// messages.
void SetRegWriteAt(const std::string& file, const std::string& key, int64_t offset, const std::string& text);
