/*
 * Archives the open period by staging four data files in one file switch and committing them
 * together. The store lock is taken before the posting lock, and leftovers of an earlier switch
 * are settled before a new one is staged. Recovery has two entries, because a caller already
 * holding the posting lock must not wait for it again.
 */
#include "closing/open_period_copy.h"

#include "runtime/file_switch.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"

#include <fcntl.h>

#include <optional>

namespace {

constexpr const char* kOpenPeriodCopyStoreLock = "SKxxx.DTA";
constexpr const char* kOpenPeriodCopyPostingLock = "ZAPIS P-V";

struct tCopiedFile {
    std::string Source, Target, Failure;
};

// The number becomes a file extension, so it must be exactly three digits: "007" passes, "7" and
// "07a" do not.
bool IsClosingNumber(const std::string& number) {
    return number.size() == 3 && number.find_first_not_of("0123456789") == std::string::npos;
}

// The source's bytes into the staged target; a missing source gives an empty target.
void StageCopyOf(tFileSwitch& run, const tCopiedFile& file) {
    // Staged before the source is opened, so the early return for a missing source still leaves an
    // empty target in the switch.
    tStagedFile& staged = run.Stage(file.Target);
    tHostFile source;
    int error = source.Open(DataPath(file.Source), O_RDONLY);
    if (error == kErrFileMissing) return;
    if (error != 0) throw tIoError(error, file.Source);
    int64_t size = source.Size();
    if (size > 0) staged.AppendRange(source, 0, size);
}

bool CopyUnderLocks(const std::string& no) {
    RecoverOpenPeriodCopyUnderPostingLock();
    const tCopiedFile files[] = {
        {"sk03.dta", "skn3." + no, "Chyba při kopírování skl. položek"_cp},
        {"sk01h.dta", "skn1h." + no, "Chyba při kopírování P-V"_cp},
        {"sk01r.dta", "skn1r." + no, "Chyba při kopírování P-V"_cp},
        {"sk02.dta", "sk02." + no, "Chyba při kopírování P-V ukazovátek"_cp},
    };
    tFileSwitch run(kOpenPeriodCopySwitch);
    for (const tCopiedFile& file : files) {
        try {
            StageCopyOf(run, file);
        } catch (const tIoError&) {
            ShowWarning(file.Failure);
            return false;
        }
    }
    try {
        run.Commit();
    } catch (const tIoError&) {
        // After the commit record the copy is finished here, under the lock still held; before
        // it, the switch removed its temporaries and the archive files are as they were.
        RecoverOpenPeriodCopyUnderPostingLock();
        if (SwitchLeftovers(kOpenPeriodCopySwitch) || FileLength(DataPath("sk02." + no)) < 1) {
            ShowWarning(files[3].Failure);
            return false;
        }
    }
    return true;
}

}  // namespace

bool CopyOpenPeriod(bool storeLockHeld) {
    std::string no = gCurrentClosingNo;
    if (!IsClosingNumber(no)) return true;
    // Declared outside the condition so that the lock lasts until the function returns; it is
    // released after the posting lock, as locals go in reverse order.
    std::optional<tFileLock> store;
    if (!storeLockHeld) store.emplace(DataPath(kOpenPeriodCopyStoreLock), "");
    tUnskippableLock posting(DataPath(kOpenPeriodCopyPostingLock));
    return CopyUnderLocks(no);
}

void RecoverOpenPeriodCopy() {
    // This first look is made without the lock; the call below looks again under it, since another
    // holder may have settled the leftovers during the wait.
    if (!SwitchLeftovers(kOpenPeriodCopySwitch)) return;
    tUnskippableLock posting(DataPath(kOpenPeriodCopyPostingLock));
    RecoverOpenPeriodCopyUnderPostingLock();
}

void RecoverOpenPeriodCopyUnderPostingLock() {
    if (SwitchLeftovers(kOpenPeriodCopySwitch)) RecoverFileSwitch(kOpenPeriodCopySwitch);
}
