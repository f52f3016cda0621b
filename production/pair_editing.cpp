/*
 * Edits a header record together with its block of rows in a second file. Confirming the header
 * editor copies the block into a work file, runs the row editor and asks whether to save. A save
 * appends the rows at AppendAt and then writes the header pointing to them, so an existing block
 * is not overwritten. MainBuffer carries the header through these steps, and AppendAt must match
 * the row file's record count. StartRegister has to run before editing, and CloseList undoes what
 * it opened.
 */
#include "production/pair_editing.h"

#include "documents/editor_boxes.h"
#include "documents/rows_editor.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "production/pair_rows.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"
#include "stock/item_register.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <utility>

void ShowAndClose(TfSoub& form, const std::function<void()>& chosen) {
    try {
        form.ShowModal();
        if (chosen && form.CurrentRecord >= 1 && form.CurrentRecord <= form.RecordCount) chosen();
    } catch (...) {
        // The error that ended the show is the one the caller hears of.
        try {
            form.CloseList();
        } catch (...) {
        }
        throw;
    }
    form.CloseList();
}

tStockItem LookUpStockItem(const std::string& key) {
    TfSK& items = fSK();
    if (items.DataFile.IsOpen()) return ReadItemNow(items, key);
    items.OpenItemRegister();
    // The destructor closes the register also when the reading throws. A register that was already
    // open is left open for its user.
    struct tCloser {
        TfSK& Items;
        ~tCloser() { Items.CloseList(); }
    } closer{items};
    return ReadItemNow(items, key);
}

bool ReadAtPosition(TfSoub& form, int position, void* record) {
    if (position < 1 || position > form.RecordCount || !form.DataFile.IsOpen()) return false;
    // The list position is mapped in two steps to a physical record, which counts from 1: physical
    // record 3 of 100-byte records starts at offset 200.
    int physical = form.OrderToRecord(form.RowToRecord(position));
    std::size_t got = 0;
    int64_t offset = static_cast<int64_t>(physical - 1) * form.RecordLength;
    return form.DataFile.ReadAt(record, static_cast<std::size_t>(form.RecordLength), offset, got) == 0 &&
           got == static_cast<std::size_t>(form.RecordLength);
}

TfPairRegister::TfPairRegister(std::string name, tPairKind kind, const tRegisterTexts& texts)
    : TfSoub(std::move(name)), Pair(PairOf(kind)), Texts(texts) {}

TfPairRegister::~TfPairRegister() = default;

void TfPairRegister::StartRegister() {
    PackRecord();
    // The template is whatever the packed record holds now, so this must run before a header is
    // loaded into the fields.
    Template.assign(MainBuffer, MainBuffer + RecordLength);
    std::string path = DataPath(Pair.RowFile);
    RowLock = std::make_unique<tFileLock>(path, "");
    if (int error = RowFile.Open(path, O_RDWR | O_CREAT)) throw tIoError(error, path);
    // The division drops an incomplete last record: 120 bytes of 50-byte rows give 2, and the next
    // save writes from byte 100.
    AppendAt = static_cast<int32_t>(std::max<int64_t>(RowFile.Size(), 0) / Pair.RowSize);
    gProtocolOn = false;
    GoToRecord(1, 1);
}

void TfPairRegister::UseAsPicker(const std::string& helpLine, bool editing) {
    EditMode = false;
    EditAllowed = NewAllowed = DeleteAllowed = editing;
    ListHelpLine = helpLine;
}

void TfPairRegister::CloseList() {
    // The row file is closed before its lock is let go, so the lock covers the whole time the file
    // is open.
    RowFile.Close();
    RowLock.reset();
    TfSoub::CloseList();
    gProtocolOn = true;
    if (FlagsEveryClose()) RaiseFlag();
}

void TfPairRegister::RaiseFlag() { SetJobParamIn(DataPath(""), Pair.FlagKey, "A"); }

std::string TfPairRegister::RecordKey(int position) {
    std::vector<uint8_t> header(static_cast<std::size_t>(RecordLength));
    return HeaderAt(position, header.data()) ? PairKey(Pair, header.data()) : std::string();
}

int TfPairRegister::FindHeader(const std::string& key) { return SearchKey(key); }

void TfPairRegister::ShowRowCount(int count) {
    EditedRows = count;
    SetFieldBox(*this, Texts.CountField, FormatPicD("###", count));
}

void TfPairRegister::NewRecord(int) {
    if (!NewAllowed || !DataFile.IsOpen()) return;
    std::copy(Template.begin(), Template.end(), MainBuffer);
    IsNew = true;
    RememberedKey.clear();
    UnpackRecord();
    BeforeHeaderEdit();
    ShowRecordEditor();
    Redraw();
}

