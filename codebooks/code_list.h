#pragma once
// A code list of the suite: a file of fixed-size records in the data folder kept in key order,
// maintained in one record window and looked up by the rest of the program. Each list (cost
// centres, movement keys, chart of accounts, activities, and the smaller lists) derives from
// TfCodeList, declares its fields and fills the variation points below.
//
// The file itself stays sorted: there is no order file. An edit or an append moves the record
// to its place, its neighbours shifted by one; a deleted record gets a blank key, so it travels
// to the front (blanks order before digits and letters), and the next sort drops it. Lookups
// are binary searches over the whole file, which the blank records at the front do not disturb;
// a miss is confirmed by a scan, so that a file found out of key order hides no code.
//
// A move or a sort by column rewrites a stretch of the file where it lies, since other
// workstations keep the file open for their whole run, and does it as one step that a crash
// cannot split: the new stretch goes first, whole and synced, into a record beside the list
// ("~" + file + ".shf"), then into the list, and the record is removed. Whoever takes the
// list's write lock next (an open, a save, an append, a deletion, a sort) finishes a stretch
// that a crash cut off before it reads the file. Records of equal keys keep their order.
//
// The window opens once, at the first lookup, and keeps its file and the file's shared lock for
// the rest of the run: showing and leaving it again closes nothing. Only CloseCodeLists, with
// the list's entry of gCodeListState at -1, really closes it. Other workstations holding the
// file show up through that shared lock; a guarded list refuses its changes while anybody else
// has it open, and the sort on leaving runs only while nobody does. A list found out of key
// order (a sort by name that a crash or another workstation kept from being sorted back) is
// sorted at its next open or leave while nobody else holds it.
#include "framework/record_window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The change date of a code-list record: the working date as YYMMDD.
std::string ChangeDateToday();
// The text padded with blanks or cut to the width, as list headers show captions.
std::string FitText(const std::string& text, int width);

// The temporaries that the whole-file rewrites of the lists, the contract limits and the
// partner register left when they were killed before their renames: removed at start-up
// wherever nobody holds the file.
void RemoveCodebookRewriteLeftovers();

// Brings a data file from the layout of one description of the program folder (e.g.
// "\dlib\obce_puv.pol") to another's. Installations without the older description never had
// files of the older layout: the conversion is then passed over without a word.
void ConvertListLayout(const std::string& dataFile, const std::string& oldDescription,
                       const std::string& newDescription);

// Where a list's window stands and what it shows, in character cells and Windows colours.
struct tCodeListWindow {
    std::string Title, HelpLine, EditorCaption, EditorHelpLine;
    std::array<int, 4> ListBox{}, EditorBox{};
    tColor ListColour = 0xE0FFE0, EditorPaper = 0xD0FFD0;
};

// A counted-string field inside a record.
struct tCountedField {
    int Offset = 0;
    int Capacity = 0;
};

class TfCodeList : public TfSoub {
public:
    TfCodeList(std::string name, int listNumber);

    // ---- Variation points, set by each list's constructor ----
    int ListNumber;               // its entry of gCodeListState
    std::string ListFile;         // in the data folder
    int ListRecordLength = 0;     // the size of the list's record struct
    tCountedField Key;            // the field that orders the file
    tCountedField NameField;      // the sort by name, the name lookup
    int DateOffset = -1;          // the change date (counted string of 6), -1 = none
    bool Guarded = false;         // refuses changes while another workstation has the file open
    bool SortsAtEveryLeave = false;  // else only at the final close
    bool ShiftsStampDate = false;    // shifted and sorted records are stamped like edited ones
    bool StampsOnlyEditorSave = false;  // only a save from the editor stamps the date
    bool DeleteGoesToNextRow = true;    // else the list stays on the same row number
    bool SortsByColumn = false;   // a click on column 1 or 2 sorts the file by key or name
    std::string SortWaitText;     // the wait window of a full sort; '' = none
    // The list print.
    std::string ReportName = "CI_OPIS";
    std::string PrintTitle;
    int ReportWidth = 100;
    int FirstLineCounter = 130;

    // ---- State ----
    int SortMode = 1;             // 1 key order, 2 name order
    int FoundRecord = 0;          // the result of the last lookup
    std::vector<uint8_t> BlankTemplate;

