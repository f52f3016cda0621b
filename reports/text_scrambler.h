#pragma once
// The program's reversible byte scrambler for protected output (report lines, line files,
// partner texts, pictures). It keeps personal data unreadable outside the program; it is an
// obfuscation with a shared key, not encryption.
//
// A scrambled text has the length of the plain one and may hold any byte, CR, LF and form feed
// included. Key position and rotation restart at every call, so a text scrambled in pieces must
// be unscrambled in the same pieces.
#include <cstddef>
#include <string>
#include <string_view>

std::string ScrambleText(std::string_view text, std::string_view key);
std::string UnscrambleText(std::string_view text, std::string_view key);
// UnscrambleText over the bytes where they lie, for readers that go through large files.
void UnscrambleInPlace(char* text, std::size_t size, std::string_view key);

// Transform a whole file in place with gScrambleKey, in independent blocks of 250 bytes.
// A missing file or one of 1 byte or less is left alone; I/O failures throw tIoError.
void ScrambleFile(const std::string& path);
void UnscrambleFile(const std::string& path);
