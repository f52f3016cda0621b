/*
 * Shows and edits the contract limits in a window whose record buffers are the typed Record and
 * Shown. Opening declares the fields and keeps a blank template; new contracts start from it and
 * are checked for a duplicate number on leaving the field and again before the append. Deleting
 * only marks a record and sets DataChanged, and closing the list then tries to rewrite the file
 * sorted, without the marked ones. Checks and scans read through Record, so code that needs the
 * edited record afterwards must save it first.
 */
#include "codebooks/contract_limits.h"

#include "codebooks/code_list.h"
#include "framework/data_file.h"
#include "framework/field_declarations.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/protocol.h"
#include "runtime/run_leftovers.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kLimitPicture = "#### ### ###.##";

bool Deleted(const tContractLimit& record) {
    std::string contract = record.Contract.Get();
    return !contract.empty() && contract[0] == '#';
}

}  // namespace

TfZakMUV::TfZakMUV() : TfSoub("fZakMUV") { Caption = "Zakázky - limity na mzdy a materiál "_cp; }

std::string TfZakMUV::RowText(int n) {
    ReadDisplayRecord(n);
    std::string contract = Shown.Contract.Get();
    std::string material = FormatPic(kLimitPicture, Shown.MaterialLimit), wages = FormatPic(kLimitPicture, Shown.WageLimit);
    ColumnText = {contract, material, wages};
    return (contract + "  ").substr(0, 22) + material + "   " + wages;
}

std::string TfZakMUV::RecordKey(int n) {
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return Record.Contract.Get();
}

bool TfZakMUV::ContractExists(const std::string& contract) {
    std::string wanted = UpperCz(contract);
    // The scan reads into the buffer that also holds the record being edited, so its bytes are put
    // back afterwards; otherwise the last record read would replace the user's input.
    std::vector<uint8_t> kept(MainBuffer, MainBuffer + RecordLength);
    bool found = false;
    // Records are compared one by one up to the first match, the unsorted tail included. A deleted
    // "12345" is stored as "#2345", so its number can be used again.
    for (int n = 1; n <= RecordCount && !found; ++n) {
        ReadRecord(n);
        found = UpperCz(Record.Contract.Get()) == wanted;
    }
    std::copy(kept.begin(), kept.end(), MainBuffer);
    return found;
}

void TfZakMUV::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    // Only the contract field of a new record is checked; an existing record would find itself as
    // its own duplicate.
    if (field != 1 || EditingExisting) return;
    FieldWrong[1] = 0;
    text = UpperCz(text);
    if (!ContractExists(text)) return;
    Messages().ShowMessage("Tato zakázka již existuje"_cp);
    text = std::string(20, ' ');
    FieldWrong[1] = 1;
    GoToRecord(CurrentRecord, 0);
}

// Another workstation may have added the same contract since the editor's check.
bool TfZakMUV::AcceptAppend() {
    std::string contract = Record.Contract.Get();
    ReopenDataFile();
    bool twice = ContractExists(contract);
    if (twice) Messages().ShowMessage("Tato zakázka již existuje"_cp);
    return !twice;
}

void TfZakMUV::EditRecord() {
    ReopenDataFile();
    if (RecordCount < 1) return;
    FieldState[1] = 0;  // the contract number is the key: it stays
    TfSoub::EditRecord();
    FieldState[1] = 1;
}

void TfZakMUV::NewRecord(int key) {
    {
        // The lock covers the filling of the buffer and the whole base NewRecord; the end of the
        // block releases it before the redraw.
        tFileLock lock(DataPath("ZAKMUV"), "W");
        std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
        TfSoub::NewRecord(key);
    }
    Redraw();
}

void TfZakMUV::DeleteRecord(int) {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    if (!Messages().AskYesNo("Zrušit záznam?"_cp)) return;
    ReadRecord(CurrentRecord);
    std::string contract = Record.Contract.Get();
    // The mark replaces the first character, so the length stays the same and the record keeps its
    // place until a sort drops it.
    if (!contract.empty()) contract[0] = '#';
    Record.Contract.Set(contract);
    WriteRecord(CurrentRecord);
    Redraw();
    DataChanged = true;
}

