/*
 * Two independent readers share this code: one streams delimited files into numbered fields, the
 * other reads and writes fixed-length lines by line number. A delimited file must go through
 * OpenCsv first, which resets the state and settles the encoding; each ReadCsvLine then pulls
 * bytes through one refillable block, converts them and splits them. A line file gets its layout
 * from OpenLineFile, which infers the line length from the file's first bytes, and later reads and
 * writes compute their offsets from that length. Failures on the delimited side are raised as
 * tIoError, while those on an open line file are shown as messages and the work goes on.
 */
#include "runtime/text_files.h"

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/import_reading.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <fcntl.h>
#include <stdexcept>

namespace {

constexpr std::size_t kCsvBlock = 1 << 16;
constexpr int kProbeBytes = 999;
// Lengths 1 to 490 are tried; two lines of the longest take 2 * 492 = 984 bytes and so fit in the
// 999 probed. This value doubles as the answer when none fits.
constexpr int kUndetectedLength = 491;
constexpr int kDefaultLineLength = 132;
const std::string kUnreached = "***";

tLineScrambler gScramble = nullptr;
tLineScrambler gUnscramble = nullptr;

std::string Scrambled(tLineScrambler transform, const std::string& text) {
    if (!gScrambleOutput) return text;
    if (!transform) throw std::logic_error("no scrambler installed for the protected output");
    return transform(text);
}

// False at the end of the file.
bool FillCsvBuffer(tFormSoub& f) {
    // BytesRead is always the file offset of the byte at BufferPos, since the next block is read
    // from there. Code that moves one must move the other by as much, or bytes are skipped or read
    // twice.
    if (f.BufferPos < f.BufferEnd) return true;
    if (f.Buffer.size() != kCsvBlock) f.Buffer.resize(kCsvBlock);
    std::size_t got = 0;
    if (int error = f.File.ReadAt(f.Buffer.data(), f.Buffer.size(), f.BytesRead, got)) throw tIoError(error, f.FileName);
    f.BufferPos = 0;
    f.BufferEnd = got;
    return got != 0;
}

// Reads the bytes of one line into f.Line, without its end (CR LF, LF or CR). Runs of plain
// bytes are copied at once.
void ReadRawLine(tFormSoub& f) {
    f.Line.clear();
    for (;;) {
        // Eof is set only when a read runs into the end. A last line without a line end therefore
        // arrives together with Eof, while a file ending in CR LF gives one more, empty line with
        // Eof set.
        if (!FillCsvBuffer(f)) {
            f.Eof = true;
            return;
        }
        const char* begin = f.Buffer.data() + f.BufferPos;
        const char* end = f.Buffer.data() + f.BufferEnd;
        // A CR can be the last byte of one block and its LF the first of the next, as at offsets
        // 65535 and 65536. Without this step that LF would count as an empty line.
        if (f.SkipLineFeed && *begin == '\n') {
            ++f.BufferPos;
            ++f.BytesRead;
            f.SkipLineFeed = false;
            continue;
        }
        f.SkipLineFeed = false;
        const char* at = begin;
        while (at < end && *at != '\n' && *at != '\r') ++at;
        f.Line.append(begin, at);
        f.BufferPos += static_cast<std::size_t>(at - begin);
        f.BytesRead += at - begin;
        // The block ended inside the line: Line keeps what it has and the next block continues it.
        if (at == end) continue;
        f.SkipLineFeed = *at == '\r';
        ++f.BufferPos;
        ++f.BytesRead;
        if (f.SkipLineFeed && at + 1 < end && at[1] == '\n') {
            ++f.BufferPos;
            ++f.BytesRead;
            f.SkipLineFeed = false;
        }
        return;
    }
}

// Whether the file is UTF-8 is judged from all of its bytes (tUtf8Judge), read ahead block by
// block until the verdict stands; the lines are then read from the first byte, past a
// byte-order mark.
void DetectCsvEncoding(tFormSoub& f) {
    tUtf8Judge judge;
    if (f.Buffer.size() != kCsvBlock) f.Buffer.resize(kCsvBlock);
    // The look-ahead runs on its own offset and leaves BytesRead, BufferPos and BufferEnd at 0.
    // The block it leaves in Buffer thus counts as consumed, and FillCsvBuffer reads the file
    // again from its start.
    for (int64_t at = 0; !judge.Decided();) {
        std::size_t got = 0;
        if (int error = f.File.ReadAt(f.Buffer.data(), f.Buffer.size(), at, got)) throw tIoError(error, f.FileName);
        if (got == 0) break;
        judge.Feed(std::string_view(f.Buffer.data(), got));
        at += static_cast<int64_t>(got);
    }
    f.Utf8 = judge.IsUtf8();
    if (!FillCsvBuffer(f)) return;
    if (!StartsWithUtf8Mark(std::string_view(f.Buffer.data() + f.BufferPos, f.BufferEnd - f.BufferPos))) return;
    f.BufferPos += 3;
    f.BytesRead += 3;
}

void ShowLineFileError(int error, const std::string& name) {
    Messages().ShowMessage("Err " + FormatPic("##### ", error) + name);
}

// Whether lines of k characters fit the first bytes of the file: every line end within them is
// CR LF, the file holds whole lines, and two lines show (or the file is that one line). A
// scrambled line may hold CR LF itself, so the two-line test alone can stop inside a line.
bool LengthFits(const std::string& head, int64_t size, int k, bool oneLineEnough) {
    auto endsAt = [&](std::size_t at) { return at + 1 < head.size() && head[at] == '\r' && head[at + 1] == '\n'; };
    std::size_t record = static_cast<std::size_t>(k) + 2;
    // For k = 132 a line takes 134 bytes: the first CR must lie at 132, the second at 2 * 134 - 2
    // = 266, and a file of 1340 bytes passes as 10 whole lines.
    if (!endsAt(k) || size % static_cast<int64_t>(record) != 0) return false;
    if (!oneLineEnough && size != static_cast<int64_t>(record) && !endsAt(2 * record - 2)) return false;
    for (std::size_t end = 2 * record - 2; end + 1 < head.size(); end += record)
        if (!endsAt(end)) return false;
    return true;
}

int DetectLineLength(const std::string& name, int& lineCount, bool oneLineEnough) {
    tHostFile file;
    lineCount = 0;
    if (file.Open(name, O_RDONLY) != 0) return 0;
    std::string head(kProbeBytes, '\0');
    std::size_t got = 0;
    if (file.ReadAt(head.data(), head.size(), 0, got) != 0) return 0;
    head.resize(got);
    int64_t size = file.Size();
    int length = kUndetectedLength;
    // Lengths are tried upwards, so the shortest that fits wins.
    for (int k = 1; k < kUndetectedLength; ++k)
        if (LengthFits(head, size, k, oneLineEnough)) {
            length = k;
            break;
        }
    lineCount = static_cast<int>(size / (length + 2));
    return length;
}

}  // namespace

