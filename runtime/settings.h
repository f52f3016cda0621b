#pragma once
// Program-wide settings that the start-up loader fills and every subsystem reads.
#include <string>

// Report lines, fixed-width line files and picture copies are written scrambled
// (master.job GDPR of the data folder not empty).
extern bool gScrambleOutput;

// The key of the scrambled output. All workstations of an installation must use the same key,
// and it must not change while scrambled data exist. It is a setting of the installation,
// never shown or logged.
extern std::string gScrambleKey;

// Name of the installation setting that holds the scramble key; empty or missing keeps the
// built-in default.
inline constexpr const char* kScrambleKeySetting = "ScrambleKey";

// Takes the key from the installation's setting; the scrambler works with its first
// 17 characters.
void ApplyScrambleKeySetting(const std::string& configuredKey);
