#include "documents/document_entry.h"

#include "documents/document_register.h"
#include "documents/entry_recovery.h"
#include "documents/exchange_run.h"
#include "documents/generated_posting.h"
#include "documents/posting.h"
#include "framework/dialog_results.h"
#include "framework/help_calls.h"
#include "framework/pick_list.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/users.h"
#include "stock/item_register.h"

namespace {

bool WorkFilePresent(const std::string& name) { return FileLength(DataPath(name)) > 0; }

void DeleteWorkFile(const std::string& name) { DeleteFiles(DataPath(name)); }

// Every start-up recovery step of document entry under its warehouse lock, in order, before
// anything else of the entry reads the work files or the markers. False: the entry ends without
// the register (the step told the user why).
bool RecoverAtStart() {
    switch (RecoverAtEntry()) {
    case tEntryRecovery::OtherCrash:
    case tEntryRecovery::Stopped: return false;
    case tEntryRecovery::Nothing:
    case tEntryRecovery::Completed: break;
    }
    return true;
}

void ShowPastClosing() {
    TfPVHS& form = fPVHS();
    form.RegisterFile = "skn1h." + gSelectedClosingNo;
    form.EntryAllowed = false;
    form.OpenDocumentRegister();
    form.ListHelpLine = " F3-Najdi  Mezera,Enter-Oprav hlavičku dokladu   F10-Tisk dokladu   Esc-Konec "_cp;
    form.ShowHelpLine();
    form.EditAllowed = form.DeleteAllowed = false;
    form.ShowModal();
    form.CloseList();
}

}  // namespace

void RunDocumentEntry() {
    TfPVHS& form = fPVHS();
    form.ExclusionMode = false;
    if (gSelectedClosingNo != gCurrentClosingNo) return ShowPastClosing();
    // A generated-document posting that crashed after its commit is finished first; it takes
    // the warehouse lock exclusively itself, so it runs before the entry takes its shared one.
    RecoverGeneratedPosting();
    RecoverExchangeRun();
    {
        tFileLock warehouses(DataPath("SKxxx.DTA"), "");
        form.EntryAllowed = true;
        form.RegisterFile = kDocHeaderFile;
        gCurrentItemFile = "sk03.dta";
        form.OpenDocumentRegister();
        if (RecoverAtStart()) {
            const std::string headerFile = HeaderWorkFile(gUserCode), rowsFile = RowsWorkFile(gUserCode);
            if (WorkFilePresent(headerFile) && WorkFilePresent(rowsFile)) {
                form.EditAndPostDocument();
            } else {
                DeleteWorkFile(headerFile);
                DeleteWorkFile(rowsFile);
            }
            if (FileLength(DataPath(rowsFile)) < 0) {
                ClearOrphanedPending();
                form.ReopenDataFile();
                form.ReloadState();
                if (form.RecordCount > 0) form.GoToRecord(form.RecordCount, 2);
                form.ShowModal();
            }
        }
        form.CloseList();
        ResortItemRegister();
    }
}

// ---- The register's document loop ----

void TfPVHS::EditAndPostDocument() {
    RereadWarehouseState();
    Snapshot = SnapshotOf(State);
    RunCommonLoop(false);
}

void TfPVHS::RunCommonLoop(bool warehouseEditable, const std::function<void(TfPVH& editor)>& prepare) {
    Choice = ' ';
    KeepWorkFiles = false;
    TfPVH& editor = fPVH();
    if (!editor.OpenHeader()) return;
    if (!warehouseEditable) editor.FieldState[kHeadWarehouse] = 0;
    if (prepare) prepare(editor);
    while (editor.EditDocumentHeader()) {
        tDocHeader header = editor.Header;
        if (CheckDocumentNumber(header, Snapshot)) {
            editor.Header = header;
            editor.StoreHeader();
        } else if (FinishDocument() == tFinished::Done) {
            break;
        }
        // The number was changed: the user sees and confirms it, the only field open.
        editor.OpenOnlyTheNumber();
    }
    editor.CloseList();
    if (KeepWorkFiles || Choice == 'U') return;
    DeleteWorkFile(HeaderWorkFile(gUserCode));
    DeleteWorkFile(RowsWorkFile(gUserCode));
}

// How the document is finished: the user's choice, then the posting or the discard of the
// documents core.
TfPVHS::tFinished TfPVHS::FinishDocument() {
    Choice = 'N';
    // A copy the user left before its last field was confirmed is discarded without asking.
    if (fPVH().FieldWrong[kHeadOutsideNo] != 1) {
        std::string holder;
        if (PostingMarkerState(&holder) == tPostingMarker::OtherCrash) {
            ShowParkedForCrash(holder);
            Choice = 'U';
            EndEntry();
            return tFinished::Done;
        }
        int picked = PickFromList(
            40, 15, [](int) { ShowHelpTopic("\\sk\\sk", "Zápis"_cp); }, "",
            {"Zápis dokladu"_cp, "Zápis dokladu a tisk"_cp, "Nezapsat "_cp, "Dočasně uložit a konec práce"_cp});
        if (picked >= 1 && picked <= 4) Choice = "ATNU"[picked - 1];
    }
    if (Choice == 'U') {
        EndEntry();
        return tFinished::Done;
    }
    if (Choice == 'A' || Choice == 'T') {
        tPostResult result = PostDocument(Snapshot);
        switch (result.Outcome) {
        case tPostOutcome::Renumbered: return tFinished::Renumbered;
        case tPostOutcome::Posted: AfterPosting(result.HeaderRecNo); break;
        case tPostOutcome::MissingItem: KeepWorkFiles = true; break;
        case tPostOutcome::Parked:
        case tPostOutcome::Failed:
            // Parked, or completed by the next entry: the document stays in the work files.
            Choice = 'U';
            EndEntry();
            break;
        }
        return tFinished::Done;
    }
    switch (DiscardDocument()) {
    case tDiscardOutcome::Discarded: break;
    case tDiscardOutcome::MissingItem: KeepWorkFiles = true; break;
    case tDiscardOutcome::Parked:
    case tDiscardOutcome::Failed:
        Choice = 'U';
        EndEntry();
        break;
    }
    ReloadState();
    Redraw();
    return tFinished::Done;
}

void TfPVHS::AfterPosting(int32_t headerRecNo) {
    ReopenDataFile();
    ReloadState();
    EntryAllowed = true;
    if (RecordCount > 0) GoToRecord(RecordCount, 2);
    // The document just posted, not the last header of the file: another workstation may
    // have appended its own since the posting let the lock go.
    if (Choice == 'T') PrintRecord(headerRecNo);
    Redraw();
}

// The entry ends as on Esc in the register; a parked document stays in the work files.
void TfPVHS::EndEntry() {
    if (!IsModal()) return;
    LastKey = 27;
    CurrentRecord = -1;
    Close();
}
