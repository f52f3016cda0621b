#pragma once
// TfPVHS, the register of posted document headers: sk01h.dta in the open period (read-only
// skn1h.NNN of a past closing). The user browses the documents, starts a new one (F4), sets the
// quantity counters (F5), corrects a posted header in place and prints documents as SK19 (F10).
// The register only shows: the posting, the discard, the number check and the recovery are the
// documents core's (documents/posting.h, documents/entry_recovery.h), the editors are TfPVH and
// TfPVR. It is a header window itself, so a correction runs the header editor's checks.
//
// The file is shared with every workstation in document entry; the register reopens it after
// each posting, so it sees the documents others appended. Between keys it reads the file and
// the warehouse state again when it is shown again after a window of its own closed (an editor,
// a dialog, the viewer), when sk01h.dta or sk02.dta changed, and after Ctrl+L, so another
// workstation's postings and counters appear without leaving the register.
#include "documents/document_copies.h"
#include "documents/entry_view.h"
#include "documents/header_editor.h"
#include "documents/numbering.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/timer.h"
#include "runtime/file_helpers.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class tPriceCheckNotes;

class TfPVHS : public TfPVH, public tDocumentEntryView {
public:
    TfPVHS();
    // TfPVHSM, the documents of a past closing (documents/past_closing_documents.cpp): the
    // register over the closing's work copies, without monitor, parking, printing or exclusion.
    explicit TfPVHS(tDocumentPolicy policy);

    std::string RegisterFile = kDocHeaderFile;  // or "skn1h." + closing number
    bool EntryAllowed = false;    // F4 (and the copies) work only in the open period
    bool ExclusionMode = false;   // the closing's exclusion mode; never set by document entry
    bool ExcludedPresent = false; // documents excluded from the closing ("V", "X")
    int ExcludedCount = 0;
    int32_t LastRevaluation = 0;  // exclusion mode: record of the last revaluation, 0 for none
    std::array<double, 4> ShownReceipt{}, ShownIssue{};  // P1..P4, V1..V4 as shown
    tNumberSnapshot Snapshot;     // the series as read when the document was started
    char Choice = ' ';            // how the last document was finished: A, T, N, U
    bool KeepWorkFiles = false;   // the last document stopped at a missing item

    tLabel StatusLine1{this, "lStav1"}, StatusLine2{this, "lStav2"};

    // Reads (or creates) the warehouse state, sorts the headers into the register's index 1,
    // declares the fields and opens the list on the last document.
    void OpenDocumentRegister();
    // TfPVHSM: the list of =skM1h.wrk on its last document, valued as the closing's state copy.
    void OpenPastClosingDocuments();
    // sk02.dta read again into the status lines and the shown counters.
    void ReloadState();
    // The parked document of this user taken up again (its warehouse stays), then finished.
    void EditAndPostDocument();
    // The header editor on skh<user>.dta, the number check and the finishing choice until the
    // document is posted, discarded or parked; then skh<user>.dta goes unless it is kept.
    // prepare runs once the editor is open, before it is first shown (a copy's wrong flags).
    void RunCommonLoop(bool warehouseEditable, const std::function<void(TfPVH& editor)>& prepare = {});

    // Overrides.
    void CloseList() override;
    void AfterRowsDrawn() override;
    void ScreenResized() override;
    // A past closing's list is searched in the number, the job, the text and the outside number.
    std::string SearchText(int n) override;
    void EditRecord() override;
    void NewRecord(int key) override;
    void KeyF5(int) override;
    void KeyF6(int) override;
    void KeyF7(int) override;
    void DeleteRecord(int record) override;
    void PrintList(int) override;
    void SortByColumn(int column) override;
    std::string SortIndexPath(int k) const override;
    void CheckHeaderField(int field, std::string& text) override;
    void EditorActivate() override {}
    void KeyCtrlL() override { RereadDue = true; }

