#pragma once
// The program's reversible byte scrambler for protected output (report lines, line files,
// partner texts, pictures). It keeps personal data unreadable outside the program; it is an
// obfuscation with a shared key, not encryption.
//
// A scrambled text has the length of the plain one and may hold any byte, CR, LF and form feed
// included. Key position and rotation restart at every call, so a text scrambled in pieces must
// be unscrambled in the same pieces.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string ScrambleText(std::string_view text, std::string_view key);
std::string UnscrambleText(std::string_view text, std::string_view key);
// UnscrambleText as tables: key position and rotation repeat every key length x 7 characters, and
// table[p][c] is byte c unscrambled at position p of that period (p of the text modulo its
// size), so a reader can fold further conversions into one lookup per byte.
std::vector<std::array<uint8_t, 256>> UnscrambleTables(std::string_view key);

// Transform a whole file in place with gScrambleKey, in independent blocks of 250 bytes.
// A missing file or one of 1 byte or less is left alone; I/O failures throw tIoError.
void ScrambleFile(const std::string& path);
void UnscrambleFile(const std::string& path);