    // The open routine: declares the fields and opens the window over the file, once.
    void OpenList();
    bool IsOpen() const;
    // The record number of the key (> 0, the buffer then holds it), or below 1 when absent,
    // its absolute value next to where the key would stand.
    int FindCode(const std::string& key);
    // The name field of the key's record, or blanks as wide as the name when absent.
    std::string NameOf(const std::string& key);
    // The really closing leave of CloseCodeLists.
    void CloseForGood();

    std::string KeyOf(const uint8_t* record) const;
    bool KeyBefore(const uint8_t* a, const uint8_t* b) const;
    bool KeyBlank(const uint8_t* record) const;

    // The list print ("Opis", F10).
    void PrintCodeList();
    // Sorts the file in place by SortMode; false when the sort failed (its error was shown).
    bool SortFileInPlace();

    // From the record window.
    std::string RecordKey(int n) override;
    std::string SearchText(int n) override;
    void WriteRecord(int n) override;
    void EditRecord() override;
    void NewRecord(int key) override;
    void DeleteRecord(int record) override;
    void MarkDeleted() override;
    void CloseList() override;
    void SortByColumn(int column) override;
    void PrintList(int) override { PrintCodeList(); }
    void AfterLockedWrite() override;

protected:
    virtual void DeclareFields() = 0;
    virtual tCodeListWindow WindowLayout() const = 0;
    // The print's page header and record line; the defaults are the common ones.
    virtual void PrintPageHeader(int page);
    virtual std::string PrintedLine(int n) { return RowText(n); }
    // Each record that the sort on leaving has written to the new file; tests stop the
    // process here to show that a crash leaves the old file whole.
    virtual void SortProgress(int written) { (void)written; }
    // The steps of a stretch written as one step; tests stop the process here.
    enum class tStretchStep { Recorded, Written };
    virtual void StretchProgress(tStretchStep step) { (void)step; }
    // True (after the warning) when this user may not change data; imports and bulk changes ask too.
    bool RefusedReadOnly();
    // Appends the record in the buffer as it stands, its change date included (imports).
    void AppendKeepingDate();
    // The item of the list's menu (F10, right click) that runs action.
    tMenuItem& AddMenuItem(const std::string& name, const std::string& caption, std::function<void()> action);

    std::string FieldText(const uint8_t* record, tCountedField field) const;
    // Deleted records at the front, the name order, or any record out of key order.
    bool WantsSort();
    // The sort on opening and leaving: only while nobody else holds the file, into a file that
    // replaces it.
    void SortWhileAlone();

private:
    // What the window's next record write is part of: a plain write, or a change that moves the
    // record to its place (PlaceRecord).
    enum class tPendingMove { None, Edit, Append, Delete };
    tPendingMove PendingMove = tPendingMove::None;
    int LandedRecord = 0;
    bool SavingEditor = false;
    bool KeepingDates = false;
    // The record of a stretch that did not fit the list, once named; none yet is not the same as
    // an empty record, which a file of size 0 is.
    std::optional<std::string> RefusedStretch;

    // The guard: true (the operation is not run, the warning shown) while another
    // workstation holds the file.
    bool RefusedByOthers(const std::string& warning);
    void StampDate(uint8_t* record) const;
    bool StampsNow() const;
    std::string StretchRecordPath() const;
    int64_t Offset(int n) const;  // of record n
    const uint8_t* RecordAt(const std::string& records, int n) const;
    // Every whole record the file holds; the I/O error is raised.
    std::string FileRecordsBytes();
    // The same, or nothing after the read error was shown.
    std::string RecordsOrNothing();
    bool InKeyOrder(const std::string& records) const;
    // The record of the key by a scan of the file (the buffer then holds it), or 0.
    int ScanForKey(const std::string& key);
    // bytes put at offset, the file then cut to newSize when that is not negative, as one step.
    // False after the error was shown.
    bool WriteStretch(int64_t offset, const std::string& bytes, int64_t newSize = -1);
    bool PutStretch(int64_t offset, const std::string& bytes, int64_t newSize);
    // Under the write lock: a stretch that a crash cut off, written again. True when one was.
    bool FinishCutStretch();
    void WriteLockTaken() override;
    int PlaceUp(std::string& records, int a) const;
    int PlaceDown(std::string& records, int a) const;
    int PlaceEdited(std::string& records, int c) const;
    void PlaceRecord(int n);
    bool NameBefore(const uint8_t* a, const uint8_t* b) const;
    void ShowWriteError(int error) const;
    // Feeds every record with a non-blank key to the sort and gives them back in order to
    // output; false after an error (shown).
    bool RunListSort(const std::function<void(const uint8_t* record, int n)>& output);
};