void SetLineScramblers(tLineScrambler scramble, tLineScrambler unscramble) {
    gScramble = scramble;
    gUnscramble = unscramble;
}

void OpenCsv(tFormSoub& f, const std::string& name) {
    f.FileName = name;
    if (int error = f.File.Open(name, O_RDONLY)) throw tIoError(error, name);
    f.FileSize = f.File.Size();
    f.FieldIndex = 0;
    f.BytesRead = 0;
    f.Eof = false;
    // A tFormSoub may be used for one file after another: equal positions make bytes left from the
    // previous file unreachable. This has to precede DetectCsvEncoding, which fills the buffer
    // from BytesRead.
    f.BufferPos = f.BufferEnd = 0;
    f.Fields.fill(kUnreached);
    f.FieldsFilled = 0;
    f.Separator = ';';
    f.Utf8 = false;
    f.SkipLineFeed = false;
    f.LineFault.clear();
    DetectCsvEncoding(f);
}

void ReadCsvLine(tFormSoub& f) {
    for (int i = 1; i <= f.FieldsFilled; ++i) f.Fields[static_cast<std::size_t>(i)] = kUnreached;
    ReadRawLine(f);
    f.LineFault.clear();
    if (f.Utf8 && !Utf8LineToCp1250(f.Line)) f.LineFault = UnreadableCharText();
    // The split stands before the && so that it runs even for a line that already has a fault; the
    // unreadable character, found first, stays the reported one.
    if (!SplitCsvLine(f.Line, f.Separator, f.Split) && f.LineFault.empty()) f.LineFault = UnclosedQuotesText();
    f.FieldIndex = 0;
    for (std::string& field : f.Split) {
        // The index stops at 399, so a 400th field and those after it overwrite field 399 in turn.
        if (f.FieldIndex < kCsvFields) ++f.FieldIndex;
        f.Fields[static_cast<std::size_t>(f.FieldIndex)] = std::move(field);
    }
    f.FieldsFilled = f.FieldIndex;
    // Two or more fields make the line count as not empty, even when all of them are blank.
    f.LineNotEmpty = !(f.FieldIndex == 0 || (f.FieldIndex == 1 && f.Fields[1].empty()));
}

