/*
 * Rewrites a window's data file through a replacement that takes its place on commit.
 * RewriteWindowFile takes the exclusive lock, lets the caller's write function fill the
 * replacement, often through CopyRecords, and commits only when that returned 0. Whatever the
 * outcome, the window then returns to its shared lock and reopens the file.
 */
#include "accounting/file_rewrite.h"

#include "accounting/batch_edit.h"
#include "accounting/invoice_conversions.h"
#include "accounting/journal_entry.h"
#include "accounting/open_items.h"
#include "accounting/posting_templates.h"

#include "runtime/file_switch.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/read_only_mode.h"
#include "runtime/run_leftovers.h"
#include "runtime/users.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The exclusive lock goes back to the window's shared one, and the window reads the new file.
struct tBackToShared {
    // Being a destructor, this also runs when the write function throws. The window reopens last,
    // once the shared lock is back.
    TfSoub& Window;
    ~tBackToShared() {
        UnlockFile(Window.DataFilePath);
        LockFileToTheEnd(Window.DataFilePath, "");
        Window.ReopenDataFile();
    }
};

}  // namespace

void RemoveAccountingRewriteLeftovers() {
    std::vector<std::string> files = {kMainJournalFile, kStockBatchFile, kCorrectionWorkFile, kPostingTemplateFile,
                                      kIssuedInvoiceFiles, kAdvanceInvoiceFiles};
    if (!SaldoLedgerFile().empty()) files.push_back(SaldoLedgerFile());
    for (const std::string& file : files) RemoveLeftoversOfFreeFiles(file);
}

int CopyRecords(TfSoub& window, int first, int count, tReplacementFile& out,
                const std::function<void(int copied)>& copied) {
    // Blocks of about 4 MB: records of 512 bytes go 8192 at a time, and a record longer than a
    // block still goes singly.
    const int perBlock = std::max(1, (1 << 22) / window.RecordLength);
    for (int done = 0; done < count;) {
        int records = std::min(perBlock, count - done);
        // Widened before multiplying, since a large file's offset can exceed an int. From record
        // 11 of 512 bytes the copy starts at 5120.
        int64_t offset = static_cast<int64_t>(first - 1 + done) * window.RecordLength;
        int64_t size = static_cast<int64_t>(records) * window.RecordLength;
        if (int error = out.AppendRange(window.DataFile, offset, size)) return error;
        done += records;
        if (copied) copied(done);
    }
    return 0;
}

bool RewriteRefusedToReader() {
    if (!ReadOnlyUser()) return false;
    ShowWarning("Nemáte práva na opravy dat"_cp);
    return true;
}

bool RewriteWindowFile(TfSoub& window, const std::function<int(tReplacementFile& out)>& write) {
    if (RewriteRefusedToReader()) return false;
    if (!window.DataFile.IsOpen() || !LockExclusiveForRewrite(window.DataFilePath)) {
        Messages().ShowMessage("Se souborem se pracuje"_cp);
        return false;
    }
    int error = 0;
    {
        // Declared before the replacement, so it is destroyed after it: the exclusive lock
        // outlasts the replacement object.
        tBackToShared back{window};
        window.ReopenDataFile();
        tReplacementFile out;
        error = out.Create(window.DataFilePath);
        if (error == 0) error = write(out);
        if (error == 0) {
            ReachSwitchPoint(tSwitchPoint::RunStep, kRewriteStaged);
            error = out.Commit();
        }
        if (error == 0) ReachSwitchPoint(tSwitchPoint::RunStep, kRewriteCommitted);
    }
    // Only positive values are I/O errors to report; kRewriteAbandoned is -1 and its reason was
    // already shown, yet the result is still false.
    if (error > 0)
        Messages().ShowMessage(UserPrefix() + "pise soubor: " + window.DataFileName + " err " + std::to_string(error));
    return error == 0;
}
