#include "framework/record_window.h"

#include "framework/data_file.h"
#include "framework/key_search.h"
#include "framework/record_services.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <span>
#include <stdexcept>

const std::string kChangedByOtherUser = "Vaše opravy neplatí, větu změnil jiný uživatel"_cp;

namespace {

constexpr std::size_t kMaxFileName = 100;
// A non-empty value under the data-file name forbids every change of that file.
constexpr const char* kUpdateBanFile = "par\\zakakt.par";

// Every record window that exists, for CloseOpenRecordWindows.
std::vector<TfSoub*>& RecordWindows() {
    static std::vector<TfSoub*> windows;
    return windows;
}

}  // namespace

TfSoub::TfSoub(std::string name) : TfRol(std::move(name)) {
    RecordWindows().push_back(this);
    KlF4.Caption = "Nový"_cp;
    KlMez.Caption = "Oprav";
    KlF8.Caption = "Zruš"_cp;
    KlNajdi.Caption = "Hledej";
    for (tButton* button : {&KlF4, &KlMez, &KlF8, &KlNajdi}) button->Visible = false;
    TimerError.OnTimer = [this](tTimer&) { TimerErrorTimer(); };
    KlF4.OnClick = [this](tControl&) {
        NewRecord(0);
        sgRol.SetFocus();
    };
    KlMez.OnClick = [this](tControl&) {
        EditRecord();
        sgRol.SetFocus();
    };
    KlF8.OnClick = [this](tControl&) {
        DeleteRecord(CurrentRecord);
        sgRol.SetFocus();
    };
    // "Hledej" opens the search box, and the next press searches and closes it.
    KlNajdi.OnClick = [this](tControl&) {
        if (eHled.Enabled) CloseSearchBox(true);
        else OpenSearch(CurrentRecord);
    };
}

TfSoub::~TfSoub() {
    std::erase(RecordWindows(), this);
    if (!DataFileOpen) return;
    try {
        UnlockFile(DataFilePath);
    } catch (...) {
        // The form goes at the end of the run; its lock is released as far as it can be.
    }
}

void CloseOpenRecordWindows() {
    for (TfSoub* window : std::vector<TfSoub*>(RecordWindows())) {
        if (!window->DataFileOpen || window->Visible) continue;
        try {
            window->CloseList();
        } catch (const std::exception&) {
            // A window that cannot save its place must not keep the others' locks.
        }
    }
}

// ---- Opening and closing ----

void TfSoub::OpenRecordWindow(const std::string& dataFileName, const std::string& listTitle,
                              const std::string& listHelpLine, const std::string& editorCaption,
                              const std::string& editorHelpLine, int listLeft, int listTop, int listRight,
                              int listBottom, tColor listColour, tColor fontColour, int editorLeft,
                              int editorTop, int editorRight, int editorBottom, tColor editorPaper,
                              tColor editorFontColour, int initialRecord, int recordLength,
                              int fieldCount, int orderMode) {
    OrderMode = orderMode;
    ReadingForDisplay = false;
    ListTitle = listTitle;
    ListHelpLine = listHelpLine;
    EditorCaption = editorCaption;
    EditorHelpLine = editorHelpLine;
    RecordLength = recordLength;
    CurrentRecord = initialRecord;
    WithSortIndexes = RecordLength > kWithSortIndexes;
    if (WithSortIndexes) RecordLength -= kWithSortIndexes;
    FieldCount = fieldCount;
    if (FieldCount != FieldDescriptors.Count())
        throw std::invalid_argument(Name + " declares " + std::to_string(FieldDescriptors.Count()) + " fields, not " +
                                    std::to_string(FieldCount));
    // A form whose fields outgrow its record would write past it: its window opens no file.
    bool fits = CheckFieldsFitRecord(FieldDescriptors, static_cast<std::size_t>(RecordLength), Name);
    DataFileName = fits ? dataFileName.substr(0, kMaxFileName) : std::string();
    EditorPaper = editorPaper;
    EditorFontColour = editorFontColour;
    EditAllowed = DeleteAllowed = NewAllowed = true;
    DataChanged = false;
    HelpLineVisible = true;
    PictureFolder.clear();

    OpenDataFile();
    int initial = CurrentRecord;
    InitListWindow(listLeft, listTop, listRight, listBottom, RecordCount, initial, ListTitle,
                   ListHelpLine, listColour, fontColour);
    // The place the user left the list wins; without one the list shows the initial record.
    int remembered = StrToInt0(GetReg(kWindowFile, FormKey + " Index"));
    if ((remembered < 1 || remembered > RecordCount) && initial >= 1) GoToRecord(initial, 2);

    EditorCells = {editorLeft, editorTop, editorRight, editorBottom};
    WrapFields = false;
    NaturalListColour = ListColour;
    NaturalFontColour = ListFontColour;
    // Every field is shown and enabled until the form says otherwise.
    FieldState.assign(static_cast<std::size_t>(FieldCount) + 1, 1);
    FieldWrong.assign(static_cast<std::size_t>(FieldCount) + 1, 0);
    FieldUnfit.assign(static_cast<std::size_t>(FieldCount) + 1, false);
}