    // The rows editor's counters.
    void ShowCounters(bool receipt, const std::array<double, 4>& counters) override;
    void RedrawStatus() override { AfterRowsDrawn(); }

    // Prints the header of record n (file order) as SK19 and shows it.
    void PrintRecord(int n);
    // The popup's "Kontrola cen": the current or the marked documents as SK99, each row without
    // a price in its partner's price list noted, and the count of such rows at the end.
    void CheckPrices();
    // The popup's "Tisk DL": the delivery-note report DL11 of the current document, opened and
    // shown without lines.
    void PrintDeliveryNote();
    // The popup's "Úprava zakázky …": the job code repair of the register's file, alone on the
    // file and with no posting running; "S příjemkami se pracuje" when another user has it open.
    void RewriteJobCodes();

protected:
    void LeaveLastField() override;

private:
    std::string KindBefore;       // of the header being corrected
    tTimer FileWatch{1000, false};  // while shown: a look at the two files' stamps
    bool RereadDue = false, FileCheckDue = false;
    tFileStamp RegisterStamp, StateStamp;  // as the last reading found them
    std::string PrivateIndexBase; // an archive's sort index: a private file in the current folder

    void FitStatusLines();
    // The status lines in segments, each a figure with its caption and the blanks before it:
    // line 1 for a warehouse state and a number of excluded documents, line 2 for the counters.
    std::vector<std::string> FirstStatusSegments(const tWarehouseState& state, int excluded) const;
    std::vector<std::string> SecondStatusSegments(const std::array<double, 4>& receipt, const std::array<double, 4>& issue,
                                                  bool ledgerPending) const;
    std::vector<tLabel*> MoreStatusRows;  // the rows the lines take beyond one each
    // An archive shown read-only by document entry (TfPVHSM works on its own copies).
    bool PastClosing() const { return !Policy.PastClosing && RegisterFile != kDocHeaderFile; }
    enum class tFinished { Done, Renumbered };
    tFinished FinishDocument();
    void AfterPosting(int32_t headerRecNo);
    void EndEntry();
    void SetUpPopup();
    void SetUpRereading();
    void NoteFileStamps();
    // In the register's own loop, never while a document is entered: the shown counters are
    // the rows editor's then.
    void RereadWhenDue();
    void RereadRegister();
    void SetHeaderFieldStates();
    void SetCounters();
    void PrintMarked();
    // The marked documents in list order, their marks removed.
    std::vector<tNumberedHeader> TakeMarkedDocuments();
    // The documents into the report (SK19, or SK99 with notes), which is then shown; marked
    // documents are paged as a batch.
    void PrintDocuments(const std::string& report, const std::vector<tNumberedHeader>& headers, bool batch,
                        tPriceCheckNotes* notes);
    void CopyDocument(tCopyKind kind);
    // The next document's header: the last posted one with its number, flags, outside number,
    // amounts and rows cleared (the blank header in an empty list).
    tDocHeader HeaderAfterLast();
    // TfPVHSM's loop of one document: the header editor, the number check of a copy, then
    // "Zápis dokladu" or "Nezapsat doklad".
    void RunPastClosingLoop(bool warehouseEditable, bool checkNumber,
                            const std::function<void(TfPVH& editor)>& prepare = {});
    void FinishPastClosingDocument();
    void FollowCorrectedDate();
    // Exclusion mode's Space or Enter: the current document in or out of the closing.
    void ToggleExclusion();
    // The popup's flag entries: character 1 of the indicator of every marked document.
    void ChangeMarkedFlags(const std::function<char(char)>& change);
};

TfPVHS& fPVHS();
TfPVHS& fPVHSM();

// The documents of past closing closingNo, whose archive the caller holds under "SKxxx.DTA"
// exclusively: the work copies made afresh, the list shown with entries allowed, and
// gCurrentItemFile back at "sk03.dta" afterwards, so that no report reads a scratch copy. False
// when the copies could not be made (the user was told).
bool RunPastClosingDocuments(const std::string& closingNo);
