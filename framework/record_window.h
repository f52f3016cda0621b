#pragma once
// TfSoub, the list window bound to one file of fixed-size binary records: every data form of
// the program derives from it. It opens the file under a shared lock for the life of the
// window, reads and writes records for the list and the editor, keeps an optional order table
// (kept between sessions in the order file .idx), browses through up to four sort-index files,
// counts in master.job the records appended since the file was last sorted, and offers new,
// edit, overwrite and delete through the editor it generates from the field declarations.
//
// A form: points MainBuffer and DisplayBuffer at its record variables, sets FieldCount,
// allocates and declares the fields (FieldDescriptors.Allocate, DefineField), optionally sets
// CounterSetup := kCounterSetup, calls OpenRecordWindow, shows the window modally and calls
// CloseList afterwards. It extends the defaults by overriding the virtual operations.
//
// Several workstations work on one file at once. Appends take an exclusive named lock around
// the record count, the append counter and the write, so two appends keep both records; an
// edit keeps the record's bytes from the start of the edit and writes only when the file
// still holds exactly them, checked and written under the same lock.
#include "framework/list_window.h"
#include "framework/order_table.h"
#include "runtime/host_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The value of CounterSetup that gives a file its append counter.
constexpr int kCounterSetup = 13579;
// Record lengths from this value on ask for the sort-index files as well.
constexpr int kWithSortIndexes = 10000;
// "Vaše opravy neplatí, větu změnil jiný uživatel" in code page 1250.
extern const std::string kChangedByOtherUser;
// Shift+Tab in the editor: back one field, as Up.
constexpr int kBackTabKey = kShiftKey + vkTab;

class TfSoub : public TfRol {
public:
    explicit TfSoub(std::string name);
    ~TfSoub() override;

    // Hidden buttons; forms show the ones they want.
    tButton KlF4{this, "KlF4"};
    tButton KlMez{this, "KlMez"};
    tButton KlF8{this, "KlF8"};
    tButton KlNajdi{this, "KlNajdi"};

    std::string DataFileName;   // as the form gave it, at most 100 characters
    std::string OrderFileName;  // resolved path of the order file
    std::string DataFilePath;   // resolved path of the data file
    bool WithSortIndexes = false;
    tHostFile DataFile;         // the open data file; forms may read it directly
    std::unique_ptr<tOrderTable> OrderTable;  // present with OrderMode 0 or 1
    int OrderMode = -1;         // -1 none; 0 in memory only; 1 kept in the order file
    bool EditingExisting = true;  // false while a new or overwriting record is entered
    std::string CounterKey;     // master.job key of the append counter; '' without one
    int UnsortedCount = 0;      // the append counter as last read
    int SortedCount = 0;        // leading order positions that are in key order
    int CounterSetup = 0;       // kCounterSetup before the open gives the file its counter
    std::string EditorCaption, EditorHelpLine;
    tColor EditorPaper = clWhite, EditorFontColour = clBlack;
    std::array<int, 4> EditorCells{};  // editor box left, top, right, bottom in character cells
    bool EditAllowed = true, NewAllowed = true, DeleteAllowed = true;
    bool DataChanged = false;   // a record was written since the open
    bool EditorCancelledFlag = true;  // false once the last editor was confirmed
    bool ReadingForDisplay = false;   // AfterRead runs for the display buffer
    bool WrapFields = false;    // advancing past the last field goes on at the first one
    // The record as it was read when the edit began; the save compares the file with it.
    std::vector<uint8_t> RecordBeforeEditing;

    // Document pictures (when the form sets PicturesOn): JPEG files
    // doklady\<PictureFolder>\<PictureKey>-NN.jpg of the data folder, numbered 00..99 per record.
    std::string PictureFolder;  // emptied by OpenRecordWindow; the form sets it
    int ShownPicture = 0;       // the picture in the panel; 0 after every PicturePath

    // Per field, 1..FieldCount (index 0 unused): -1 hidden, 0 shown but disabled, 1 enabled;
    // and 1 while a form's check holds the field's value wrong.
    std::vector<int> FieldState, FieldWrong;
    // Per field: true while the number typed into it does not fit its picture or its binary type
    // (the framework's own check, which the forms' checks neither see nor clear).
    std::vector<bool> FieldUnfit;