void TfSoub::OpenDataFile() {
    CloseSortIndexes();
    SortIndexState = {};
    if (DataFileOpen) {
        // Opened again without a close: the lock of the earlier file goes with it.
        DataFile.Close();
        UnlockFile(DataFilePath);
        DataFileOpen = false;
    }
    if (!DataFileName.empty()) {
        DataFilePath = DataFileName[0] == '=' ? DataFileName.substr(1) : DataPath(DataFileName);
        LockFile(DataFilePath, "");
        DataFileOpen = true;
        // A file that is not whole records is shown as far as it is whole, once the user knows.
        if (OpenOrCreate(true)) WholeRecords(DataFile, RecordLength, DataFilePath);
        if (WithSortIndexes) OpenSortIndexes();
    }
    if (OrderMode == 0 || OrderMode == 1) {
        OrderTable = std::make_unique<tOrderTable>();
        OrderFileName = DataPath(OrderFileNameOf(DataFileName)).substr(0, kMaxFileName);
        if (OrderMode == 1) OrderTable->Load(OrderFileName);
    }
    RecordCount = FileRecords();
    SortedCount = RecordCount;
    CounterKey.clear();
    if (CounterSetup == kCounterSetup) {
        CounterKey = AppendCounterKey(DataFileName);
        UnsortedCount = ReadAppendCounter(CounterKey);
        if (UnsortedCount > 0) SortedCount = std::max(0, RecordCount - UnsortedCount);
        CounterSetup = 0;
    }
    if (RecordCount < CurrentRecord) CurrentRecord = RecordCount;
}

// An existing file is opened as it is: a length that could not be read, or a file that is
// being written elsewhere, must never make this workstation empty a shared file.
bool TfSoub::OpenOrCreate(bool clearCounter) {
    bool created = false;
    if (int error = OpenDataFileShared(DataFile, DataFilePath, created)) {
        ShowFileError("otvira soubor: ", DataFileName, error);
        return false;
    }
    if (created && clearCounter && CounterSetup == kCounterSetup) ClearAppendCounter(AppendCounterKey(DataFileName));
    return true;
}

void TfSoub::CloseDataFile() {
    if (OrderMode == 1 && OrderTable && !DataFileName.empty()) {
        if (int error = OrderTable->Save(OrderFileName)) ShowFileError("Soub: ", DataFilePath, error);
    }
    if (!DataFileName.empty() && DataFileOpen) {
        if (int error = DataFile.Close()) ShowFileError("Soub: ", DataFilePath, error);
        CloseSortIndexes();
        UnlockFile(DataFilePath);
        DataFileOpen = false;
    }
    OrderTable.reset();
}

void TfSoub::ReopenDataFile() {
    if (DataFileName.empty() || !DataFileOpen) return;
    if (int error = DataFile.Close()) ShowFileError("Soub: ", DataFilePath, error);
    OpenOrCreate(false);
    RecordCount = FileRecords();
    TopOffset = std::max(0, std::min(TopOffset, RecordCount - RowsShown));
    if (!CounterKey.empty()) UnsortedCount = ReadAppendCounter(CounterKey);
}

