#pragma once
// Parameter text files (sys.par, okna2.par, UCPARAM.DTA...): lines "key : value" ended by
// CR LF, shared by every workstation. A change overwrites one line in place with a line of the
// same length, or appends, so a reader never sees a half-written file; every change and every
// compaction holds the file's whole-file lock from its read to its last write, so two
// workstations' changes never undo each other.
#include <cstdint>
#include <string>

#include "runtime/host_file.h"

std::string GetReg(const std::string& file, const std::string& key);  // '' when absent
// Sets, replaces or (blank value) clears one key; an empty key compacts the file.
void SetReg(const std::string& file, const std::string& key, const std::string& value);
// The in-place writer of SetReg: writes text at a byte offset of the file SetReg holds open and
// locked. A write that fails leaves the file as long as it was; SetReg shows it once the lock
// is let go. 0 or the error number.
int SetRegWriteAt(const tHostFile& target, int64_t offset, const std::string& text);
