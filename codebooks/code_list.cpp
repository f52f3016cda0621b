#include "codebooks/code_list.h"

#include "framework/data_file.h"
#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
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
#include "runtime/run_leftovers.h"
#include "runtime/search_sort.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <unistd.h>

namespace {

// The record of a stretch: the mark, the offset and the size to cut to (-1: none), each 8
// bytes little-endian, then the stretch.
constexpr const char* kStretchMark = "SHF1";
constexpr std::size_t kStretchHead = 20;

// A stretch rewrites whole records where they lie: it starts inside the list and ends at most
// one record past its end (an append whose write a power cut took back while the record of its
// move was already synced); a sort's stretch starts at the front and the list is cut to its end.
bool StretchFits(int64_t offset, int64_t length, int64_t newSize, int64_t recordLength, int64_t listSize) {
    if (recordLength <= 0 || offset < 0 || length <= 0 || offset % recordLength != 0 || length % recordLength != 0)
        return false;
    if (offset >= listSize || length > listSize + recordLength - offset) return false;
    return newSize == -1 || (offset == 0 && newSize == length);
}

}  // namespace

std::string ChangeDateToday() { return SwapDate6(UnformatDate(WorkDate())); }

std::string FitText(const std::string& text, int width) {
    return (text + std::string(static_cast<std::size_t>(std::max(width, 0)), ' ')).substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

void RemoveCodebookRewriteLeftovers() {
    for (const char* file : {"CI10.DTA", "CI15.DTA", "CI30.DTA", "CI36.DTA", "obce.dta", "zakmuv.dta", "org.dta"})
        RemoveLeftoversOfFreeFiles(file);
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
    if (DataFile.IsOpen()) {
        // A stretch that a crash cut off, the temporary of a record killed in its making, and
        // those of a sort killed before its rename: the shared lock of the open keeps out every
        // sort that replaces the file.
        tRecordWriteLock lock(DataFilePath);
        RemoveReplacementLeftovers(StretchRecordPath());
        RemoveReplacementLeftovers(DataFilePath);
        WriteLockTaken();
    }
    if (DataFile.IsOpen() && !InKeyOrder(RecordsOrNothing())) SortWhileAlone();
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

// The halving search trusts the key order; a file left in another order (a sort by name that a
// crash, or another workstation holding the file at the leave, kept from being sorted back)
// would hide codes it holds, so a miss is confirmed over the whole file.
int TfCodeList::FindCode(const std::string& key) {
    FoundRecord = FindKey(key, 1, RecordCount, 0, [this](int n) { return RecordKey(n); });
    if (FoundRecord < 1) {
        if (int scanned = ScanForKey(key); scanned >= 1) FoundRecord = scanned;
    }
    return FoundRecord;
}

// One read of the file, so that a miss costs no more than a record's read on a shared folder.
int TfCodeList::ScanForKey(const std::string& key) {
    std::string records = RecordsOrNothing();
    int count = std::min(RecordCount, static_cast<int>(records.size() / static_cast<std::size_t>(RecordLength)));
    for (int n = 1; n <= count; ++n) {
        if (KeyOf(RecordAt(records, n)) != key) continue;
        ReadRecord(n);
        return n;
    }
    return 0;
}

bool TfCodeList::InKeyOrder(const std::string& records) const {
    int count = static_cast<int>(records.size() / static_cast<std::size_t>(RecordLength));
    for (int n = 2; n <= count; ++n)
        if (KeyBefore(RecordAt(records, n), RecordAt(records, n - 1))) return false;
    return true;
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

bool TfCodeList::StampsNow() const { return !KeepingDates && (!StampsOnlyEditorSave || SavingEditor); }

void TfCodeList::WriteRecord(int n) {
    if (StampsNow()) StampDate(MainBuffer);
    if (PendingMove == tPendingMove::None) return TfSoub::WriteRecord(n);
    PlaceRecord(n);
}

// ---- Stretches written as one step ----

std::string TfCodeList::StretchRecordPath() const {
    std::size_t cut = DataFilePath.find_last_of("\\:");
    std::size_t name = cut == std::string::npos ? 0 : cut + 1;
    return DataFilePath.substr(0, name) + "~" + DataFilePath.substr(name) + ".shf";
}

int64_t TfCodeList::Offset(int n) const { return static_cast<int64_t>(n - 1) * RecordLength; }

const uint8_t* TfCodeList::RecordAt(const std::string& records, int n) const {
    return reinterpret_cast<const uint8_t*>(records.data()) + Offset(n);
}

std::string TfCodeList::FileRecordsBytes() {
    int64_t size = DataFile.Size();
    std::string bytes(static_cast<std::size_t>(std::max<int64_t>(size, 0) / RecordLength * RecordLength), '\0');
    std::size_t got = 0;
    int error = DataFile.ReadAt(bytes.data(), bytes.size(), 0, got);
    if (error == 0 && got != bytes.size()) error = kErrReadPastEnd;
    if (error) throw tIoError(error, DataFilePath);
    return bytes;
}

std::string TfCodeList::RecordsOrNothing() {
    try {
        return FileRecordsBytes();
    } catch (const tIoError& error) {
        ShowRedrawError(error);  // the message of a record read that failed
        return {};
    }
}

bool TfCodeList::WriteStretch(int64_t offset, const std::string& bytes, int64_t newSize) {
    std::string record(kStretchHead, '\0');
    std::memcpy(record.data(), kStretchMark, 4);
    PutLe<int64_t>(record.data() + 4, offset);
    PutLe<int64_t>(record.data() + 12, newSize);
    if (int error = WriteFileAtomically(StretchRecordPath(), record + bytes)) {
        ShowWriteError(error);
        return false;
    }
    StretchProgress(tStretchStep::Recorded);
    return PutStretch(offset, bytes, newSize);
}

// The stretch into the list, synced before its record goes; a failure leaves the record for
// the next one to take the write lock.
bool TfCodeList::PutStretch(int64_t offset, const std::string& bytes, int64_t newSize) {
    int error = DataFile.WriteAt(bytes.data(), bytes.size(), offset);
    if (error == 0 && newSize >= 0) error = DataFile.Truncate(newSize);
    if (error == 0) error = DataFile.Sync();
    if (error) {
        ShowWriteError(error);
        return false;
    }
    StretchProgress(tStretchStep::Written);
    std::string record = MapHostPath(StretchRecordPath());
    RemoveHostName(record);
    SyncHostFolder(HostFolderOf(record));
    return true;
}

bool TfCodeList::FinishCutStretch() {
    std::string record;
    if (ReadWholeFile(StretchRecordPath(), record) != 0) return false;
    // Put in place by one rename, a record is whole or there is none: one that is not a stretch
    // of this list (damaged on the disk, or a foreign file of the name) would cut the list or
    // write anywhere in it. It stays for whoever looks into it, and is named once.
    int64_t offset = record.size() < kStretchHead ? -1 : GetLe<int64_t>(record.data() + 4);
    int64_t newSize = record.size() < kStretchHead ? -1 : GetLe<int64_t>(record.data() + 12);
    if (record.compare(0, 4, kStretchMark) != 0 ||
        !StretchFits(offset, static_cast<int64_t>(record.size()) - static_cast<int64_t>(kStretchHead), newSize,
                     RecordLength, DataFile.Size())) {
        if (RefusedStretch != record)
            Messages().ShowMessage("Soubor "_cp + StretchRecordPath() + " nepatří k souboru "_cp + DataFileName +
                                   ", nepoužit"_cp);
        RefusedStretch = record;
        return false;
    }
    PutStretch(offset, record.substr(kStretchHead), newSize);
    return true;
}

void TfCodeList::WriteLockTaken() {
    if (FinishCutStretch()) ReopenDataFile();
}

// In memory: record a moved up past every record whose key is greater (after the equal ones,
// which keep their places), the records passed shifted down by one; its new position.
int TfCodeList::PlaceUp(std::string& records, int a) const {
    int n = a;
    while (n >= 2 && KeyBefore(RecordAt(records, a), RecordAt(records, n - 1))) --n;
    std::rotate(records.begin() + Offset(n), records.begin() + Offset(a), records.begin() + Offset(a + 1));
    return n;
}

// Down past every record whose key is smaller, before the equal ones.
int TfCodeList::PlaceDown(std::string& records, int a) const {
    int count = static_cast<int>(records.size() / static_cast<std::size_t>(RecordLength));
    int n = a;
    while (n < count && KeyBefore(RecordAt(records, n + 1), RecordAt(records, a))) ++n;
    std::rotate(records.begin() + Offset(a), records.begin() + Offset(a + 1), records.begin() + Offset(n + 1));
    return n;
}

// An edited record: first or last moved in first, then up or down by its next neighbour.
int TfCodeList::PlaceEdited(std::string& records, int c) const {
    int count = static_cast<int>(records.size() / static_cast<std::size_t>(RecordLength));
    if (c == 1) c = PlaceDown(records, c);
    if (c == count) c = PlaceUp(records, c);
    const uint8_t* next = RecordAt(records, c < count ? c + 1 : c);
    return KeyBefore(RecordAt(records, c), next) ? PlaceUp(records, c) : PlaceDown(records, c);
}

// Under the write lock of the save, the append or the deletion, in place of the record's own
// write: the record in MainBuffer as record n (one past the last for an append), moved to its
// place, written with the records it passed as one stretch.
void TfCodeList::PlaceRecord(int n) {
    std::size_t length = static_cast<std::size_t>(RecordLength);
    std::string records = FileRecordsBytes();
    std::string record(reinterpret_cast<const char*>(MainBuffer), length);
    if (static_cast<std::size_t>(n) * length > records.size()) records += record;
    else records.replace(static_cast<std::size_t>(Offset(n)), length, record);
    int placed = PendingMove == tPendingMove::Edit ? PlaceEdited(records, n) : PlaceUp(records, n);
    int first = std::min(n, placed), last = std::max(n, placed);
    if (ShiftsStampDate && StampsNow())
        for (int k = first; k <= last; ++k)
            if (k != placed) StampDate(reinterpret_cast<uint8_t*>(records.data()) + Offset(k));
    if (WriteStretch(Offset(first), records.substr(static_cast<std::size_t>(Offset(first)), static_cast<std::size_t>(last - first + 1) * length)))
        LandedRecord = placed;
}

// After the stretch of PlaceRecord, still under the write lock.
void TfCodeList::AfterLockedWrite() {
    if (PendingMove == tPendingMove::None) return;
    ReopenDataFile();
    if (LandedRecord >= 1) CurrentRecord = LandedRecord;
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
    LandedRecord = 0;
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
        FinishCutStretch();
        ReopenDataFile();
        if (row < 1 || row > RecordCount) return;
        DataChanged = false;
        PendingMove = tPendingMove::Delete;
        TfSoub::DeleteRecord(record);
        PendingMove = tPendingMove::None;
    }
    GoToRecord(std::min(DeleteGoesToNextRow ? row + 1 : row, RecordCount), 0);
    Redraw();
    DataChanged = true;
}

// ---- Sorting ----

// Each sort record is the list's record followed by its number in the file, which decides
// between equal keys: they keep the order they had.
bool TfCodeList::RunListSort(const std::function<void(const uint8_t* record, int n)>& output) {
    tSrtRecord sort;
    const std::size_t length = static_cast<std::size_t>(RecordLength);
    std::vector<uint8_t> record(length + 4);
    sort.SortInput = [&] {
        for (int n = 1; n <= RecordCount; ++n) {
            std::size_t got = 0;
            int error = DataFile.ReadAt(record.data(), length, static_cast<int64_t>(n - 1) * RecordLength, got);
            if (error == 0 && got != length) error = kErrReadPastEnd;
            if (error) throw tIoError(error, DataFilePath);
            PutLe<uint32_t>(record.data() + length, static_cast<uint32_t>(n));
            if (!KeyBlank(record.data())) sort.SortPut(record.data());
        }
    };
    sort.SortLess = [this, length](const void* a, const void* b) {
        auto* x = static_cast<const uint8_t*>(a);
        auto* y = static_cast<const uint8_t*>(b);
        bool less = SortMode == 2 ? NameBefore(x, y) : KeyBefore(x, y);
        bool greater = SortMode == 2 ? NameBefore(y, x) : KeyBefore(y, x);
        return less || (!greater && GetLe<uint32_t>(x + length) < GetLe<uint32_t>(y + length));
    };
    sort.SortOutput = [&] {
        for (int n = 1; !sort.SortDone(); ++n) {
            sort.SortGet(record.data());
            output(record.data(), n);
        }
    };
    int status = 0;
    try {
        status = sort.RunSort(RecordLength + 4);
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

// Rewrites the file where it lies, which every workstation that holds it open keeps seeing, as
// one stretch under the write lock.
bool TfCodeList::SortFileInPlace() {
    std::unique_ptr<tWaitWindowShown> wait;
    if (!SortWaitText.empty()) wait = std::make_unique<tWaitWindowShown>(SortWaitText);
    bool sorted = false;
    {
        tRecordWriteLock lock(DataFilePath);
        WriteLockTaken();
        std::string bytes;
        bool stamps = ShiftsStampDate && StampsNow();
        sorted = RunListSort([&](const uint8_t* record, int) {
            std::size_t at = bytes.size();
            bytes.append(reinterpret_cast<const char*>(record), static_cast<std::size_t>(RecordLength));
            if (stamps) StampDate(reinterpret_cast<uint8_t*>(bytes.data() + at));
        });
        if (sorted) sorted = WriteStretch(0, bytes, static_cast<int64_t>(bytes.size()));
    }
    ReopenDataFile();
    if (sgRol.Showing()) Redraw();
    return sorted;
}

// Nobody else may hold the file: it is replaced by a new one, which another workstation's open
// handle would never see. The sorted records go to a file beside it that takes its place in
// one step, so a crash leaves the old list or the new one, whole.
void TfCodeList::SortWhileAlone() {
    if (!LockHolder(DataFilePath).empty() || !LockExclusiveForRewrite(DataFilePath)) return;
    FinishCutStretch();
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

bool TfCodeList::WantsSort() {
    if (!DataFile.IsOpen() || RecordCount < 1) return false;
    ReadRecord(1);
    return KeyBlank(MainBuffer) || SortMode == 2 || !InKeyOrder(RecordsOrNothing());
}

void TfCodeList::CloseList() {
    bool finalClose = gCodeListState[static_cast<std::size_t>(ListNumber)] == -1;
    if ((SortsAtEveryLeave || finalClose) && WantsSort()) SortWhileAlone();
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