// Only with the file to itself: the sorted contracts go to a file beside zakmuv.dta that takes
// its place in one step, so a crash leaves the old file or the new one, and no workstation
// appends into a file that is about to be replaced.
void TfZakMUV::SortOnLeave() {
    if (!LockHolder(DataFilePath).empty() || !LockExclusiveForRewrite(DataFilePath)) return;
    // Reopened under the lock, so that the count includes what others appended before it was
    // taken.
    ReopenDataFile();
    std::vector<tContractLimit> kept;
    for (int n = 1; n <= RecordCount; ++n) {
        tContractLimit record;
        std::size_t got = 0;
        // Record 3 is read at offset 2 * 87 = 174. A short read counts as an error and throws
        // before anything is written, so the old file stays as it was.
        int error = DataFile.ReadAt(&record, sizeof record, static_cast<int64_t>(n - 1) * sizeof record, got);
        if (error == 0 && got != sizeof record) error = kErrReadPastEnd;
        if (error) throw tIoError(error, DataFilePath);
        if (!Deleted(record)) kept.push_back(record);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const tContractLimit& a, const tContractLimit& b) {
        return a.Contract.Get() < b.Contract.Get();
    });
    int error = 0;
    if (!kept.empty()) {
        tReplacementFile sorted;
        error = sorted.Create(DataFilePath);
        for (std::size_t i = 0; error == 0 && i < kept.size(); ++i) {
            error = sorted.Append(&kept[i], sizeof kept[i]);
            SortProgress(static_cast<int>(i) + 1);
        }
        // Only a complete set of records takes the place of the old file; the first failed append
        // ends the loop and skips this step.
        if (error == 0) error = sorted.Commit();
    }
    if (error != 0) {
        Messages().ShowMessage("Chyba pri sortu");
        WriteProtocol("  !!! Chyba při třízení !!!"_cp);
    } else {
        // Reset only after success: after a failure the tail is still unsorted, and its counter
        // has to stay.
        ClearAppendCounter(AppendCounterKey(DataFileName));
        UnsortedCount = 0;
    }
    // The exclusive lock goes with the old handle; the window reads the new file shared.
    UnlockFile(DataFilePath);
    ReopenDataFile();
    LockFile(DataFilePath, "R");
    SortedCount = RecordCount;
}

bool TfZakMUV::InContractOrder() {
    std::string previous;
    for (int n = 1; n <= RecordCount; ++n) {
        // RecordKey also loads the record, so Deleted looks at the same one. Equal numbers count
        // as ordered; "B" after "C", or a deleted record, ends the scan with false.
        std::string contract = RecordKey(n);
        if (Deleted(Record) || contract < previous) return false;
        previous = std::move(contract);
    }
    return true;
}

// A file that a run cut off before its sort (the counter of its appends lost with it) or that
// another workstation's presence kept from being sorted is sorted at the next leave, changed
// or not, unless the user is banned from changing it.
void TfZakMUV::CloseList() {
    // The scan for order is needed only when nothing was changed here. The sort comes before the
    // base close because it works on the open file and leaves it open again.
    if (DataFile.IsOpen() && (DataChanged || (!UpdateBanned() && !InContractOrder()))) SortOnLeave();
    TfSoub::CloseList();
}

TfZakMUV& fZakMUV() { return TheForm<TfZakMUV>(); }

void TfZakMUV::OpenContractLimits(const std::string& fileName) {
    if (FileLength(DataPath(fileName)) > 0) ConvertListLayout(fileName, "\\mz\\zakmuvp.pol", "\\mz\\zakmuv.pol");
    TfZakMUV& f = *this;
    f.MainBuffer = reinterpret_cast<uint8_t*>(&f.Record);
    f.DisplayBuffer = reinterpret_cast<uint8_t*>(&f.Shown);
    f.FieldDescriptors.Allocate(7);
    auto define = [&f](int i, const std::string& caption, int line, const char* type, int width) {
        DefineField(f.FieldDescriptors.Field(i), caption, 2, line, type, std::string(static_cast<std::size_t>(width), ' '),
                    0, 0, "");
    };
    define(1, "Číslo zakázky         "_cp, 1, "Y", 20);
    define(2, "rezt1        ", 5, "X", 20);
    define(3, "rezt2        ", 5, "X", 20);
    define(4, "Materiál - limit v Kč "_cp, 2, "##########.##R", 13);
    define(5, "Mzdy     - limit v Kč "_cp, 3, "##########.##R", 13);
    define(6, "rez1                  ", 5, "##########.##R", 13);
    define(7, "rez2                  ", 5, "##########.##R", 13);
    f.PresetHeads = true;
    f.ColumnCount = 3;
    f.ColumnHeads = {"Zakázka             "_cp, "Materiál-limit v Kč  "_cp, "Mzdy-limit v Kč  "_cp};
    f.CounterSetup = kCounterSetup;
    std::string title = " Zakázka             Materiál-limit v Kč  Mzdy-limit v Kč  "_cp;
    f.OpenRecordWindow(fileName, title, " Enter=Výběr  F4=přidej  Mezera=oprav  F8=zruš  Esc=konec"_cp, " Zakázka "_cp,
                       " F2=zápis na disk  Esc=ven "_cp, 5, 2, 82, 24, 0xFDFDD0, clBlack, 10, 6, 69, 11, 0xFDFDD0, clBlack,
                       99999, sizeof(tContractLimit), 7, -1);
    for (int hidden : {2, 3, 6, 7}) f.FieldState[static_cast<std::size_t>(hidden)] = -1;
    // The initial field values are packed into the record once, and this image is the template for
    // each new contract.
    f.PackRecord();
    f.BlankTemplate.assign(f.MainBuffer, f.MainBuffer + sizeof(tContractLimit));
}

void OpenContractLimits(const std::string& fileName) { fZakMUV().OpenContractLimits(fileName); }