void TfSoub::OpenSortIndexes() {
    for (std::size_t k = 1; k <= 4; ++k) {
        SortIndexState[k] = 0;
        std::string name = SortIndexPath(static_cast<int>(k));
        if (FileLength(name) <= 2) continue;
        if (int error = SortIndexFiles[k].Open(name)) {
            // The window goes on without this index.
            ShowFileError("Soub: ", DataFilePath, error);
            continue;
        }
        // An index older than its file, or one a crash left out of step with it, would show
        // records of another order or rows of no record; records appended since the index was
        // made are shown after its end.
        if (SortIndexFiles[k].FitTo(DataFile, RecordLength) == tIndexFit::Unfit) SortIndexFiles[k].Close();
        SortIndexState[k] = SortIndexFiles[k].EntryCount();
    }
}

std::string TfSoub::SortIndexPath(int k) const {
    char digit = static_cast<char>('0' + k);
    if (DataFilePath.empty()) return {};
    if (std::isdigit(static_cast<unsigned char>(DataFilePath.back()))) return DataFilePath + ".ix" + digit;
    return DataFilePath.substr(0, DataFilePath.size() - 1) + digit;
}

void TfSoub::CloseSortIndexes() {
    for (std::size_t k = 1; k <= 4; ++k) {
        if (SortIndexFiles[k].IsOpen()) SortIndexFiles[k].Close();
        SortIndexState[k] = 0;
    }
}

void TfSoub::CloseList() {
    CloseDataFile();
    TfRol::CloseList();
}

// ---- Records ----

int TfSoub::FileRecords() const {
    if (!DataFile.IsOpen() || RecordLength <= 0) return 0;
    int64_t size = DataFile.Size();
    return size < 0 ? 0 : static_cast<int>(size / RecordLength);
}

void TfSoub::ShowFileError(const std::string& what, const std::string& name, int error) const {
    NoteShownFileError();
    Messages().ShowMessage(UserPrefix() + what + name + " err " + FormatPicD("######", error));
}

void TfSoub::SeekRecord(int n) {
    if (DataFileName.empty()) return;
    int record = OrderTable ? OrderTable->Record(n, RecordCount) : n;
    FilePosition = static_cast<int64_t>(record - 1) * RecordLength;
}

int TfSoub::ReadAt(uint8_t* buffer) {
    std::size_t got = 0;
    int error = DataFile.IsOpen() ? DataFile.ReadAt(buffer, static_cast<std::size_t>(RecordLength), FilePosition, got)
                                  : kErrFileMissing;
    if (error == 0 && got != static_cast<std::size_t>(RecordLength)) error = kErrReadPastEnd;
    return error;
}

void TfSoub::LoadRecord(int n) {
    if (n < 1 || n > RecordCount) return;
    LastPhysicalRecord = RowToRecord(n);
    SeekRecord(LastPhysicalRecord);
    int error = ReadAt(MainBuffer);
    LastReadFailed = error != 0;
    if (error) ShowFileError("cte soubor: ", DataFileName, error);
    if (gScrambleOutput) AfterRead();
}

// Through the form's ReadRecord, which may extend the plain read.
bool TfSoub::ReadRecordChecked(int n) {
    if (n < 1 || n > RecordCount) return false;
    LastReadFailed = false;
    ReadRecord(n);
    return !LastReadFailed;
}

void TfSoub::ReadDisplayRecord(int n) {
    if (n < 1 || n > RecordCount) return;
    LastPhysicalRecord = RowToRecord(n);
    SeekRecord(LastPhysicalRecord);
    if (int error = ReadAt(DisplayBuffer)) throw tIoError(error, "read " + DataFilePath);
    if (gScrambleOutput) {
        ReadingForDisplay = true;
        AfterRead();
        ReadingForDisplay = false;
    }
}

