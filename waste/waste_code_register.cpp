/*
 * Shows the waste codes in an editable list window and keeps their file in code order. Editing,
 * adding and closing all lead to ResortWasteCodes, which sorts the file behind the one shared form
 * and redraws it. OpenWasteCodeList must run before the form is shown, since it sets the buffers,
 * fields and rights the other methods use.
 */
#include "waste/waste_code_register.h"

#include "codebooks/code_list.h"
#include "framework/field_declarations.h"
#include "framework/flash_window.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/read_only_mode.h"
#include "runtime/text_format.h"
#include "stock/record_sort.h"

#include <cstring>

namespace {

// Copied out, since the sort hands over bare bytes with no promise of alignment.
tWasteCode WasteCodeAt(const uint8_t* record) {
    tWasteCode code;
    std::memcpy(&code, record, sizeof code);
    return code;
}

// Counted strings compare by their bytes, a shorter one first: NULs after the code keep that.
std::string WasteCodeSortKey(const uint8_t* record) {
    std::string key = WasteCodeAt(record).Code.Get();
    key.resize(9, '\0');
    return key;
}

}  // namespace

TfKodOdp::TfKodOdp() : TfSoub("fKodOdp") { Caption = "Kódy odpadů"_cp; }

TfKodOdp& fKodOdp() {
    static TfKodOdp form;
    return form;
}

// A number outside the list reads nothing and gives the code of the record already in the buffer.
std::string TfKodOdp::RecordKey(int n) {
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return Record.Code.Get();
}

std::string TfKodOdp::SearchText(int n) { return UpperCz(StripAccents(RowText(n))); }

void TfKodOdp::EditRecord() {
    TfSoub::EditRecord();
    if (EditAllowed) ResortWasteCodes();
}

void TfKodOdp::NewRecord(int key) {
    TfSoub::NewRecord(key);
    if (NewAllowed) ResortWasteCodes();
}

// The sort comes before the base class closes the list, because it works on the open window's
// file.
void TfKodOdp::CloseList() {
    if (RecordCount > 1 && EditAllowed) ResortWasteCodes();
    TfSoub::CloseList();
}

void ResortWasteCodes() {
    TfKodOdp& f = fKodOdp();
    tRecordSort sort;
    sort.Key = WasteCodeSortKey;
    // Only a code of exactly nine blanks is dropped; one of zero length stays.
    sort.Keep = [](const uint8_t* record) { return WasteCodeAt(record).Code.Get() != std::string(9, ' '); };
    {
        tWaitWindowShown wait(" Třídím kódy odpadů "_cp);
        SortWindowFile(f, sort);
    }
    f.Redraw();
}

void OpenWasteCodeList() {
    TfKodOdp& f = fKodOdp();
    f.MainBuffer = reinterpret_cast<uint8_t*>(&f.Record);
    f.DisplayBuffer = reinterpret_cast<uint8_t*>(&f.Shown);
    f.FieldDescriptors.Allocate(2);
    DefineField(f.FieldDescriptors.Field(1), "Kód   "_cp, 2, 1, "X", std::string(9, ' '), 0, 0, "");
    DefineField(f.FieldDescriptors.Field(2), "Název "_cp, 2, 2, "X", std::string(30, ' '), 0, 0, "");
    f.PresetHeads = true;
    f.ColumnCount = 2;
    f.ColumnHeads = {"CISLO", "Text"};
    f.OpenRecordWindow("KoOdp.dta", " Kódy odpadů "_cp, " F1-Help F4-Nová "_cp, "  ", " F2=zápis  Esc=nic "_cp, 1, 1, 80,
                       20, 0xA0FFFF, 0, 45, 1, 90, 17, 0xA0FFFF, 0, 99999, sizeof(tWasteCode), 2, -1);
    std::string heading;
    for (int i = 1; i <= f.FieldDescriptors.Count(); ++i) {
        const tFieldDescriptor& field = f.FieldDescriptors.Field(i);
        heading += FitText(field.Caption, field.Width) + " ";
    }
    f.ListTitle = heading;
    // Without the right to change, the three flags also keep the methods above from re-sorting the
    // shared file.
    bool mayChange = !ReadOnlyUser();
    f.EditAllowed = f.NewAllowed = f.DeleteAllowed = mayChange;
}

void EditWasteCodes() {
    OpenWasteCodeList();
    fKodOdp().ShowModal();
    fKodOdp().CloseList();
}
