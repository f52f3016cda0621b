#pragma once
// What the registers of the norms, plans and composite plans share: the register over a header
// file with its row file held open for appending, the editing of one header's rows, and the
// save that appends the rows and then writes the header (production/header_row_pairs.h holds
// the rules of the pairs).
//
// Editing one header: its row block is copied into the rows work file (in the row file's
// layout), the row editor works on its own file of 200 editor rows and writes the used rows
// back into the rows work file when it closes, the user is asked whether to save, and both work
// files are deleted. The work files lie in the current folder, so each workstation has its own.
#include "framework/record_window.h"
#include "production/header_row_pairs.h"
#include "runtime/host_file.h"
#include "stock/stock_item.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class tFileLock;

// Rows of every row editor: a fixed number, blank ones included.
constexpr int kPairEditRows = 200;

// Shows a window modally and calls its CloseList however the show ends, an exception included,
// so that the files it opened are closed and the protocol log is back on. chosen runs between
// the two, when the show ended with a record chosen (Enter in a picker).
void ShowAndClose(TfSoub& form, const std::function<void()>& chosen = {});

// The stock item of warehouse + item number as the item file holds it now, or a blank item;
// the item register is opened for the look-up when it is not open.
tStockItem LookUpStockItem(const std::string& key);

// The record at list position p of a window, read without touching its record buffers. False
// when it cannot be read.
bool ReadAtPosition(TfSoub& form, int position, void* record);

// The texts and work files of one register.
struct tRegisterTexts {
    const char* RowsWork;     // the header's rows in the row file's layout
    const char* EditorWork;   // the 200 rows of the row editor
    const char* Question;     // UTF-8, as the next two
    const char* Save;
    const char* Discard;
    int CountField;           // the header field that shows the row count
};

class TfPairRegister : public TfSoub {
public:
    TfPairRegister(std::string name, tPairKind kind, const tRegisterTexts& texts);
    ~TfPairRegister() override;

    const tPair& Pair;
    const tRegisterTexts& Texts;
    std::vector<uint8_t> Template;  // the empty header that a new one starts from
    bool IsNew = false;             // the header in the editor is not yet in the file
    std::string RememberedKey;      // of the header as its edit began
    int EditedRows = 0;             // what the row editor counted

    // Picker mode: Enter takes the current header; with editing off nothing is changed.
    void UseAsPicker(const std::string& helpLine, bool editing);
    // The row editor shows its count in the register's editor.
    void ShowRowCount(int count);
    // The header at list position p; false when it cannot be read.
    bool HeaderAt(int position, void* header) { return ReadAtPosition(*this, position, header); }
    // The position of the header with this key, or a number below 1.
    int FindHeader(const std::string& key);
    const tHostFile& Rows() const { return RowFile; }
    int32_t RowRecords() const { return AppendAt; }

    std::string RecordKey(int position) override;
    void NewRecord(int key) override;
    void EditRecord() override;
    void DeleteRecord(int record) override;
    void MarkDeleted() override;
    void ConfirmEditor() override;
    void CloseList() override;

protected:
    // After OpenRecordWindow: the template, the row file opened for appending (created empty
    // when missing), the protocol log off, the first record current.
    void StartRegister();
    // Before the editor opens on a header: the form's own remembered values.
    virtual void BeforeHeaderEdit() {}
    // Sets up the row editor for the header in MainBuffer, shows it and closes it.
    virtual void RunRowEditor() = 0;
    // Whether closing the register asks for a sort of the pair: not for the norms, whose flag
    // only a saved norm with rows or a deletion raises.
    virtual bool FlagsEveryClose() const { return true; }
    void RaiseFlag();

private:
    tHostFile RowFile;
    std::unique_ptr<tFileLock> RowLock;
    int32_t AppendAt = 0;  // the row file's record count: where saved rows go

    bool BlockUsable(const void* header);
    bool CopyRowBlock(const void* header);
    void EditRows();
    void SaveHeader();
};