void TfSoub::StoreRecord(int n) {
    if (n < 1 || n > RecordCount) return;
    if (gScrambleOutput) BeforeWrite();
    LastPhysicalRecord = RowToRecord(n);
    SeekRecord(LastPhysicalRecord);
    int error = DataFile.IsOpen() ? DataFile.WriteAt(MainBuffer, static_cast<std::size_t>(RecordLength), FilePosition)
                                  : kErrFileMissing;
    LastWriteFailed = error != 0;
    if (error) ShowFileError("pise soubor: ", DataFileName, error);
}

// A record made new (F4, or one written over another) takes every field as shown; the buffer's
// bytes are only what the new record started from.
void TfSoub::PackRecord() {
    ::PackRecord(FieldDescriptors, std::span<uint8_t>(MainBuffer, static_cast<std::size_t>(RecordLength)),
                 EditingExisting);
}

double TfSoub::FieldFigure(int n, const std::string& text) const {
    if (!EditingExisting) return TypedNumber(FieldDescriptors.Field(n), text);
    return ::FieldFigure(FieldDescriptors, n, std::span<const uint8_t>(MainBuffer, static_cast<std::size_t>(RecordLength)),
                         text);
}

std::string TfSoub::PutFieldFigure(int n, double figure) {
    return ::PutFieldFigure(FieldDescriptors, n, std::span<uint8_t>(MainBuffer, static_cast<std::size_t>(RecordLength)),
                            figure);
}

void TfSoub::UnpackRecord() {
    ::UnpackRecord(FieldDescriptors, std::span<const uint8_t>(MainBuffer, static_cast<std::size_t>(RecordLength)));
}

void TfSoub::UnpackDisplayRecord() {
    ::UnpackDisplayRecord(FieldDescriptors,
                          std::span<const uint8_t>(DisplayBuffer, static_cast<std::size_t>(RecordLength)), ColumnText);
}

// ---- Positions ----

int TfSoub::RowToRecord(int position) {
    if (position < 1 || position > RecordCount) return position;
    return IndexRecord(SortIndexState[0], position);
}

int TfSoub::RowToIndexValue(int position) {
    int k = SortIndexState[0];
    if (position < 1 || position > RecordCount || k < 1 || k > 4) return position;
    const tSortIndexFile& index = SortIndexFiles[static_cast<std::size_t>(k)];
    if (!index.IsOpen() || position > SortIndexState[static_cast<std::size_t>(k)]) return position;
    // Forms keep values of their own in the second number: it is given as it stands.
    return index.Entry(position).Second;
}

int TfSoub::OrderToRecord(int position) {
    if (position < 1 || position > RecordCount || !OrderTable) return position;
    return OrderTable->Record(position, RecordCount);
}

int TfSoub::PlaceAppendedRecord() {
    if (OrderTable) OrderTable->Set(RecordCount, RecordCount);
    return RecordCount;
}

// ---- Searching and ordering ----

// The sorted part is counted from the append counter of master.job, which a power cut can take
// back while the records it counted stay in the file: a miss is confirmed over that part.
int TfSoub::SearchKey(const std::string& key) {
    int found = ::SearchKey(key, SortedCount, RecordCount, [this](int p) { return RecordKey(p); });
    if (found >= 1) return found;
    for (int p = 1; p <= std::min(SortedCount, RecordCount); ++p)
        if (RecordKey(p) == key) return p;
    return found;
}

int TfSoub::FindRecord(const std::string& prefix) {
    return ::FindRecord(prefix, SortedCount, [this](int p) { return RecordKey(p); });
}

int TfSoub::ReorderRecord(int p) {
    // The table holds 5000 positions; a list longer than that keeps its file order.
    if (OrderMode == -1 || !OrderTable || RecordCount <= 1 || RecordCount > kOrderEntries || p < 1 || p > RecordCount)
        return p;
    std::string key = RecordKey(p);
    OrderTable->Move(p, RecordCount);  // out of the way: positions p.. close up
    --RecordCount;
    int q = std::abs(::SearchKey(key, RecordCount, RecordCount, [this](int position) { return RecordKey(position); }));
    if (q < 1) q = 1;
    if (q <= RecordCount && key > RecordKey(q)) ++q;
    ++RecordCount;
    OrderTable->Move(RecordCount, q);
    return q;
}

