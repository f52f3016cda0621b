#pragma once
// Text files treated as data: delimited files (CSV with ";") read one line at a time into
// numbered fields, and line files whose lines all have one length, read and rewritten in place
// by line number (the report files and the files cut from them).
#include "runtime/host_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kCsvFields = 399;

// One open CSV file, read as every import reads a file another program wrote (import_reading.h):
// CR LF, LF or CR ends a line, a UTF-8 file (Utf8, judged from the whole file at opening) is
// converted to code page 1250 line by line, and the fields are split by SplitCsvLine.
// Fields[1..399] hold the fields of the current line; a field the line does not reach reads
// "***", an empty one between two separators reads "". A line with more fields than 399 leaves
// its last field in field 399. LineFault tells why the current line cannot be read as its writer
// meant (quotes that do not close, a character the code page lacks), '' when it can: the import
// refuses such a line by name.
struct tFormSoub {
    tHostFile File;
    char Separator = ';';
    std::string FileName;
    std::array<std::string, kCsvFields + 1> Fields;
    int64_t FileSize = 0;
    int FieldIndex = 0;     // fields of the current line (at most 399)
    int64_t BytesRead = 0;  // bytes consumed by the lines read so far
    bool Eof = false;
    bool LineNotEmpty = false;
    std::string LineFault;

    // Read-ahead: bytes [BufferPos, BufferEnd) of Buffer are the next ones of the file.
    std::vector<char> Buffer;
    std::size_t BufferPos = 0, BufferEnd = 0;
    int FieldsFilled = 0;  // fields the last line wrote, so only those need "***" again
    bool Utf8 = false;          // the file is UTF-8: its fields are converted already
    bool SkipLineFeed = false;  // the last line ended with CR: an LF right after it belongs to it
    std::string Line;
    std::vector<std::string> Split;
};

void OpenCsv(tFormSoub& f, const std::string& name);  // an error raises tIoError
void ReadCsvLine(tFormSoub& f);
void CloseCsv(tFormSoub& f);                           // an error raises tIoError

// An import's refusal of a line of a text file, in the words every import uses: "Soubor " + the
// file's name (its folder left out) + ", řádek " + the line number (from 1) + ": " + what.
std::string LineRefusal(const std::string& file, int line, const std::string& what);

// One open line file: line n (from 1) is LineLen characters, CR and LF at
// (n - 1) * (LineLen + 2). Lines are stored scrambled while gScrambleOutput is on; the
// scrambler keeps the length of a text, so the layout holds.
struct tTxt {
    tHostFile File;
    int LineLen = 132;   // 132 when it cannot be detected
    int LineCount = 0;
    int Reserved = 0;
    std::array<char, 1000> Buffer{};  // the last line read or written, with its line end
    std::string FileName;
};

// Opens, or creates, a line file; never empties an existing one. Failures are shown.
void OpenLineFile(tTxt& f, const std::string& name);
// Line n (1..LineCount) into s; outside that s stays. A failed read is shown and gives the
// line read before.
void ReadLineAt(tTxt& f, int n, std::string& s);
// Rewrites line n or appends it (n = LineCount + 1), s without its leading blanks, padded or
// cut to LineLen. Any other n writes nothing.
void WriteLineAt(tTxt& f, int n, const std::string& s);
void CloseLineFile(tTxt& f);

// The line length of a line file, and its line count (size div (length + 2)): the first
// length k whose lines, as far as the first 999 bytes show, all end with CR LF at k, of which
// the file holds a whole number, and which shows two such lines (or the file is one line).
// 491 when none fits; 0 and count 0 when the file cannot be opened. LineFileLengthFirst asks
// for one line end only (any first line of k characters), as the report viewer needs.
int LineFileLength(const std::string& name, int& lineCount);
int LineFileLengthFirst(const std::string& name, int& lineCount);

// The scrambler of the protected output, which the report layer installs; until then a line
// file with gScrambleOutput on cannot be read or written.
using tLineScrambler = std::string (*)(std::string_view text);
void SetLineScramblers(tLineScrambler scramble, tLineScrambler unscramble);
