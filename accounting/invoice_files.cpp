/*
 * Gives access to the suite's invoice files by path, without a window, and carries out their
 * one-time layout conversions. ConvertFiles hands each name to ConvertHeldFile, which locks the
 * file, converts it, runs the caller's step and unlocks it. The results decide whether the marker
 * is written, and ConversionDone later looks for that marker. The small helpers check name parts,
 * cut short texts and set up window fields for the other invoice sources.
 */
#include "accounting/invoice_files.h"

#include "accounting/journal_entry.h"
#include "runtime/file_switch.h"
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/layout_conversion.h"
#include "runtime/locks.h"
#include "runtime/params.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// An empty part passes, so a caller that needs characters must test the length itself. Accented
// letters, dots and slashes fail.
bool FitsFileName(std::string_view part) {
    for (char c : part) {
        bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
        if (!plain) return false;
    }
    return true;
}

// The test comes first because substr throws when from lies beyond the end.
std::string TextPart(const std::string& text, std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

int64_t ReadFirstAndLastField(const std::string& hostPath, int64_t fileSize, std::size_t recordLength,
                              std::size_t offset, std::size_t size, void* first, void* last) {
    // Division drops an incomplete last record: 1300 bytes at 570 a record give 2, and the last
    // one starts at byte 570.
    int64_t records = fileSize / static_cast<int64_t>(recordLength);
    if (records < 1) return 0;
    // A plain descriptor: the listing told files from folders already, and a list of a thousand
    // files pays every further call a thousand times.
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    auto readAt = [&](int64_t record, void* field) {
        int64_t at = (record - 1) * static_cast<int64_t>(recordLength) + static_cast<int64_t>(offset);
        ssize_t got;
        do got = ::pread(fd, field, size, at);
        while (got < 0 && errno == EINTR);
        return got == static_cast<ssize_t>(size);
    };
    // With one record both reads take the same one. After a result of 0, first may already be
    // filled, so callers must not use it.
    bool read = readAt(1, first) && readAt(records, last);
    ::close(fd);
    return read ? records : 0;
}

// A length of 0 still counts as existing; only a negative one gives the empty name.
std::string ExistingDataFile(const std::string& name) { return FileLength(DataPath(name)) >= 0 ? name : ""; }

void DeclareInvoiceFields(TfSoub& window, const std::vector<tInvoiceField>& fields) {
    int count = static_cast<int>(fields.size());
    window.FieldCount = count;
    window.FieldDescriptors.Allocate(count);
    for (int k = 1; k <= count; ++k) {
        const tInvoiceField& field = fields[static_cast<std::size_t>(k - 1)];
        std::string initial = field.Initial ? field.Initial : Spaces(field.Width);
        DefineField(window.FieldDescriptors.Field(k), field.Caption, 2, k, field.Type, initial, 0, 0, "");
    }
}

bool ConversionDone(const std::string& markerFile, const std::string& key) {
    // Any non-empty value counts, not just the "Ano" that ConvertFiles writes.
    return !GetReg(DataPath(markerFile), key).empty();
}

namespace {

// One file of ConvertFiles; false when it was left.
bool ConvertHeldFile(const std::string& name, const std::string& oldDescription, const std::string& newDescription,
                     const tHeldStep& alsoHeld) {
    std::string path = DataPath(name);
    if (!LockExclusive(path)) {
        WriteProtocol("Nepřeveden soubor v užívání "_cp + name);
        return false;
    }
    // Declared only once the lock is held, so a refused lock is never released here, while every
    // later way out releases it.
    struct tRelease {
        std::string Path;
        ~tRelease() { UnlockFile(Path); }
    } release{path};
    RemoveReplacementLeftovers(path);  // of a conversion killed before its rename
    try {
        ReachSwitchPoint(tSwitchPoint::RunStep, kConversionFileStarting);
        ConvertDataFile(path, "", ProgPath(oldDescription), ProgPath(newDescription));
        ReachSwitchPoint(tSwitchPoint::RunStep, kConversionFileReplaced);
        // An I/O error in this step reports the file as left although its new layout is in place.
        // The step then runs again on a later run, so it must bear repeating.
        if (alsoHeld) alsoHeld(name, path);
    } catch (const tIoError& error) {
        ShowEntryFileError(error);
        return false;
    }
    return true;
}

}  // namespace

bool ConvertFiles(const std::vector<std::string>& names, const std::string& oldDescription,
                  const std::string& newDescription, const std::string& markerFile, const std::string& key,
                  const tHeldStep& alsoHeld) {
    // An empty list leaves allTaken true: the marker is written and the result is false.
    bool converted = false, allTaken = true;
    for (const std::string& name : names) {
        // Called on its own line so that a file left behind does not keep the rest from being
        // tried.
        bool taken = ConvertHeldFile(name, oldDescription, newDescription, alsoHeld);
        converted = converted || taken;
        allTaken = allTaken && taken;
    }
    // The one place the markers are written.
    if (allTaken) SetReg(DataPath(markerFile), key, "Ano");
    return converted;
}
