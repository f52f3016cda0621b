/*
 * Keeps the register of customers' EAN codes in a record window and prints a check listing that
 * marks an EAN repeated for one customer. The window reads and writes its records through Record,
 * which OpenEanRegister connects before the file is opened. SortMode decides where SortEan writes:
 * mode 1 rewrites the register's own file, mode 2 fills the file of the second form, fEanWork,
 * which has to be open by then. A deleted record is only blanked and leaves the file at the next
 * mode 1 sort, started from the menu or by CloseList.
 */
#include "stock/ean_register.h"

#include "framework/field_declarations.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stock/record_sort.h"
#include "stock/register_listing.h"

#include <algorithm>
#include <cstring>

namespace {
const tColor kLightGrey = Rgb(224, 224, 224);

// Copies a whole record, so the pointer must have 130 readable bytes behind it; the result no
// longer depends on the caller's buffer.
tEanCode EanFromBytes(const uint8_t* bytes) {
    tEanCode record;
    std::memcpy(&record, bytes, sizeof record);
    return record;
}

// The field's text padded with blanks to its capacity, appended.
template <std::size_t N>
void AppendPadded(std::string& text, const CStr<N>& field) {
    // The stored length is capped at the capacity: a length byte of 200 in a nine-character field
    // still gives nine characters, and N - length below cannot wrap around.
    std::size_t length = std::min<std::size_t>(field.Len, N);
    text.append(field.Data, length);
    text.append(N - length, ' ');
}

// The fields' texts one after the other, each padded to its capacity and followed by the
// separator unless that is '\0'.
template <std::size_t... N>
std::string PaddedFields(char separator, const CStr<N>&... fields) {
    std::string text;
    text.reserve(132);
    ((AppendPadded(text, fields), separator ? void(text += separator) : void()), ...);
    return text;
}

// Padding gives each field a fixed column, so comparing two keys as text compares them field by
// field. Mode 2 puts the EAN first and the customer next, which brings repeated pairs together for
// PrintEanCheck.
std::string SortKey(const tEanCode& record, int mode) {
    if (mode == 2) return UpperCz(PaddedFields('\0', record.Ean, record.Ico, record.ItemNo));
    return UpperCz(PaddedFields('\0', record.ItemNo, record.Warehouse, record.Ico, record.Ean));
}

std::string Title() { return "Eany SKL. položek"_cp; }
// Both texts have 20 characters, 4 + 16 and 5 + 15, the capacity of MaterialCode, because k1Click
// compares against the padded field.
const std::string kDorn = "DORN" + Spaces(16);
const std::string kKosta = "KOSTA" + Spaces(15);
}  // namespace

TfEan::TfEan(std::string name) : TfSoub(std::move(name)) {
    Caption = Title();
    A1.Caption = "Kontrolní opis"_cp;
    A1.OnClick = [this](tMenuItem&) { PrintEanCheck(); };
    b1.Caption = "Setřiď"_cp;
    b1.OnClick = [this](tMenuItem&) { J1Click(); };
    c1.Caption = "Oprav ICO DORN";
    c1.OnClick = [this](tMenuItem&) { k1Click(); };
}

void TfEan::OpenEanRegister(const std::string& fileName) {
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(13);
    struct tField {
        const char* Caption;
        const char* Type;
        std::size_t Width;
    };
    // A row's position becomes its field number, and the rows stand in the member order of
    // tEanCode; a new member needs its row at the same place and the counts of 13 raised.
    const tField fields[13] = {{"položka        "_utf8, "Y", 9},          {"sklad          ", "P", 5},
                               {"EAN            ", "X", 15},         {"mat.kód pol.   "_utf8, "X", 20},
                               {"název pol.     "_utf8, " ", 20},         {"IČO odběratele "_utf8, "X", 15},
                               {"hmotnost jedn. ", "#####.###R", 9}, {"výška          "_utf8, "######.###R", 10},
                               {"šířka          "_utf8, "######.###R", 10}, {"délka          "_utf8, "######.###R", 10},
                               {"trvanlivost    ", "####R", 4},       {"mn.za kat.cenu ", "######.###R", 10},
                               {"typ            ", " ", 3}};
    for (int i = 1; i <= 13; ++i) {
        const tField& field = fields[i - 1];
        // Type P starts as zeros, so a warehouse begins as "00000"; the other fields start blank.
        std::string initial = std::string(field.Type) == "P" ? std::string(field.Width, '0') : Spaces(static_cast<int>(field.Width));
        DefineField(FieldDescriptors.Field(i), Utf8ToCp1250(field.Caption), 2, i, field.Type, initial, 0, 0, "");
    }
    UseNumberedRows(*this);
    OpenRecordWindow(fileName, " Eany ", " F1-Help F4-Nová F10-Opis "_cp, " Eany ", " F2=zápis  Esc=nic "_cp, 20, 1, 80, 25,
                     kLightGrey, clBlack, 45, 10, 90, 15, kLightGrey, clBlack, 99999, sizeof(tEanCode), 13, -1);
    PackRecord();
    // NewRecord and MarkDeleted copy this template back over the buffer, so it must be taken
    // before a user's record gets there.
    BlankTemplate.assign(MainBuffer, MainBuffer + sizeof(tEanCode));
    Changed = false;
    A1.Visible = b1.Visible = c1.Visible = true;
}