    // The editor while it is open.
    struct tEditorControls {
        tLabel* Label = nullptr;
        tEdit* Edit = nullptr;
        tLabel* Note = nullptr;  // only where the field declares a note column
    };
    std::unique_ptr<tForm> EditorForm;
    std::vector<tEditorControls> EditorControls;  // [i] for field i; [0] unused
    tButton* OkButton = nullptr;
    tEdit* HelpLineEdit = nullptr;
    // The companion editor: a window that only shows this window's current values beside
    // another window's editor; modeless, from the first ShowEmbeddedEditor to
    // CloseEmbeddedEditor.
    std::unique_ptr<tForm> CompanionEditor;
    std::vector<tEditorControls> CompanionControls;  // [i] for field i; [0] unused
    bool HelpLineVisible = true;
    int EditorFieldIndex = -1;  // the current editor field; -1 while no editor is open
    std::string EditorText;     // the current box's text while a key or an event is handled

    // Opens the window over its data file. dataFileName is resolved by DataPath, or taken
    // literally after "="; recordLength + kWithSortIndexes asks for the sort-index files; the
    // initial record 99999 (or any number past the end) shows the last record.
    void OpenRecordWindow(const std::string& dataFileName, const std::string& listTitle,
                          const std::string& listHelpLine, const std::string& editorCaption,
                          const std::string& editorHelpLine, int listLeft, int listTop, int listRight,
                          int listBottom, tColor listColour, tColor fontColour, int editorLeft,
                          int editorTop, int editorRight, int editorBottom, tColor editorPaper,
                          tColor editorFontColour, int initialRecord, int recordLength,
                          int fieldCount, int orderMode);

    void OpenDataFile();
    void CloseDataFile();
    // Sees what other workstations appended. Forms call it before batch work on the file.
    void ReopenDataFile();
    void OpenSortIndexes();
    void CloseSortIndexes();
    // The file of sort index k (1..4): the data file's name with its last character replaced
    // by k ("sk03.dta" gives "sk03.dt1"). A name ending in a digit ("skn1h.005") would name
    // another data file of the same family that way, so such a file gets ".ix" + k appended.
    virtual std::string SortIndexPath(int k) const;

    // Where the next read or write of DataFile goes: record n through the order table.
    void SeekRecord(int n);
    // Position n into MainBuffer, through the sort index and the order table: the plain read
    // and write that forms' ReadRecord and WriteRecord extend.
    virtual void LoadRecord(int n);
    virtual void StoreRecord(int n);
    void PackRecord();
    void UnpackRecord();
    // Figures of the record being edited (framework/field_declarations.h): numeric field n's
    // while its box shows text (a record being made has none of its own: its text is read), and a
    // computed one kept whole in the record, returned as its shown text.
    double FieldFigure(int n, const std::string& text) const;
    std::string PutFieldFigure(int n, double figure);

    // Key searches by RecordKey over the list positions: found > 0, else minus the last
    // position examined. SearchKey confirms a miss over the whole list; FindRecord searches
    // only the sorted part.
    int SearchKey(const std::string& key);
    int FindRecord(const std::string& prefix);
    // Moves the order entry at position p to where its key now sorts; the new position.
    int ReorderRecord(int p);
    // With an order table, the new last position shows the new last record.
    int PlaceAppendedRecord();

    // The editor.
    void ShowRecordEditor();
    void SaveOriginalValues();
    void SaveStoredValues();
    void ValuesToEditor();
    void EditorToValues();
    // Shows the companion editor, or refreshes its texts; then focus (when given) gets the focus.
    void ShowEmbeddedEditor(tControl* focus);
    // Beside another window the companion editor gets the room that window leaves it: narrower
    // than it stands, its fields are made anew folded to the width, in pixels, with their texts.
    void FoldEmbeddedEditor(int width);
    void CloseEmbeddedEditor();

