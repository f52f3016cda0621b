#include "runtime/params.h"

#include "platform/codepage.h"
#include "platform/clock.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::size_t kMaxLines = 10000;
constexpr std::size_t kMaxLineLength = 255;
constexpr std::size_t kMaxValueLength = 250;
constexpr int kParamsBusyTries = 100;

struct tLine {
    int64_t Offset = 0;
    std::string Text;
};

// Keys match in Czech upper case; ":" would end the key early, so it is kept as "~".
std::string KeyForm(const std::string& key) {
    std::string form = key;
    for (char& c : form)
        if (c == ':') c = '~';
    return form;
}

std::string MatchKey(const std::string& key) { return UpperCz(KeyForm(key)); }

// The key part of a line: the text before its first ":" less its last character.
bool LineHasKey(const std::string& line, const std::string& matchKey) {
    std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon < 1) return false;
    return UpperCz(line.substr(0, colon - 1)) == matchKey;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Lines with their real offsets: CR LF, a lone LF or a lone CR ends a line.
std::vector<tLine> SplitLines(const std::string& content, std::size_t limit) {
    std::vector<tLine> lines;
    std::size_t start = 0;
    while (start < content.size() && lines.size() < limit) {
        std::size_t end = content.find_first_of("\r\n", start);
        if (end == std::string::npos) end = content.size();
        lines.push_back({static_cast<int64_t>(start), content.substr(start, end - start)});
        if (end < content.size() && content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n')
            start = end + 2;
        else
            start = end + 1;
    }
    return lines;
}

// Opens the file for a read, waiting out another workstation's hold.
int ReadParamFile(const std::string& file, std::string& content) {
    for (int tries = 1;; ++tries) {
        int error = ReadWholeFile(file, content);
        if (error != kErrSharingViolation || tries >= kParamsBusyTries) return error;
        TheClock().SleepMs(500);
    }
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the file for a change and takes the whole-file lock that every workstation's change
// takes, so two read-modify-writes never interleave. A compaction replaces the file by a new
// one: a lock won on the file it replaced is of no use, so the file is opened again. A file
// without write permission counts as one that may not be written (error 5).
int OpenForChange(const std::string& file, tHostFile& target, bool create) {
    for (;;) {
        int flags = create ? O_RDWR | O_CREAT : O_RDWR;
        if (int error = target.Open(file, flags)) return error;
        struct stat opened {}, named {};
        if (::fstat(target.Descriptor(), &opened) != 0) return ErrorNumberOfLastCall();
        if ((opened.st_mode & 0222) == 0) return kErrAccessDenied;
        if (int error = target.WaitLock()) return error;
        if (::stat(target.HostPath().c_str(), &named) == 0 && SameFile(opened, named)) return 0;
    }
}

int ReadOpenFile(const tHostFile& file, std::string& content) {
    int64_t size = file.Size();
    content.assign(static_cast<std::size_t>(std::max<int64_t>(size, 0)), '\0');
    std::size_t got = 0;
    int error = file.ReadAt(content.data(), content.size(), 0, got);
    content.resize(got);
    return error;
}

// The file's lines without the blank ones, rewritten whole under its lock. 0, or the error of
// the rewrite; where nothing is rewritten (a missing or empty file, one that may not be written
// or cannot be read, shown after the lock) 0 too.
int RewriteWithoutBlanks(const std::string& file) {
    std::string content;
    int error = 0;
    {
        tHostFile target;
        error = OpenForChange(file, target, false);
        if (error == kErrFileMissing) {
            tHostFile created;
            created.Open(file, O_WRONLY | O_CREAT);
            return 0;
        }
        // A file this workstation may not write is left as it is: a new one in its place would be.
        if (error == kErrAccessDenied) return 0;
        if (error == 0) error = ReadOpenFile(target, content);
        if (error == 0) {
            std::string kept;
            std::size_t count = 0;
            for (const tLine& line : SplitLines(content, SIZE_MAX)) {
                if (IsBlank(line.Text) || count >= kMaxLines) continue;
                kept += line.Text + "\r\n";
                ++count;
            }
            return count == 0 ? 0 : WriteFileAtomically(file, kept);
        }
    }
    Messages().ShowMessage(UserPrefix() + "SetReg: " + file + " " + " err " + IntToStrW(error, 6));
    return 0;
}

// A failed rewrite is shown and tried again, each time from a new read: the lock is let go for
// the message and the pause, as nothing waits under it (whole_file_lock.h).
void Compact(const std::string& file) {
    for (int tries = 1;;) {
        int error = RewriteWithoutBlanks(file);
        if (error == 0) return;
        if (error == kErrLeaseLapsed) continue;
        Messages().ShowMessage(UserPrefix() + "Setreg pis: " + file + " " + " err " + IntToStrW(error, 6));
        if (tries++ >= 3) return;
        TheClock().SleepMs(500);
    }
}

}  // namespace

std::string GetReg(const std::string& file, const std::string& key) {
    std::string matchKey = MatchKey(key);
    std::string content;
    int error = ReadParamFile(file, content);
    if (error == kErrFileMissing || error == kErrFolderMissing) return {};
    if (error != 0) {
        Messages().ShowMessage(UserPrefix() + "GetReg: " + file + " " + matchKey + " err " + IntToStrW(error, 6));
        return {};
    }
    for (const tLine& line : SplitLines(content, SIZE_MAX)) {
        if (!LineHasKey(line.Text, matchKey)) continue;
        std::size_t valueStart = line.Text.find(':') + 2;
        return valueStart >= line.Text.size() ? std::string() : line.Text.substr(valueStart, kMaxValueLength);
    }
    return {};
}

int SetRegWriteAt(const tHostFile& target, int64_t offset, const std::string& text) {
    int64_t before = target.Size();
    int error = target.WriteAt(text.data(), text.size(), offset);
    if (error == 0) return 0;
    // Nothing of a line that did not fit stays behind: a cut line would read back as a value.
    if (before >= 0 && offset + static_cast<int64_t>(text.size()) > before) target.Truncate(before);
    return error;
}

namespace {

enum class tChangeStep { Opening, Writing };

// One change of the line of the key, from the read to the last write, under the file's lock:
// 0, or the error and the step it came in. After kErrLeaseLapsed (nothing written, or the new
// line only, its old one not yet blanked) the change runs again from a new read, which ends
// with the new value on the key's first line all the same.
int ChangeLine(const std::string& file, const std::string& key, const std::string& value, tChangeStep& step) {
    std::string matchKey = MatchKey(key);
    // The line is cut before its line end is added, so a long line never loses its CR LF.
    std::string newLine = (KeyForm(key) + " : " + value).substr(0, kMaxLineLength);
    bool blankValue = IsBlank(value);

    step = tChangeStep::Opening;
    tHostFile target;
    int error = OpenForChange(file, target, true);
    if (error == kErrFolderMissing) {
        MakeDirPath(file);
        error = OpenForChange(file, target, true);
    }
    std::string content;
    if (error == 0) error = ReadOpenFile(target, content);
    if (error != 0) return error;

    step = tChangeStep::Writing;
    auto write = [&](int64_t offset, const std::string& text) {
        error = SetRegWriteAt(target, offset, text);
        return error == 0;
    };
    if (content.empty()) {
        if (!blankValue) write(0, newLine + "\r\n");
        return error;
    }

    std::vector<tLine> lines = SplitLines(content, kMaxLines);
    const tLine* slot = nullptr;
    const tLine* oldLine = nullptr;  // the key's line, blanked once the new line stands
    std::size_t keyLine = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const tLine& line = lines[i];
        if (!slot && IsBlank(line.Text) && line.Text.size() == newLine.size()) slot = &line;
        if (!LineHasKey(line.Text, matchKey)) continue;
        if (blankValue) {
            write(line.Offset, std::string(line.Text.size(), ' '));
            return error;
        }
        keyLine = i;
        if (line.Text.size() == newLine.size())
            slot = &line;
        else
            oldLine = &line;
        break;
    }
    if (blankValue) return 0;
    if (!slot && keyLine < lines.size()) {
        for (std::size_t i = keyLine + 1; i < lines.size() && !slot; ++i)
            if (IsBlank(lines[i].Text) && lines[i].Text.size() == newLine.size()) slot = &lines[i];
    }
    bool written = false;
    if (slot) {
        written = write(slot->Offset, newLine);
    } else if (lines.size() < kMaxLines) {
        // A last line without its line end gets one first, so the new line never joins it.
        char last = content.back();
        std::string prefix = last == '\n' || last == '\r' ? "" : "\r\n";
        written = write(static_cast<int64_t>(content.size()), prefix + newLine + "\r\n");
    }
    // The old line goes only when the new one stands: a failed write leaves the old value.
    if (written && oldLine) write(oldLine->Offset, std::string(oldLine->Text.size(), ' '));
    return error;
}

}  // namespace

// What failed is shown once the file's lock is let go, as nothing waits under it
// (whole_file_lock.h); a change refused for a lease that ran out under the lock is made again
// from a new read.
void SetReg(const std::string& file, const std::string& key, const std::string& value) {
    if (key.empty()) return Compact(file);
    for (;;) {
        tChangeStep step = tChangeStep::Opening;
        int error = ChangeLine(file, key, value, step);
        if (error == kErrLeaseLapsed) continue;
        if (error == 0) return;
        std::string what = step == tChangeStep::Opening ? "Setreg vlož: "_cp : "Setreg pis: "_cp;
        Messages().ShowMessage(UserPrefix() + what + file + " " + MatchKey(key) + " err " + IntToStrW(error, 6));
        return;
    }
}
