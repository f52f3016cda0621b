#pragma once
// The row editors of the norms, plans and composite plans: a record window over a work file of
// exactly 200 editor rows, blank rows included, each row edited in the generated editor. The
// register that opened it learns the count of used rows after every change. When it closes,
// the rows are sorted by their key and the used ones go to the register's rows work file in
// the row file's layout (production/pair_editing.h).
#include "platform/ui/basic_controls.h"
#include "production/text_rows.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

class TfPairRegister;

template <class T>
std::string RecordBytes(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

template <class T>
T RecordFrom(const std::string& bytes) {
    T record{};
    std::memcpy(static_cast<void*>(&record), bytes.data(), std::min(bytes.size(), sizeof record));
    return record;
}

// The whole of a work file ('' when it is missing), and a work file written anew.
std::string ReadWorkFile(const std::string& name);
void WriteWorkFile(const std::string& name, const std::string& bytes);

// The records of a work file, in the order they stand.
template <class T>
std::vector<T> WorkRecords(const std::string& name) {
    std::string bytes = ReadWorkFile(name);
    std::vector<T> records;
    for (std::size_t at = 0; at + sizeof(T) <= bytes.size(); at += sizeof(T)) records.push_back(RecordFrom<T>(bytes.substr(at, sizeof(T))));
    return records;
}

class TfPairRows : public TfTextRows {
public:
    TfPairRows(std::string name, int keyCapacity);

    tLabel Label1{this, "Label1"};  // the count, on the line the search box leaves
    TfPairRegister* Register = nullptr;

    // The editor row n as bytes, and written back.
    std::string RowAt(int n);
    void PutRow(int n, const std::string& row);
    // The first row other than except that matches, or 0.
    int RowWhere(const std::function<bool(const std::string& row)>& match, int except);

    void EditRecord() override;
    void DeleteRecord(int record) override;
    void NewRecord(int) override {}
    void EditorActivate() override {}
    void AfterRowsDrawn() override;
    void CloseList() override;

protected:
    // Writes the editor file: the given rows, then blank rows up to 200. blank is the packed
    // blank row; it is kept for the blank rows of F8.
    void CreateEditorFile(const std::vector<std::string>& rows, const std::string& blank);
    // Before OpenRecordWindow, the fields declared: the list is one column under this heading,
    // with room for the count line.
    void ShowHeading(const std::string& heading);
    // After OpenRecordWindow: the count, the first row current, the text scrolling.
    void StartRows();
    // The number of used rows, told to the register.
    virtual void CountRows();
    // Before a row goes to the editor: the fields that must be checked before it is stored.
    virtual void PresetWrongFields() = 0;
    virtual std::string SortKey(const std::string& row) const = 0;
    virtual bool Used(const std::string& row) const = 0;
    // The row in the layout of the pair's row file.
    virtual std::string StoredRow(const std::string& row) const = 0;
    virtual std::string CountLabel() const = 0;
    virtual void ClosePicker() = 0;
    int UsedRows();
    // The row as the editor's boxes hold it now, and a row put into the boxes.
    std::string EditedBytes();
    void ShowBytes(const std::string& row);
    // A key refused: the message, the first key field marked wrong and given the focus, the
    // second let go so that the focus can move there.
    void RefuseKey(const std::string& message, int first, int second);
    void SortRows();
    const std::string& Blank() const { return BlankRow; }

private:
    int KeyCapacity;
    std::string BlankRow;

    void WriteUsedRows();
};