    // From the list window.
    void CloseList() override;
    int RowToRecord(int position) override;
    int OrderToRecord(int position) override;
    void ReadRecord(int n) override { LoadRecord(n); }
    void ReadDisplayRecord(int n) override;
    void WriteRecord(int n) override { StoreRecord(n); }
    void UnpackDisplayRecord() override;
    void ShowRedrawError(const tIoError& error) override { ShowFileError("cte soubor: ", DataFileName, error.Code); }
    void EditRecord() override;
    void NewRecord(int key) override;
    void DeleteRecord(int record) override;
    void OverwriteRecord(int key) override;
    // Through RecordServices (framework/record_services.h).
    void SortByColumn(int column) override;
    void ExportText() override;
    void ExportDbf() override;
    void SaveTemplate(int key) override;
    void LoadTemplate(int key) override;
    // Document pictures: F attaches one, T prints the shown one, a double click on the panel
    // shows the next, Delete removes the shown one and closes the gap.
    std::string PicturePath(int pictureIndex) override;
    void KeyDelete() override { DeletePicture(); }
    void LetterKey(int keyCode) override;
    void NextPicture() override;
    // The file of picture number of record n; the key is made safe as a file name first.
    std::string PictureFile(int n, int number);
    void AttachPicture();
    void PrintPicture();
    void DeletePicture();

    // The editor's fields (framework/editor_keys.cpp). The key step runs after every key in a
    // field box and after a move of the focus that no key caused.
    void ProcessEditorKey();
    // The field holds the user: a form's check flagged it, or its number does not fit.
    bool FieldRefused(int field) const;
    // "Údaj <caption> je chybný".
    void ShowWrongField(int field);
    // Leaves every enabled field not yet left since the editor opened, from the one after the
    // given field on, as Tab through them would; false when one stays wrong or its check sends
    // the user to another field, which then has the focus.
    bool LeaveRemainingFields(int field);
    // Brings a typed text into the field's format; the field's box shows the result.
    void FormatFieldValue(int field, std::string& text);
    // Every text-like field's value padded with blanks to the field's width.
    void PadFieldValues();
    // A key handler for windows that Esc closes.
    void CloseOnEsc(tControl& sender, uint16_t& key, tShiftState shift);
    void PutScannedCode(int editorField) override;

    // Added by the record window; forms override them.
    virtual void EditorCancelled() {}
    virtual void BeforeEditor() {}
    // Confirms the editor unless an enabled field is flagged wrong.
    virtual void ConfirmEditor();
    // Leaving a field: applies FieldState to every box, then formats and checks the field.
    // Forms that override it call this version.
    virtual void FieldExit(int field, std::string& text);
    // On the first advance key, before the field is left.
    virtual void FieldChanged(int field, std::string& text) { (void)field; (void)text; }
    // After every formatting on entry and exit: lookups, checks, FieldWrong.
    virtual void FieldChecked(int field, std::string& text) { (void)field; (void)text; }
    virtual void EditorHelp(int field) { ShowFormHelp(field); }
    // The caption of a field declared without one (it stands under a heading of the window) for
    // when the editor folds it onto a line of its own; '' keeps it without.
    virtual std::string FoldedCaption(int field) { (void)field; return {}; }
    // F2: the fields not yet left are left in turn (LeaveRemainingFields), then the editor is
    // confirmed.
    virtual void EditorOk(int field);
    virtual void EditorKeyF3(int) {}
    virtual void EditorKeyF4(int) {}
    virtual void EditorKeyF5(int) {}
    virtual void EditorKeyF6(int) {}
    virtual void EditorKeyF7(int) {}
    virtual void EditorKeyF8(int) {}
    virtual void EditorKeyF9(int) {}
    virtual void PrintEditor();
    virtual void EditorAppearance();
    virtual void EditorManual();
    virtual void EditorStoredReports();
    virtual void EditorKeyCtrlF3(int) {}
    virtual void EditorKeyCtrlF4(int) {}
    virtual void EditorKeyCtrlF5(int) {}
    virtual void EditorKeyCtrlF6(int) {}
    virtual void EditorKeyCtrlF7(int) {}
    virtual void EditorKeyCtrlF8(int) {}
    virtual void EditorKeyAltF1(int) {}
    virtual void EditorKeyAltF2(int) {}
    virtual void EditorKeyAltF3(int) {}
    virtual void EditorKeyAltF4(int) {}
    virtual void EditorKeyAltF5(int) {}
    virtual void EditorKeyAltF6(int) {}
    virtual void EditorKeyAltF7(int) {}
    virtual void EditorKeyAltF8(int) {}
    virtual void EditorKeyAltF9(int) {}
    virtual void EditorKeyAltF10(int) {}
    // Ctrl+F12 and Shift+F12 in the editor (framework/record_templates.cpp).
    virtual void SaveEditorTemplate();
    virtual void LoadEditorTemplate();
    // The form turns MainBuffer into the deleted form of its record.
    virtual void MarkDeleted() {}
    // The sort key of the record at a list position; '' by default.
    virtual std::string RecordKey(int position) { (void)position; return {}; }
    virtual void AppendRecord();
    // Asked under the append lock, with the new record in MainBuffer: false appends nothing
    // (AppendRefused tells the caller), so a form can refuse a key another workstation has
    // added since its checks ran.
    virtual bool AcceptAppend() { return true; }
    bool AppendRefused = false;
    virtual int RowToIndexValue(int position);
    virtual void EditorActivate() {}
    // Runs as soon as the write lock of a save or an append is taken, before the file is read
    // under it: a form that writes several records as one step finishes here what a crash cut
    // off, so that nothing is compared with or appended to a half-written file.
    virtual void WriteLockTaken() {}
    // Runs under the write lock right after an append or a saved edit reached the file, while
    // no other workstation can write: a form that keeps its file in key order moves the record
    // to its place here.
    virtual void AfterLockedWrite() {}
    // Run around every write and read while the output scrambling switch is on.
    virtual void BeforeWrite() {}
    virtual void AfterRead() {}

