#pragma once
// TfUc, the record window over any file of journal entries: the batch of stock entries while
// it waits to be attached, the main journal and its work copies. It fills the code fields from
// their lists, checks accounts, centres and dates as they are typed, shows the debit and credit
// totals of the whole file and their difference beside the amount, the date and the pairing
// datum, and numbers new entries.
//
// Inserting an entry (Ctrl+F4) and doubling one (Alt+F4) write the whole file anew while this
// workstation alone holds it (accounting/file_rewrite.h).
//
// The amount is shown by the picture "### ### ###.##-", which has no room for a billion: the
// entry keeps its stored amount unless one was typed, and a typed amount the picture cannot show
// is a wrong field.
#include "accounting/journal_entry.h"
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <functional>
#include <string>

class TfUc : public TfSoub {
public:
    explicit TfUc(std::string name);

    tJournalEntry Entry{}, Shown{};
    int TextMode = 1;               // what Enter on the text does: 1 nothing, 2 texts, 3 partners, 4 templates
    std::string NextNumber;         // UP + line proposed for the next new entry
    std::string DefaultAgenda;
    Currency DebitTotal{}, CreditTotal{}, Difference{};
    tJournalEntry BlankEntry{};

    // The window on a file of entries (a data-file name, or "=" and a path taken literally);
    // nextNumber (UP + line, may be empty) numbers the first new entry. The caller shows it and
    // calls CloseList.
    void OpenJournal(const std::string& nextNumber, const std::string& fileName);
    // The totals over records first to last; kept when there are none.
    void SumEntries(int first, int last);
    // True when the file is empty or balances; else the difference is shown and false.
    bool CheckBalance();
    // The current entry twice in a row: every entry from it on one place down.
    void DuplicateEntry();

    std::string RowText(int n) override;
    void FieldExit(int field, std::string& text) override;
    void FieldChanged(int field, std::string& text) override;
    void FieldChecked(int field, std::string& text) override;
    void BeforeEditor() override;
    void ShowFormHelp(int field) override;
    void NewRecord(int key) override;
    void KeyCtrlF4(int key) override;
    void DeleteRecord(int record) override;
    void KeyCtrlF8(int key) override;
    void EditRecord() override;
    void UseSortIndex4(int) override { DuplicateEntry(); }
    // The locked items of the popup enabled for the rest of the window's life.
    void CtrlClick() override;
    void sgRolMouseDown(tMouseButton button, tShiftState shift, int x, int y) override;
    void WriteRecord(int n) override;

protected:
    void MarkDeleted() override { Entry.Amount = 0; }

private:
    // The amount the field's text stands for while the text is the one it was shown as.
    int64_t ExactAmount = 0;
    std::string ExactAmountText;
    bool SavingEditor = false;

    void DeclareFields();
    void SetUpPopup();
    void PrepareNewEntry();
    void AdvanceNumber(const tJournalEntry& entry);
    void ShowAmount(int64_t amount, std::string& text);
    void WriteRecordAmount();
    bool AmountTyped(const std::string& text) const;
    void CheckCentre(int field, std::string& text);
    void CheckDate(std::string& text);
    void PickText(std::string& text);
    void PickPairing(std::string& text);
    std::string Value(int field) const;
    void SetValue(int field, const std::string& text);
    void Label(int field, const std::string& text);
    // The entry at position, written anew with insert before it (Ctrl+F4) or the entry at
    // position once more (Alt+F4): the whole file replaced.
    bool InsertAt(int position, const tJournalEntry& insert);
    void MoveMarksDown(int from);
};

TfUc& fUc();
TfUc& fUc_2();

// The items of the journal editor's popup that other files carry out, by caption (as the popup
// shows it). An item with nothing installed says "<caption> není k dispozici".
using tJournalAction = std::function<void(TfUc& window)>;
void InstallJournalAction(const std::string& caption, tJournalAction action);  // empty removes it

// The link to the open-items ledger: called for each entry the user adds, edits (its version
// before the edit and after it) or deletes, when set. With ShowLedger set the popup ends with
// "Saldokonto nepáry", which calls it.
struct tOpenItemsLink {
    std::function<void(const tJournalEntry&)> Added, Deleted;
    std::function<void(const tJournalEntry& before, const tJournalEntry& after)> Edited;
    std::function<void()> ShowLedger;
};
tOpenItemsLink& OpenItemsLink();

// The batch correction's editor: the main instance over its work copy, shown modally.
void InstallJournalBatchEditor();