void CloseCsv(tFormSoub& f) {
    if (int error = f.File.Close()) throw tIoError(error, f.FileName);
}

void OpenLineFile(tTxt& f, const std::string& name) {
    f.FileName = name;
    // Measured before the open below can create the file: a missing file gives 0 and so the
    // default 132, whereas one just created would be found empty and give 491.
    f.LineLen = LineFileLength(name, f.LineCount);
    if (f.LineLen < 1) f.LineLen = kDefaultLineLength;
    // Created when missing; an existing file is opened as it is, never emptied.
    int error = f.File.Open(name, O_RDWR | O_CREAT);
    if (error == kErrFolderMissing) Messages().ShowMessage("Neexistuje složka "_cp + name);
    else if (error != 0) ShowLineFileError(error, name);
}

void ReadLineAt(tTxt& f, int n, std::string& s) {
    if (n < 1 || n > f.LineCount) return;
    std::size_t record = static_cast<std::size_t>(f.LineLen) + 2;
    // Read into a local array first, so that a failed or short read leaves the previous line in
    // f.Buffer intact.
    std::array<char, 1000> line{};
    std::size_t got = 0;
    int error = f.File.ReadAt(line.data(), record, static_cast<int64_t>(n - 1) * static_cast<int64_t>(record), got);
    if (error == 0 && got < record) error = kErrReadPastEnd;
    if (error != 0) ShowLineFileError(error, f.FileName);
    else f.Buffer = line;
    // Buffer holds the line as stored, scrambled or not, so it is unscrambled at each read.
    s = Scrambled(gUnscramble, std::string(f.Buffer.data(), f.LineLen));
}

void WriteLineAt(tTxt& f, int n, const std::string& s) {
    if (n < 1 || n > f.LineCount + 1) return;
    // CR LF is added after scrambling and stays plain, since the length detection looks for it.
    std::string line = Scrambled(gScramble, PadStr(s, "L", " ", f.LineLen)) + "\r\n";
    std::copy(line.begin(), line.end(), f.Buffer.begin());
    int64_t offset = static_cast<int64_t>(n - 1) * static_cast<int64_t>(line.size());
    if (int error = f.File.WriteAt(line.data(), line.size(), offset)) ShowLineFileError(error, f.FileName);
    f.LineCount = std::max(f.LineCount, n);
}

void CloseLineFile(tTxt& f) {
    if (int error = f.File.Close()) ShowLineFileError(error, f.FileName);
}

int LineFileLength(const std::string& name, int& lineCount) { return DetectLineLength(name, lineCount, false); }

int LineFileLengthFirst(const std::string& name, int& lineCount) { return DetectLineLength(name, lineCount, true); }

std::string LineRefusal(const std::string& file, int line, const std::string& what) {
    // Without a folder or drive in the name find_last_of gives npos, and npos + 1 wraps to 0, so
    // the whole name is kept.
    return "Soubor "_cp + file.substr(file.find_last_of("\\:/") + 1) + ", řádek "_cp + std::to_string(line) + ": " + what;
}