std::string TfEan::RowText(int n) { return NumberedRowText(*this, TfSoub::RowText(n), n); }

void TfEan::NewRecord(int key) {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    TfSoub::NewRecord(key);
    Changed = true;
}

// The blank item number left here is what the Keep test of SortEan drops.
void TfEan::MarkDeleted() { std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer); }

// A number outside 1 to RecordCount reads nothing and gives the item number already in Record; a
// valid one replaces the contents of Record.
std::string TfEan::RecordKey(int n) {
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return Record.ItemNo.Get();
}

bool TfEan::SortEan() {
    int mode = SortMode;
    tRecordSort sort;
    sort.Key = [mode](const uint8_t* record) { return SortKey(EanFromBytes(record), mode); };
    // Only records with an item number: a blank one orders below nine blanks.
    sort.Keep = [](const uint8_t* record) { return Padded(EanFromBytes(record).ItemNo) > Spaces(9); };
    // The target is the path of the work form, which then reopens its file to see the sorted
    // records instead of its former state.
    if (mode == 2) {
        TfEan& work = fEanWork();
        int result = SortRecordsInto(*this, sort, work.DataFilePath);
        work.ReopenDataFile();
        return result == 0;
    }
    return SortWindowFile(*this, sort) != tRecordSortResult::Refused;
}

void TfEan::J1Click() {
    SortMode = 1;
    if (RecordCount > 1 && !SortEan()) Messages().ShowMessage("Se souborem se pracuje");
    Redraw();
}

void TfEan::CloseList() {
    // Mode 1 makes the closing sort go to the register's own file, not to the work file.
    SortMode = 1;
    // Refused while another workstation holds the file: the next change sorts it.
    if ((Changed || DataChanged) && DataFile.IsOpen()) SortEan();
    Changed = false;
    TfSoub::CloseList();
}

void TfEan::PrintEanCheck() {
    if (RecordCount < 1) return;
    TfEan& work = fEanWork();
    work.OpenEanRegister("=skEan.wrk");
    SortMode = 2;
    bool sorted = SortEan();
    // Reset before the result is tested, so that the early return also leaves the register in mode
    // 1.
    SortMode = 1;
    if (!sorted) {
        work.CloseList();
        return;
    }
    OpenReport("EANY", 132);
    // Starting at 200 lines makes the first record print a heading whenever gPageLines is below
    // 200.
    int lines = 200, page = 0;
    std::string heading = "  Položka Sklad Název                EAN             IČO             Firma"_cp;
    std::string key, previous;
    // The work file is private and read in one go.
    std::vector<tEanCode> records(static_cast<std::size_t>(work.RecordCount));
    std::size_t got = 0;
    int error = records.empty() ? 0 : work.DataFile.ReadAt(records.data(), records.size() * sizeof(tEanCode), 0, got);
    records.resize(error ? 0 : got / sizeof(tEanCode));
    for (const tEanCode& record : records) {
        if (lines > gPageLines) lines = PrintListingHeader(Title(), heading, ++page);
        // The sort made equal pairs neighbours, so comparing with the previous record is enough.
        // Of three records with one pair the second and third are marked, the first is not.
        key = PaddedFields('\0', record.Ico, record.Ean);
        std::string line =
            PaddedFields(' ', record.ItemNo, record.Warehouse, record.Name, record.Ean, record.Ico, record.MaterialCode);
        if (key == previous) line += "!!! opakuje se EAN !!!";
        PrintLine(line);
        ++lines;
        previous.swap(key);
    }
    CloseReport();
    work.CloseList();
    ShowReport("EANY");
}

void TfEan::k1Click() {
    ReopenDataFile();
    for (int n = 1; n <= RecordCount; ++n) {
        ReadRecord(n);
        // The whole field must match: "DORN 1" stays as it is. The material code is in neither
        // sort key, so the change does not disturb the order of the file.
        if (Padded(Record.MaterialCode) != kDorn) continue;
        Record.MaterialCode.Set(kKosta);
        WriteRecord(n);
    }
    Redraw();
}

TfEan& fEan() {
    static TfEan form("fEan");
    return form;
}

// A second instance, so that the register and its sorted copy can be open at the same time.
TfEan& fEanWork() {
    static TfEan form("fEanWork");
    return form;
}