// ---- New, overwrite, delete ----

bool TfSoub::UpdateBanned() { return !GetReg(kUpdateBanFile, DataFileName).empty(); }

void TfSoub::AppendRecord() {
    {
        // One workstation at a time: the count, the counter, the write and the index entries
        // belong together, or two appends would both take the same record number or index place.
        tRecordWriteLock lock(DataFilePath);
        WriteLockTaken();
        AppendRefused = !AcceptAppend();
        if (AppendRefused) return;
        int before = FileRecords();
        RecordCount = before + 1;
        // Raised before the write: a counter one too high only lengthens the key search's
        // scan, while a record beyond the counter would be searched as if it were sorted.
        if (!CounterKey.empty()) UnsortedCount = RaiseAppendCounter(CounterKey);
        else ++UnsortedCount;  // a file without a counter: the window counts its own appends
        // The new record goes to the end of the file whatever the order table or a sort
        // index in use would make of its position.
        PlaceAppendedRecord();
        int index = SortIndexState[0];
        SortIndexState[0] = 0;
        LastWriteFailed = false;
        WriteRecord(RecordCount);
        SortIndexState[0] = index;
        if (LastWriteFailed) {
            // A full disk: no part of the record stays, and the list counts what the file holds.
            if (DataFile.Size() > static_cast<int64_t>(before) * RecordLength)
                DataFile.Truncate(static_cast<int64_t>(before) * RecordLength);
            RecordCount = before;
            if (sgRol.Showing()) LayoutList();
            return;
        }
        AppendSortIndexEntries();
        AfterLockedWrite();
    }
    if (RowsShown < RowsFit) ++RowsShown;
    RowsShown = std::min(RowsShown, RecordCount);
    CurrentRecord = ReorderRecord(PlaceAppendedRecord());
    if (sgRol.Showing()) LayoutList();
}

void TfSoub::NewRecord(int key) {
    (void)key;
    if (UpdateBanned()) NewAllowed = false;
    if (NewAllowed && DataFile.IsOpen()) {
        EditingExisting = false;
        UnpackRecord();
        ShowRecordEditor();
        if (UpdateBanned()) NewAllowed = false;
        if (!EditorCancelledFlag && NewAllowed) {
            PackRecord();
            for (int i = 1; i <= FieldDescriptors.Count(); ++i) {
                tFieldDescriptor& field = FieldDescriptors.Field(i);
                field.ValueBeforeEditing = field.StoredValue = field.Value;
            }
            ReopenDataFile();
            AppendRecord();
            GoToRecord(RecordCount, 2);
            DataChanged = true;
        }
    }
    EditingExisting = true;
}

void TfSoub::OverwriteRecord(int key) {
    (void)key;
    if (UpdateBanned()) return;
    EditingExisting = false;
    UnpackRecord();
    ShowRecordEditor();
    if (!EditorCancelledFlag && !UpdateBanned()) {
        PackRecord();
        SaveStoredValues();
        WriteRecord(CurrentRecord);
        DataChanged = true;
    }
    EditingExisting = true;
}

void TfSoub::DeleteRecord(int record) {
    (void)record;
    if (!DeleteAllowed || UpdateBanned() || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    // The buffer may hold another record (the last one drawn or edited): the record marked
    // deleted is the current one as the file holds it, and one that cannot be read stays.
    if (!ReadRecordChecked(CurrentRecord)) return;
    MarkDeleted();
    WriteRecord(CurrentRecord);
    EditingExisting = true;
    DataChanged = true;
    Redraw();
}

// ---- Functions built elsewhere ----

void TfSoub::SortByColumn(int column) { RecordServices().SortByColumn(*this, column); }
void TfSoub::ExportText() { RecordServices().ExportText(*this); }
void TfSoub::ExportDbf() { RecordServices().ExportDbf(*this); }
void TfSoub::SaveTemplate(int) { RecordServices().SaveTemplate(*this); }
void TfSoub::LoadTemplate(int) { RecordServices().LoadTemplate(*this); }
