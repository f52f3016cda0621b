/*
 * Fills the four work copies from a closing's archive and gives the other past-closing code its
 * access to the state copy. The copying has to succeed first, since the state functions open the
 * copy it leaves and do not create one. ReadPastState answers an unusable copy with false,
 * WritePastState throws, and StorePastCounters, which joins the two, can do either.
 */
#include "documents/past_closing_files.h"

#include "documents/posting_engine.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"

#include <fcntl.h>

#include <cstring>

bool CopyClosingIntoWorkFiles(const std::string& closingNo) {
    struct tCopy {
        const char* Archive;
        const char* WorkFile;
        const char* Failure;
    };
    static const tCopy kCopies[] = {
        {"skn3.", kPastItemsFile, "Chyba při kopírování skl. položek "_utf8},
        {"skn1h.", kPastHeadersFile, "Chyba při kopírování P-V "_utf8},
        {"skn1r.", kPastRowsFile, "Chyba při kopírování P-V "_utf8},
        {"sk02.", kPastStateFile, "Chyba při kopírování P-V ukazovátek "_utf8},
    };
    // The item register's sort indexes of an earlier copy would order records it no longer has.
    DeleteFiles(DataPath("=skM3.wr?"));
    // With closing "012" the first pass copies skn3.012 into =skM3.wrk. A failure ends the loop at
    // once: the copies before it are new, those after it still hold an earlier closing, so a
    // caller must not go on after false.
    for (const tCopy& copy : kCopies) {
        std::string source = DataPath(copy.Archive + closingNo), target = DataPath(copy.WorkFile);
        DeleteFiles(target);
        // An empty archive file is copied as an empty work copy; a missing one is no closing.
        tHostFile made;
        // AppendFile adds at the end, so the target must have been deleted and made anew, or the
        // archive would land behind old records.
        bool copied = FileLength(source) >= 0 && made.Open(target, O_RDWR | O_CREAT) == 0 && made.Close() == 0 &&
                      AppendFile(source, target) == 0;
        if (!copied) {
            Messages().ShowWarning(Utf8ToCp1250(copy.Failure) + closingNo);
            return false;
        }
    }
    return true;
}

// A longer file passes and only its first record is taken; on false the caller's state is left
// untouched.
bool ReadPastState(tWarehouseState& state) {
    std::string bytes;
    if (ReadWholeFile(DataPath(kPastStateFile), bytes) != 0 || bytes.size() < sizeof state) return false;
    std::memcpy(&state, bytes.data(), sizeof state);
    return true;
}

void WritePastState(const tWarehouseState& state) {
    std::string path = DataPath(kPastStateFile);
    tHostFile file;
    if (int error = file.Open(path, O_RDWR)) throw tIoError(error, path);
    if (int error = file.WriteAt(&state, sizeof state, 0)) throw tIoError(error, path);
}

bool StorePastCounters(const std::array<double, 4>& receipt, const std::array<double, 4>& issue) {
    tWarehouseState state;
    if (!ReadPastState(state)) return false;
    WritePastState(WithCounters(state, receipt, issue));
    return true;
}

std::string PastClosingKindRefusal(const std::string& movementKind) {
    return KindClass(movementKind) == '3' ? "V minulé uzávěrce nelze přeceňovat"_cp : std::string();
}
