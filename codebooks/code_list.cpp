#include "codebooks/code_list.h"

#include "framework/data_file.h"
#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/layout_conversion.h"
#include "runtime/locks.h"
#include "runtime/read_only_mode.h"
#include "runtime/search_sort.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

std::string ChangeDateToday() { return SwapDate6(UnformatDate(WorkDate())); }

std::string FitText(const std::string& text, int width) {
    return (text + std::string(static_cast<std::size_t>(std::max(width, 0)), ' ')).substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

void ConvertListLayout(const std::string& dataFile, const std::string& oldDescription,
                       const std::string& newDescription) {
    std::string oldPol = ProgPath(oldDescription), newPol = ProgPath(newDescription);
    if (FileLength(oldPol) <= 0 || FileLength(newPol) <= 0) return;
    ConvertDataFile(DataPath(dataFile), "", oldPol, newPol);
}

TfCodeList::TfCodeList(std::string name, int listNumber) : TfSoub(std::move(name)), ListNumber(listNumber) {}

// ---- Opening ----

bool TfCodeList::IsOpen() const { return gCodeListState[static_cast<std::size_t>(ListNumber)] == 1; }

void TfCodeList::OpenList() {
    int& state = gCodeListState[static_cast<std::size_t>(ListNumber)];
    if (state == 1) return;
    state = 1;
    DeclareFields();
    tCodeListWindow w = WindowLayout();
    OpenRecordWindow(ListFile, w.Title, w.HelpLine, w.EditorCaption,
                     w.EditorHelpLine, w.ListBox[0], w.ListBox[1], w.ListBox[2], w.ListBox[3], w.ListColour, clBlack,
                     w.EditorBox[0], w.EditorBox[1], w.EditorBox[2], w.EditorBox[3], w.EditorPaper, clBlack, 99999,
                     ListRecordLength, FieldDescriptors.Count(), -1);
    TfSoub::PackRecord();
    if (DateOffset >= 0) StampDate(MainBuffer);
    BlankTemplate.assign(MainBuffer, MainBuffer + RecordLength);
    SortMode = 1;
}

void TfCodeList::CloseForGood() {
    int& state = gCodeListState[static_cast<std::size_t>(ListNumber)];
    if (state != 1) return;
    state = -1;
    CloseList();
    state = 0;
}

// ---- Keys and lookups ----

std::string TfCodeList::FieldText(const uint8_t* record, tCountedField field) const {
    return GetCountedString(record + field.Offset, static_cast<std::size_t>(field.Capacity));
}

std::string TfCodeList::KeyOf(const uint8_t* record) const { return FieldText(record, Key); }

// Byte order of the counted strings, a proper prefix first: the order FindKey searches in.
bool TfCodeList::KeyBefore(const uint8_t* a, const uint8_t* b) const { return KeyOf(a) < KeyOf(b); }

bool TfCodeList::NameBefore(const uint8_t* a, const uint8_t* b) const {
    return FieldText(a, NameField) < FieldText(b, NameField);
}

bool TfCodeList::KeyBlank(const uint8_t* record) const {
    std::string key = KeyOf(record);
    return std::all_of(key.begin(), key.end(), [](char c) { return c == ' '; });
}

std::string TfCodeList::RecordKey(int n) {
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return KeyOf(MainBuffer);
}

int TfCodeList::FindCode(const std::string& key) {
    FoundRecord = FindKey(key, 1, RecordCount, 0, [this](int n) { return RecordKey(n); });
    return FoundRecord;
}

std::string TfCodeList::NameOf(const std::string& key) {
    if (FindCode(key) < 1) return std::string(static_cast<std::size_t>(NameField.Capacity), ' ');
    return FieldText(MainBuffer, NameField);
}

std::string TfCodeList::SearchText(int n) { return UpperCz(StripAccents(RowText(n))); }

// ---- Writing ----

void TfCodeList::StampDate(uint8_t* record) const {
    if (DateOffset >= 0) PutCountedString(record + DateOffset, 6, ChangeDateToday());
}

void TfCodeList::WriteRecord(int n) {
    if (!KeepingDates && (!StampsOnlyEditorSave || SavingEditor)) StampDate(MainBuffer);
    TfSoub::WriteRecord(n);
}

void TfCodeList::WriteShifted(int n) {
    if (ShiftsStampDate) WriteRecord(n);
    else StoreRecord(n);
}

int TfCodeList::MoveUp(int a) {
    if (a < 2 || a > RecordCount) return a;
    tWaitWindowShown wait("Zatřizuji větu"_cp);
    ReadRecord(a);
    std::vector<uint8_t> copy(MainBuffer, MainBuffer + RecordLength);
    int n = a;
    for (; n >= 2; --n) {
        ReadRecord(n - 1);
        if (!KeyBefore(copy.data(), MainBuffer)) break;
        WriteShifted(n);
    }
    if (n < a) {
        std::copy(copy.begin(), copy.end(), MainBuffer);
        WriteRecord(n);
    }
    CurrentRecord = n;
    return n;
}

int TfCodeList::MoveDown(int a) {
    if (a < 1 || a >= RecordCount) return a;
    tWaitWindowShown wait("Zatřizuji větu"_cp);
    ReadRecord(a);
    std::vector<uint8_t> copy(MainBuffer, MainBuffer + RecordLength);
    int n = a;
    for (;;) {
        ReadRecord(n + 1);
        if (!KeyBefore(MainBuffer, copy.data())) break;
        WriteShifted(n);
        if (++n == RecordCount) break;
    }
    if (a < n) {
        std::copy(copy.begin(), copy.end(), MainBuffer);
        WriteRecord(n);
    }
    CurrentRecord = n;
    return n;
}

void TfCodeList::RepositionEdited() {
    int c = CurrentRecord;
    if (c == 1) c = MoveDown(c);
    if (c == RecordCount) c = MoveUp(c);
    ReadRecord(c);
    std::vector<uint8_t> record(MainBuffer, MainBuffer + RecordLength);
    if (c < RecordCount) ReadRecord(c + 1);
    if (KeyBefore(record.data(), MainBuffer)) MoveUp(c);
    else MoveDown(c);
}

// Under the write lock of the save or the append: the record count is the file's, and no
// other workstation shifts records meanwhile, so two of them never interleave their shifts.
void TfCodeList::AfterLockedWrite() {
    tPendingMove move = std::exchange(PendingMove, tPendingMove::None);
    if (move == tPendingMove::None) return;
    ReopenDataFile();
    if (move == tPendingMove::Edit) RepositionEdited();
    else LandedRecord = MoveUp(RecordCount);
}

// ---- Changes from the window ----

bool TfCodeList::RefusedReadOnly() {
    if (ReadOnlyMayEnterData()) return false;
    ShowWarning("Nemáte práva na opravy dat"_cp);
    return true;
}

void TfCodeList::AppendKeepingDate() {
    KeepingDates = true;
    AppendRecord();
    KeepingDates = false;
}

tMenuItem& TfCodeList::AddMenuItem(const std::string& name, const std::string& caption, std::function<void()> action) {
    tMenuItem& item = PopupMenu1.Add(name, caption);
    item.OnClick = [action = std::move(action)](tMenuItem&) { action(); };
    return item;
}

bool TfCodeList::RefusedByOthers(const std::string& warning) {
    if (!Guarded || LockHolder(DataFilePath).empty()) return false;
    ShowWarning(warning);
    return true;
}

void TfCodeList::EditRecord() {
    if (RecordCount < 1 || RefusedReadOnly()) return;
    if (RefusedByOthers("Pozor, opravy se neprovedly, někdo právě pracuje s číselníkem"_cp)) return;
    DataChanged = false;
    PendingMove = tPendingMove::Edit;
    SavingEditor = true;
    TfSoub::EditRecord();
    SavingEditor = false;
    PendingMove = tPendingMove::None;
    GoToRecord(CurrentRecord, 0);
}

void TfCodeList::NewRecord(int key) {
    if (RefusedReadOnly()) return;
    if (RefusedByOthers("Pozor, záznam se nepřidal, někdo právě pracuje s číselníkem"_cp)) return;
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    LandedRecord = 0;
    PendingMove = tPendingMove::Append;
    SavingEditor = true;
    TfSoub::NewRecord(key);
    SavingEditor = false;
    PendingMove = tPendingMove::None;
    if (LandedRecord < 1) return;
    ReopenDataFile();
    GoToRecord(std::min(LandedRecord, RecordCount), 0);
    Redraw();
}

void TfCodeList::MarkDeleted() {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    PutCountedString(MainBuffer + Key.Offset, static_cast<std::size_t>(Key.Capacity),
                     std::string(static_cast<std::size_t>(Key.Capacity), ' '));
}

// The blank record goes to the front under the write lock, so a shift of another
// workstation cannot run through it.
void TfCodeList::DeleteRecord(int record) {
    if (RecordCount < 1 || RefusedReadOnly()) return;
    if (RefusedByOthers("Pozor, záznam se nezrušil, někdo právě pracuje s číselníkem"_cp)) return;
    int row = CurrentRecord;
    {
        tRecordWriteLock lock(DataFilePath);
        ReopenDataFile();
        if (row < 1 || row > RecordCount) return;
        DataChanged = false;
        TfSoub::DeleteRecord(record);
        if (DataChanged) MoveUp(row);
    }
    GoToRecord(std::min(DeleteGoesToNextRow ? row + 1 : row, RecordCount), 0);
    Redraw();
    DataChanged = true;
}

// ---- Sorting ----

bool TfCodeList::RunListSort(const std::function<void(const uint8_t* record, int n)>& output) {
    tSrtRecord sort;
    std::vector<uint8_t> record(static_cast<std::size_t>(RecordLength));
    sort.SortInput = [&] {
        for (int n = 1; n <= RecordCount; ++n) {
            std::size_t got = 0;
            int error = DataFile.ReadAt(record.data(), record.size(), static_cast<int64_t>(n - 1) * RecordLength, got);
            if (error == 0 && got != record.size()) error = kErrReadPastEnd;
            if (error) throw tIoError(error, DataFilePath);
            if (!KeyBlank(record.data())) sort.SortPut(record.data());
        }
    };
    sort.SortLess = [this](const void* a, const void* b) {
        auto* x = static_cast<const uint8_t*>(a);
        auto* y = static_cast<const uint8_t*>(b);
        return SortMode == 2 ? NameBefore(x, y) : KeyBefore(x, y);
    };
    sort.SortOutput = [&] {
        for (int n = 1; !sort.SortDone(); ++n) {
            sort.SortGet(record.data());
            output(record.data(), n);
        }
    };
    int status = 0;
    try {
        status = sort.RunSort(RecordLength);
    } catch (const tIoError& error) {
        status = error.Code;
    }
    if (status == 0) return true;
    Messages().ShowMessage("Třídění se nepodařilo ("_cp + std::to_string(status) + ")");
    return false;
}

void TfCodeList::ShowWriteError(int error) const {
    Messages().ShowMessage(UserPrefix() + "pise soubor: " + DataFileName + " err " + std::to_string(error));
}

// Rewrites the file where it lies, which every workstation that holds it open keeps seeing.
bool TfCodeList::SortFileInPlace() {
    std::unique_ptr<tWaitWindowShown> wait;
    if (!SortWaitText.empty()) wait = std::make_unique<tWaitWindowShown>(SortWaitText);
    int written = 0;
    bool sorted = RunListSort([&](const uint8_t* record, int n) {
        std::copy(record, record + RecordLength, MainBuffer);
        WriteShifted(n);
        written = n;
    });
    if (sorted) {
        if (int error = DataFile.Truncate(static_cast<int64_t>(written) * RecordLength)) ShowWriteError(error);
    }
    ReopenDataFile();
    if (sgRol.Showing()) Redraw();
    return sorted;
}

// Nobody else may hold the file: it is replaced by a new one, which another workstation's open
// handle would never see. The sorted records go to a file beside it that takes its place in
// one step, so a crash leaves the old list or the new one, whole.
void TfCodeList::SortOnLeave() {
    if (!LockHolder(DataFilePath).empty() || !LockExclusive(DataFilePath)) return;
    {
        std::unique_ptr<tWaitWindowShown> wait;
        if (!SortWaitText.empty()) wait = std::make_unique<tWaitWindowShown>(SortWaitText);
        SortMode = 1;
        tReplacementFile sorted;
        int error = sorted.Create(DataFilePath);
        bool done = error == 0 && RunListSort([&](const uint8_t* record, int n) {
            std::vector<uint8_t> copy(record, record + RecordLength);
            if (ShiftsStampDate) StampDate(copy.data());
            if (error == 0) error = sorted.Append(copy.data(), copy.size());
            SortProgress(n);
        });
        if (done && error == 0) error = sorted.Commit();
        if (error) ShowWriteError(error);
    }
    // The exclusive lock goes with the old handle; the list reads the new file under a shared one.
    CloseDataFile();
    OpenDataFile();
}

void TfCodeList::CloseList() {
    bool finalClose = gCodeListState[static_cast<std::size_t>(ListNumber)] == -1;
    if ((SortsAtEveryLeave || finalClose) && DataFile.IsOpen() && RecordCount > 0) {
        ReadRecord(1);
        if (KeyBlank(MainBuffer) || SortMode == 2) SortOnLeave();
    }
    if (finalClose) TfSoub::CloseList();
}

void TfCodeList::SortByColumn(int column) {
    if (!SortsByColumn) return TfSoub::SortByColumn(column);
    if (column == 1 || column == 2) {
        SortMode = column;
        SortFileInPlace();
    }
    Redraw();
}

// ---- Print ----

void TfCodeList::PrintPageHeader(int page) {
    std::string header;
    for (int i = 1; i <= FieldDescriptors.Count(); ++i) {
        const tFieldDescriptor& field = FieldDescriptors.Field(i);
        header += FitText(field.Caption, field.Width) + " ";
    }
    header = header.substr(0, 132);
    PrintLine(gFirmName + std::string(13, ' ') + PrintTitle + std::string(10, ' ') + "List:" + IntToStrW(page, 3) +
              " Datum: " + WorkDate());
    PrintLine("");
    PrintLine(header);
    PrintLine(std::string(header.size(), '='));
    PrintLine("");
}

void TfCodeList::PrintCodeList() {
    if (RecordCount < 1) return;
    OpenReport(ReportName, ReportWidth);
    int lines = FirstLineCounter, page = 0;
    for (int n = 1; n <= RecordCount; ++n) {
        if (lines > gPageLines) {
            ++page;
            if (page > 1 || gPrintNewPage) PrintLine("\f");
            PrintLine("");
            PrintLine("");
            PrintPageHeader(page);
            lines = 7;
        }
        PrintLine(PrintedLine(n));
        ++lines;
    }
    CloseReport();
    ShowReport(ReportName);
}
