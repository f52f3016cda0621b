#pragma once
// TfPVHS, the register of posted document headers: sk01h.dta in the open period (read-only
// skn1h.NNN of a past closing). The user browses the documents, starts a new one (F4), sets the
// quantity counters (F5), corrects a posted header in place and prints documents as SK19 (F10).
// The register only shows: the posting, the discard, the number check and the recovery are the
// documents core's (documents/posting.h, documents/entry_recovery.h), the editors are TfPVH and
// TfPVR. It is a header window itself, so a correction runs the header editor's checks.
//
// The file is shared with every workstation in document entry; the register reopens it after
// each posting, so it sees the documents others appended.
#include "documents/entry_view.h"
#include "documents/header_editor.h"
#include "documents/numbering.h"
#include "platform/ui/basic_controls.h"

#include <array>
#include <functional>
#include <string>

class TfPVHS : public TfPVH, public tDocumentEntryView {
public:
    TfPVHS();

    std::string RegisterFile = kDocHeaderFile;  // or "skn1h." + closing number
    bool EntryAllowed = false;    // F4 (and the copies) work only in the open period
    bool ExclusionMode = false;   // the closing's exclusion mode; never set by document entry
    bool ExcludedPresent = false; // documents excluded from the closing ("V", "X")
    int ExcludedCount = 0;
    std::array<double, 4> ShownReceipt{}, ShownIssue{};  // P1..P4, V1..V4 as shown
    tNumberSnapshot Snapshot;     // the series as read when the document was started
    char Choice = ' ';            // how the last document was finished: A, T, N, U
    bool KeepWorkFiles = false;   // the last document stopped at a missing item

    tLabel StatusLine1{this, "lStav1"}, StatusLine2{this, "lStav2"};

    // Reads (or creates) the warehouse state, sorts the headers into the register's index 1,
    // declares the fields and opens the list on the last document.
    void OpenDocumentRegister();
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

    // The rows editor's counters.
    void ShowCounters(bool receipt, const std::array<double, 4>& counters) override;
    void RedrawStatus() override { AfterRowsDrawn(); }

    // Prints the header of record n (file order) as SK19 and shows it.
    void PrintRecord(int n);

protected:
    void LeaveLastField() override;

private:
    std::string KindBefore;       // of the header being corrected
    std::string PrivateIndexBase; // an archive's sort index: a private file in the current folder

    bool PastClosing() const { return RegisterFile != kDocHeaderFile; }
    enum class tFinished { Done, Renumbered };
    tFinished FinishDocument();
    void AfterPosting(int32_t headerRecNo);
    void EndEntry();
    void SetUpPopup();
    void SetCounters();
    void PrintMarked();
};

TfPVHS& fPVHS();