    // A non-empty value under the data file's name in par\zakakt.par forbids every change.
    bool UpdateBanned();
    // Writes the field values over the current record, when no ban forbids it and the file
    // still holds exactly RecordBeforeEditing; else "Vaše opravy neplatí, větu změnil jiný
    // uživatel" and nothing is written.
    void SaveEditedRecord();

private:
    friend void CloseOpenRecordWindows();
    int64_t FilePosition = 0;  // byte offset set by SeekRecord
    bool DataFileOpen = false;  // the lock is held and DataFile stands for the data file

    int FileRecords() const;
    void ShowFileError(const std::string& what, const std::string& name, int error) const;
    bool LastReadFailed = false;  // the last LoadRecord showed a read error
    bool LastWriteFailed = false;  // the last StoreRecord showed a write error
    int ReadAt(uint8_t* buffer);  // one record at FilePosition; 0 or the error number
    // ReadRecord of position n, false when it read nothing (the error was shown).
    bool ReadRecordChecked(int n);
    bool OpenOrCreate(bool clearCounter);
    void PlaceEditorWindow(tForm& editor, bool companion);
    // The size each editor was placed with, before the screen limited it: what is kept for the
    // next time, so that a small screen does not shrink the editor on a larger one.
    struct tPlacedSize {
        int Width = 0, Height = 0;
    } EditorPlacedSize, CompanionPlacedSize;
    std::vector<tEditorControls> BuildFieldControls(tForm& editor, bool companion);
    void FoldToScreen(tForm& editor, std::vector<tEditorControls>& controls, bool companion);
    void ShowCompanionTexts();  // the fields' captions, notes and values into the companion
    void BuildEditor();
    void BindFieldEvents(tEdit& box);
    // The box events of the editor's fields.
    void EditorEnter(tEdit& box);
    void EditorExit(tEdit& box);
    void EditorKeyDown(tEdit& box, uint16_t& key, tShiftState shift);
    void EditorMouseDown(tEdit& box, tMouseButton button);
    void TimerErrorTimer();
    void DispatchEditorKey();
    void CalculatorOnField();
    bool AdvanceField(bool stopTimerFirst);
    void FocusField(int field);
    bool StaysOnWrongField(int field);
    void LeaveField(int field, std::string& text);
    // Per field, set once the key step, a click or F2 has left it since the editor opened.
    std::vector<bool> FieldLeft;
    void MarkLeft(int field);
    void ShowInBox(int field, const std::string& text);
    void SaveEditorPlace(const tForm& editor, const tPlacedSize& size, tColor paper, tColor fontColour);
};

// The end of the run, whatever left them open (a signal ends the program from inside their
// modal loops): every record window that still holds its file and is no longer shown closes as
// on Esc, so its order file is saved and its lock released before the lock-server connection
// goes. A window still shown is left to the caller that shows it.
void CloseOpenRecordWindows();