void TfPairRegister::EditRecord() {
    if (!EditAllowed || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    if (!HeaderAt(CurrentRecord, MainBuffer) || !BlockUsable(MainBuffer)) return;
    IsNew = false;
    RememberedKey = PairKey(Pair, MainBuffer);
    UnpackRecord();
    SaveOriginalValues();
    BeforeHeaderEdit();
    ShowRecordEditor();
    Redraw();
}

void TfPairRegister::MarkDeleted() {
    std::memcpy(MainBuffer + Pair.MarkOffset, Pair.Mark.data(), Pair.Mark.size());
}

void TfPairRegister::DeleteRecord(int record) {
    if (!DeleteAllowed || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    TfSoub::DeleteRecord(record);
    RaiseFlag();
    StepDown();
}

// The rows are edited from the header editor's confirmation, so the header editor stays on the
// screen under the rows and shows their count; it closes once the rows were saved or discarded.
void TfPairRegister::ConfirmEditor() {
    // A field marked wrong goes straight to the base class, before the header is packed or a row
    // copied.
    for (int i = 1; i <= FieldCount; ++i)
        if (FieldState[static_cast<std::size_t>(i)] > 0 && FieldWrong[static_cast<std::size_t>(i)] > 0)
            return TfSoub::ConfirmEditor();
    EditorToValues();
    PackRecord();
    if (!CopyRowBlock(MainBuffer)) return;
    EditRows();
    TfSoub::ConfirmEditor();
}

// Holds for a block of at most 200 rows that lies within the AppendAt rows known to be in the
// file; otherwise the user is warned with the header's key.
bool TfPairRegister::BlockUsable(const void* header) {
    uint16_t count = RowCountOf(Pair, header);
    if (count <= kPairEditRows && ::RowsInside(FirstRowOf(Pair, header), count, AppendAt)) return true;
    ShowWarning("Chybná adresa řádků "_cp + PairKey(Pair, header));
    return false;
}

// A header whose block lies outside the row file would copy what is not its rows, and a block
// longer than the editor would lose its tail on saving: either is refused before anything is
// written.
bool TfPairRegister::CopyRowBlock(const void* header) {
    if (!BlockUsable(header)) return false;
    int64_t size = int64_t{RowCountOf(Pair, header)} * Pair.RowSize;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    if (size > 0) {
        if (int error = RowFile.ReadAt(bytes.data(), bytes.size(), int64_t{FirstRowOf(Pair, header)} * Pair.RowSize, got))
            throw tIoError(error, RowFile.HostPath());
        if (got != bytes.size()) throw tIoError(kErrReadPastEnd, RowFile.HostPath());
        WriteWorkFile(Texts.RowsWork, bytes);
    } else {
        // With no rows to copy, a work file left by an earlier run must go, or its rows would be
        // taken for this header's.
        DeleteFiles(DataPath(Texts.RowsWork));
    }
    return true;
}

void TfPairRegister::EditRows() {
    // Deletes both work files on leaving, also when the editor or the save throws.
    struct tWorkFiles {
        const tRegisterTexts& Texts;
        ~tWorkFiles() {
            DeleteFiles(DataPath(Texts.RowsWork));
            DeleteFiles(DataPath(Texts.EditorWork));
        }
    } workFiles{Texts};
    int remembered = CurrentRecord;
    // The header is kept aside because MainBuffer may be changed while the row editor and the
    // question are up; it is put back before the new count and first row are set.
    std::vector<uint8_t> kept(MainBuffer, MainBuffer + RecordLength);
    EditedRows = RowCountOf(Pair, MainBuffer);
    RunRowEditor();
    std::string question = Utf8ToCp1250(Texts.Question);
    PresetPick(question, 1);
    int picked = PickFromList(35, 13, nullptr, question, {Utf8ToCp1250(Texts.Save), Utf8ToCp1250(Texts.Discard)});
    std::copy(kept.begin(), kept.end(), MainBuffer);
    SetRowCount(Pair, MainBuffer, static_cast<uint16_t>(EditedRows));
    // The block moves to the end of the row file. With AppendAt 120 and 5 edited rows, the header
    // gets first row 120 and count 5, and the save raises AppendAt to 125.
    SetFirstRow(Pair, MainBuffer, AppendAt);
    UnpackRecord();
    if (picked == 1) {
        if (EditedRows > 0) RaiseFlag();
        SaveHeader();
    }
    CurrentRecord = std::min(remembered, RecordCount);
}

// Rows go first, the header after them: a failure in between leaves rows that no header names, not
// a header that names missing rows.
void TfPairRegister::SaveHeader() {
    std::string rows = ReadWorkFile(Texts.RowsWork);
    if (!rows.empty()) {
        if (int error = RowFile.WriteAt(rows.data(), rows.size(), int64_t{AppendAt} * Pair.RowSize))
            throw tIoError(error, RowFile.HostPath());
        AppendAt += static_cast<int32_t>(rows.size() / static_cast<std::size_t>(Pair.RowSize));
    }
    // Only an existing header with its key unchanged is overwritten in place. A new one, or one
    // whose key was edited, is appended as another record.
    if (!IsNew && PairKey(Pair, MainBuffer) == RememberedKey && CurrentRecord >= 1 && CurrentRecord <= RecordCount) {
        WriteRecord(CurrentRecord);
        CurrentRecord = ReorderRecord(CurrentRecord);
    } else {
        ReopenDataFile();
        AppendRecord();
    }
    IsNew = false;
    // From here the header counts as stored, so a further save under the same key overwrites it
    // instead of appending it again.
    RememberedKey = PairKey(Pair, MainBuffer);
    DataChanged = true;
}
