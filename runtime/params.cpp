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

void Compact(const std::string& file) {
    tHostFile target;
    int error = OpenForChange(file, target, false);
    if (error == kErrFileMissing) {
        tHostFile created;
        created.Open(file, O_WRONLY | O_CREAT);
        return;
    }
    // A file this workstation may not write is left as it is: a new one in its place would be.
    if (error == kErrAccessDenied) return;
    std::string content;
    if (error == 0) error = ReadOpenFile(target, content);
    if (error != 0) {
        Messages().ShowMessage(UserPrefix() + "SetReg: " + file + " " + " err " + IntToStrW(error, 6));
        return;
    }
    std::string kept;
    std::size_t count = 0;
    for (const tLine& line : SplitLines(content, SIZE_MAX)) {
        if (IsBlank(line.Text) || count >= kMaxLines) continue;
        kept += line.Text + "\r\n";
        ++count;
    }
    if (count == 0) return;
    for (int tries = 1;; ++tries) {
        error = WriteFileAtomically(file, kept);
        if (error == 0) return;
        Messages().ShowMessage(UserPrefix() + "Setreg pis: " + file + " " + " err " + IntToStrW(error, 6));
        if (tries >= 3) return;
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

bool SetRegWriteAt(const tHostFile& target, const std::string& file, const std::string& key, int64_t offset,
                   const std::string& text) {
    int64_t before = target.Size();
    int error = target.WriteAt(text.data(), text.size(), offset);
    if (error == 0) return true;
    // Nothing of a line that did not fit stays behind: a cut line would read back as a value.
    if (before >= 0 && offset + static_cast<int64_t>(text.size()) > before) target.Truncate(before);
    Messages().ShowMessage(UserPrefix() + "Setreg pis: " + file + " " + key + " err " + IntToStrW(error, 6));
    return false;
}

void SetReg(const std::string& file, const std::string& key, const std::string& value) {
    if (key.empty()) return Compact(file);
    std::string matchKey = MatchKey(key);
    // The line is cut before its line end is added, so a long line never loses its CR LF.
    std::string newLine = (KeyForm(key) + " : " + value).substr(0, kMaxLineLength);
    bool blankValue = IsBlank(value);

    tHostFile target;
    int error = OpenForChange(file, target, true);
    if (error == kErrFolderMissing) {
        MakeDirPath(file);
        error = OpenForChange(file, target, true);
    }
    std::string content;
    if (error == 0) error = ReadOpenFile(target, content);
    if (error != 0) {
        Messages().ShowMessage(UserPrefix() + "Setreg vlož: "_cp + file + " " + matchKey + " err " + IntToStrW(error, 6));
        return;
    }

    auto write = [&](int64_t offset, const std::string& text) {
        return SetRegWriteAt(target, file, matchKey, offset, text);
    };
    if (content.empty()) {
        if (!blankValue) write(0, newLine + "\r\n");
        return;
    }

    std::vector<tLine> lines = SplitLines(content, kMaxLines);
    const tLine* slot = nullptr;
    const tLine* oldLine = nullptr;  // the key's line, blanked once the new line stands
    std::size_t keyLine = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const tLine& line = lines[i];
        if (!slot && IsBlank(line.Text) && line.Text.size() == newLine.size()) slot = &line;
        if (!LineHasKey(line.Text, matchKey)) continue;
        if (blankValue) return (void)write(line.Offset, std::string(line.Text.size(), ' '));
        keyLine = i;
        if (line.Text.size() == newLine.size())
            slot = &line;
        else
            oldLine = &line;
        break;
    }
    if (blankValue) return;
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
}
