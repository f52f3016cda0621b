/*
 * Keeps reservations in a file of fixed 108-byte slots and answers how much of an item is reserved
 * from sums held in memory. OpenReservations has to run first: it points the window's buffers at
 * Record and Shown and builds the blank record that adding and clearing copy from. Both of those
 * take the write lock and reopen the file before they look at it. Neither calls ReadReservedSums,
 * so a caller that needs the new quantities has to read the sums again.
 */
#include "stock/reservations.h"

#include "codebooks/code_list.h"
#include "framework/data_file.h"
#include "framework/field_declarations.h"
#include "framework/help_calls.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"

#include <algorithm>
#include <cstring>

namespace {
const tColor kReservationsListColour = Rgb(255, 255, 224);
const tColor kReservationsEditorPaper = Rgb(255, 255, 208);

// Warehouse and item number as stored, each padded with blanks: 14 characters.
void PutSumKey(std::string& key, const char* warehouse, std::size_t warehouseLength, const char* itemNo,
               std::size_t itemLength) {
    // Fixed places keep different items apart: warehouse "12" with item "345" gives "12   345
    // ", which "123" with "45" cannot equal. Text longer than 5 or 9 characters is cut.
    key.assign(14, ' ');
    key.replace(0, std::min<std::size_t>(warehouseLength, 5), warehouse, std::min<std::size_t>(warehouseLength, 5));
    key.replace(5, std::min<std::size_t>(itemLength, 9), itemNo, std::min<std::size_t>(itemLength, 9));
}

// Every record of the open file in one read; false when it could not be read.
bool ReadAllReservations(const tHostFile& file, std::vector<tReservation>& records) {
    // The division drops an incomplete record at the end: 250 bytes count as 2 records. An open
    // file without a whole record is a success with no records; a file that is not open is a
    // failure.
    int64_t size = file.IsOpen() ? file.Size() : 0;
    records.assign(size > 0 ? static_cast<std::size_t>(size) / sizeof(tReservation) : 0, tReservation{});
    std::size_t got = 0;
    if (records.empty()) return file.IsOpen();
    if (file.ReadAt(records.data(), records.size() * sizeof(tReservation), 0, got) != 0) return false;
    // The read may bring less than the size promised, so only the records that arrived whole are
    // kept.
    records.resize(got / sizeof(tReservation));
    return true;
}

// Before the working date, or not dated at all.
bool Expired(const tReservation& record, int today) {
    // Blanks are tested first, so they are not converted as a date. The comparison is strict: a
    // reservation dated today still holds and expires tomorrow.
    std::string until = Padded(record.Until);
    return until == "      " || DateToDays(SwapDate6(until)) < today;
}
}  // namespace

bool IsFreeReservation(const tReservation& record) {
    // Both fields have to match; "00000" with a real item number is a taken slot.
    return record.Warehouse.Get() == "00000" && record.ItemNo.Get() == "000000000";
}

TfRezervace::TfRezervace(std::string name) : TfSoub(std::move(name)) { Caption = "Rezervace materiálu"_cp; }

void TfRezervace::OpenReservations(const std::string& fileName) {
    // The window works on raw bytes through these pointers, so the layout of tReservation is the
    // layout of the file record.
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(7);
    auto define = [this](int i, const std::string& caption, int column, int row, const char* type,
                         const std::string& initial) {
        DefineField(FieldDescriptors.Field(i), caption, column, row, type, initial, 0, 0, "");
    };
    // The initial values become the blank record packed below. The zeros in the first two fields
    // are what make that record a free slot for IsFreeReservation; other initial values here would
    // leave cleared slots looking taken.
    define(1, "Sklad         ", 2, 1, "P", "00000");
    define(2, "Skl.pol.      ", 2, 2, "P", "000000000");
    define(3, "Název         "_cp, 2, 3, " ", Spaces(20));
    define(4, "Rezerv. množ. "_cp, 2, 4, "########.###-R", Spaces(13));
    define(5, "Do dne        ", 2, 5, "D", Spaces(8));
    define(6, "Čas "_cp, 29, 5, "T", Spaces(8));
    define(7, "Pro koho      ", 2, 6, " ", Spaces(50));
    PresetHeads = true;
    ColumnCount = 7;
    ColumnHeads.clear();
    // The widths come from the fields, so this has to follow the definitions above.
    for (int i = 1; i <= 7; ++i) {
        const tFieldDescriptor& field = FieldDescriptors.Field(i);
        ColumnHeads.push_back(FitText(field.Caption, field.Width));
    }
    OpenRecordWindow(fileName, "Rezervace",
                     " F3-najdi F4-přidej Mezera-oprav  F8-Zruš rezervaci ^F8-Zruš všechny prošlé rezervace  Esc-Konec "_cp,
                     " Rezervace ", " F2-zápis   Esc-nic "_cp, 1, 1, 110, 25, kReservationsListColour, clBlack, 10, 5, 90, 14,
                     kReservationsEditorPaper, clBlack, 99999, sizeof(tReservation), 7, -1);
    Caption = "Rezervované položky "_cp;
    // The template is taken while the buffer holds just the initial values, before GoToRecord
    // moves to a record of the file.
    PackRecord();
    BlankTemplate.assign(MainBuffer, MainBuffer + sizeof(tReservation));
    GoToRecord(RecordCount, 2);
    ReadReservedSums();
}

void TfRezervace::ReadReservedSums() {
    Sums.clear();
    std::vector<tReservation> records;
    // After a failed read the sums stay empty, so every item then answers 0 reserved.
    if (!ReadAllReservations(DataFile, records)) return;
    std::string key;
    for (const tReservation& record : records) {
        PutSumKey(key, record.Warehouse.Data, record.Warehouse.Len, record.ItemNo.Data, record.ItemNo.Len);
        // A key met for the first time starts at 0, and further reservations of the item add to
        // it: 2.5 and 4 give 6.5.
        Sums[key] += record.Quantity;
    }
}

double TfRezervace::ReservedQuantity(const std::string& warehouse, const std::string& itemNo) const {
    std::string key;
    // The same key builder as for the sums, so arguments without their trailing blanks still find
    // the item.
    PutSumKey(key, warehouse.data(), warehouse.size(), itemNo.data(), itemNo.size());
    auto found = Sums.find(key);
    return found == Sums.end() ? 0 : found->second;
}

// Two workstations adding at once would take the same free slot: the file is read again and
// the slot found and written under the write lock.
int TfRezervace::AddReservation(const std::string& warehouse, const std::string& itemNo, const std::string& date,
                                const std::string& time, double quantity, const std::string& forWhom,
                                const std::string& name) {
    int position = 0;
    {
        tRecordWriteLock lock(DataFilePath);
        ReopenDataFile();
        std::vector<tReservation> records;
        // A file that cannot be read gets nothing: a slot taken blind could be another's.
        if (!ReadAllReservations(DataFile, records)) {
            Messages().ShowMessage("Chyba při čtení "_cp + DataFileName);
            return 0;
        }
        auto free = std::find_if(records.begin(), records.end(), IsFreeReservation);
        // Without a free slot the search stops at the end, which gives the place after the last
        // record: 4 for three taken records, but 2 when the second of them is free.
        position = static_cast<int>(free - records.begin()) + 1;
        // The whole slot is blanked first, so nothing of the record last held in the buffer is
        // stored with the new one.
        std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
        Record.Warehouse.Set(warehouse);
        Record.ItemNo.Set(itemNo);
        Record.Name.Set(name);
        Record.Quantity = quantity;
        Record.Until.Set(date);
        Record.Time.Set(time);
        Record.ForWhom.Set(forWhom);
        // Grows only when the record is appended; a reused slot leaves the count as it was.
        RecordCount = std::max(RecordCount, position);
        StoreRecord(position);
        DataChanged = true;
    }
    ReopenDataFile();
    // A list that was not full may show one more row, up to what fits: with room for 10 and 4
    // records, 4 rows.
    if (RowsShown < RowsFit) RowsShown = std::min(RowsFit, RecordCount);
    return position;
}

void TfRezervace::ShowForItem(const std::string& warehouse, const std::string& itemNo, const std::string& name) {
    // Kept for NewRecord, which takes the item of a new reservation from these three fields.
    ItemWarehouse = warehouse;
    ItemNo = itemNo;
    ItemName = name;
    ReopenDataFile();
    GoToRecord(1, 1);
    ShowModal();
}

std::string TfRezervace::RowText(int n) {
    TfSoub::RowText(n);
    tReservation shown;
    std::memcpy(&shown, DisplayBuffer, sizeof shown);
    if (IsFreeReservation(shown)) {
        // The zeros of a free slot would read as an item, so the warehouse, item number, date and
        // time are blanked. Each text keeps its length, and the columns after it stay in line.
        for (int column : {0, 1, 4, 5}) {
            std::string& text = ColumnText[static_cast<std::size_t>(column)];
            text.assign(text.size(), ' ');
        }
    }
    std::string text;
    for (int i = 0; i < 7; ++i) text += ColumnText[static_cast<std::size_t>(i)] + " ";
    return text;
}

void TfRezervace::ShowFormHelp(int) { ShowHelpTopic("\\sk\\sk", "11."); }

void TfRezervace::NewRecord(int) {
    if (!DataFile.IsOpen()) return;
    // The reservation is written at once with quantity 0 and no date, so its slot is already taken
    // when the list moves to it.
    int position = AddReservation(ItemWarehouse, ItemNo, Spaces(6), Spaces(6), 0, Spaces(50), ItemName);
    if (position < 1) return;
    if (sgRol.Showing()) LayoutList();
    GoToRecord(position, 2);
}

// Changes the buffer only; the slot in the file is freed when the caller writes the record, as
// ClearExpired does.
void TfRezervace::MarkDeleted() { std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer); }

std::string TfRezervace::RecordKey(int n) {
    // For a position outside the file nothing is read, and the key is that of the record already
    // in the buffer.
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return Record.Warehouse.Get() + Record.ItemNo.Get();
}

void TfRezervace::KeyCtrlF8(int) {
    if (RecordCount < 1) return;
    if (!AskYesNo(40, 20, "Skutečně zrušit rezervace starší než "_cp + WorkDate())) return;
    ClearExpired();
    Redraw();
}

// Each record is read again under the write lock before it is cleared: a reservation that
// another workstation has just extended is kept.
void TfRezervace::ClearExpired() {
    // Worked out once, so every record is measured against the same day.
    int today = DateToDays(UnformatDate(WorkDate()));
    tRecordWriteLock lock(DataFilePath);
    ReopenDataFile();
    for (int n = 1; n <= RecordCount; ++n) {
        ReadRecord(n);
        if (!Expired(Record, today)) continue;
        MarkDeleted();
        WriteRecord(n);
        DataChanged = true;
    }
}

TfRezervace& fRezervace() {
    static TfRezervace form("fRezervace");
    return form;
}

TfRezervace& fRezervace_2() {
    static TfRezervace form("fRezervace_2");
    return form;
}
