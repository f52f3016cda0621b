#include "closing/inventory_window.h"

#include "documents/document_generator.h"
#include "documents/pipeline_keys.h"
#include "framework/data_file.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/czech_text.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <cstring>

namespace {

constexpr int kCountedColumn = 6;  // the counted quantity: its list column and editor field

int64_t RowOffset(int n) { return static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof(tInventoryRow)); }

std::string RowKey(const tInventoryRow& row) { return row.Warehouse.Get() + row.ItemNo.Get(); }

// Why the partner row cannot take the change c, or '' when it can.
std::string PartnerRefusal(const tInventoryRow& partner, double change, const std::string& label) {
    double difference = partner.Difference;
    if (difference == 0) return " U položky "_cp + label + " není rozdíl -> nelze provést záměnu"_cp;
    if (SubstitutionFails(difference, double(partner.SubstitutionTotal) - change))
        return "Chybné množství - u položky "_cp + label + " rozdíl nepokrývá záměnu"_cp;
    return {};
}

}  // namespace

TfSKIN::TfSKIN() : TfSoub("fSKIN") {
    Caption = "INVENTURA";
    Edit1.Visible = false;
    Edit1.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) { Edit1KeyDown(key, shift); };
}

void TfSKIN::OpenInventory() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = 9;
    FieldDescriptors.Allocate(9);
    auto define = [this](int i, const std::string& caption, const char* type, const std::string& initial) {
        DefineField(FieldDescriptors.Field(i), caption, 2, i, type, initial, 0, 0, "");
    };
    std::string quantity = "#######.##-R";
    define(1, "Sklad        ", "P", "00000");
    define(2, "Čís.pol.     "_cp, "P", "000000000");
    define(3, "Název        "_cp, " ", Spaces(20));
    define(4, "Nomenklat    ", " ", Spaces(9));
    define(5, "Evid. množ.  "_cp, quantity.c_str(), Spaces(11));
    define(6, "Zjiš. množ.  "_cp, quantity.c_str(), Spaces(11));
    define(7, "     Rozdíl  "_cp, quantity.c_str(), Spaces(11));
    define(8, "Záměna změna "_cp, quantity.c_str(), Spaces(11));
    define(9, "Záměna celk. "_cp, quantity.c_str(), Spaces(11));
    PresetHeads = true;
    ColumnCount = 9;
    ColumnHeads.clear();
    for (int i = 1; i <= 9; ++i) {
        const tFieldDescriptor& field = FieldDescriptors.Field(i);
        ColumnHeads.push_back(FitText(field.Caption, field.Width));
    }
    OpenRecordWindow(kInventoryFile, "",
                     " F3-Najdi   [Inventura-aktualizace]   Mezera-oprav  Enter-oprav zjištěné množství  Esc-Konec  "_cp,
                     " Inventura aktualizace", " F2-zápis  Esc-nic "_cp, 1, 3, 102, 25, 0xF0F0F0, clBlack, 2, 6, 38, 17,
                     0xFDFDD0, clBlack, 99999, sizeof(tInventoryRow), 9, -1);
    Caption = "INVENTURA";
    for (int shownOnly : {1, 2, 3, 4, 7, 9}) FieldState[static_cast<std::size_t>(shownOnly)] = 0;
    NewAllowed = DeleteAllowed = false;
    // Only F2 writes the row, with its partner's share: leaving the last field, whose exit may
    // just have asked for the partner, goes round to the first.
    WrapFields = true;
    EditMode = true;
    GoToRecord(RecordCount, 2);
    // Rows keep the item file's order of the preparation, tail included: a partner is found by
    // its key over all rows, not by a search that assumes them sorted.
    RowByKey.clear();
    tInventoryRow row;
    for (int n = 1; n <= RecordCount; ++n)
        if (ReadRow(n, row)) RowByKey.emplace(RowKey(row), n);
}

bool TfSKIN::ReadRow(int n, tInventoryRow& row) {
    std::size_t got = 0;
    int error = DataFile.ReadAt(&row, sizeof row, RowOffset(n), got);
    if (error == 0 && got != sizeof row) error = kErrReadPastEnd;
    if (error == 0) return true;
    Messages().ShowMessage(UserPrefix() + "cte soubor: " + DataFileName + " err " + FormatPicD("######", error));
    return false;
}

void TfSKIN::WriteRow(int n, const tInventoryRow& row) {
    int error = DataFile.WriteAt(&row, sizeof row, RowOffset(n));
    if (error != 0)
        Messages().ShowMessage(UserPrefix() + "pise soubor: " + DataFileName + " err " + FormatPicD("######", error));
    else
        DataChanged = true;
}

std::string TfSKIN::RecordKey(int n) {
    tInventoryRow row;
    return n >= 1 && n <= RecordCount && ReadRow(n, row) ? RowKey(row) : std::string();
}

std::string TfSKIN::SearchText(int n) {
    tInventoryRow row;
    if (n < 1 || n > RecordCount || !ReadRow(n, row)) return {};
    return RowKey(row) + UpperCz(StripAccents(row.Name.Get())) + UpperCz(StripAccents(row.Nomenclature.Get()));
}

void TfSKIN::ShowFormHelp(int) { ShowHelpTopic("\\sk\\sk", "Inventura"); }

void TfSKIN::DoubleClickRecord() {
    LastKey = vkEnter;
    TfSoub::DoubleClickRecord();
}

void TfSKIN::EditRecord() {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    if (InventoryUpdateBanned()) return;
    bool fullEditor = LastKey == vkSpace;
    ReopenDataFile();
    ReadRecord(CurrentRecord);
    RecordBeforeEditing.assign(MainBuffer, MainBuffer + RecordLength);
    SavedTotal = Record.SubstitutionTotal;
    Record.SubstitutionChange = 0.0;
    if (fullEditor) RunFullEditor();
    else OpenInPlaceBox();
}

// ---- The in-place entry of the counted quantity ----

void TfSKIN::OpenInPlaceBox() {
    InPlaceRow = CurrentRecord;
    std::string counted = FormatPic("########.##-", Record.CountedQuantity);
    Edit1.Font = sgRol.Font;
    Edit1.MaxLength = static_cast<int>(counted.size());
    sgRol.PlaceOverCell(Edit1, kCountedColumn, sgRol.Row, Edit1.MaxLength);
    Edit1.SetText(counted);
    InPlaceOpened = {counted, Record.CountedQuantity};
    KeyPreview = false;
    eHled.Visible = false;
    ScrollBarWasVisible = ScrollBar1.Visible;
    ScrollBar1.Visible = false;
    Edit1.Visible = true;
    Edit1.SetFocus();
    Edit1.SelectAll();
}

void TfSKIN::CloseInPlaceBox() {
    KeyPreview = true;
    Edit1.Visible = false;
    eHled.Visible = true;
    ScrollBar1.Visible = ScrollBarWasVisible;
    sgRol.SetFocus();
    Redraw();
}

void TfSKIN::Edit1KeyDown(uint16_t& key, tShiftState) {
    if (key != vkEnter && key != vkEscape) return;
    if (key == vkEnter) SaveInPlace();
    key = 0;
    CloseInPlaceBox();
}

// The row is read again and written whole under the write lock, so a partner written meanwhile
// by another workstation keeps its total.
void TfSKIN::SaveInPlace() {
    if (InventoryUpdateBanned()) return;
    std::string refusal;
    {
        tRecordWriteLock lock(DataFilePath);
        tInventoryRow row;
        if (!ReadRow(InPlaceRow, row)) return;
        // The box shows the count with two places: confirmed as it opened, it keeps the count.
        double counted = Edit1.Text() == InPlaceOpened.Text ? InPlaceOpened.Counted : StrToReal(Edit1.Text());
        row.CountedQuantity = counted;
        row.Difference = counted - double(row.BookQuantity);
        double difference = row.Difference, total = row.SubstitutionTotal;
        if (SubstitutionFails(difference, total))
            refusal = difference <= 0 ? "Chybné množství - rozdil nepokrývá záměnu"_cp
                                      : "Chybné množství - rozdíl nepokrývá záměnu"_cp;
        else
            WriteRow(InPlaceRow, row);
    }
    if (!refusal.empty()) ShowWarning(refusal);
    else GoToRecord(InPlaceRow, 0);
}

// ---- The full editor ----

// The book quantity stays editable, a field before the focus: a count typed at once lands in
// the counted quantity.
void TfSKIN::BeforeEditor() {
    EditorFieldIndex = kCountedColumn;
    EditorForm->FocusControl(EditorControls[kCountedColumn].Edit);
}

void TfSKIN::RunFullEditor() {
    EditingExisting = true;
    Partner.reset();
    UnpackRecord();
    SaveOriginalValues();
    ShowRecordEditor();
    if (!EditorCancelledFlag && !InventoryUpdateBanned()) SaveWithPartner();
    Partner.reset();
    ReopenDataFile();
    Redraw();
}

// Both rows are read again under one write lock: the edited row must still be the one the edit
// began from, and the partner must still take the change; then both are written, else neither.
void TfSKIN::SaveWithPartner() {
    bool changedElsewhere = false;
    std::string refusal;
    {
        tRecordWriteLock lock(DataFilePath);
        tInventoryRow onFile, partner;
        if (!ReadRow(CurrentRecord, onFile)) return;
        changedElsewhere = std::memcmp(&onFile, RecordBeforeEditing.data(), sizeof onFile) != 0;
        if (!changedElsewhere && Partner) {
            if (!ReadRow(Partner->Row, partner)) return;
            refusal = PartnerRefusal(partner, Partner->Change, Partner->Label);
        }
        if (!changedElsewhere && refusal.empty()) {
            PackRecord();
            Record.SubstitutionChange = 0.0;
            SaveStoredValues();
            WriteRow(CurrentRecord, Record);
            if (Partner) {
                partner.SubstitutionTotal = double(partner.SubstitutionTotal) - Partner->Change;
                WriteRow(Partner->Row, partner);
            }
        }
    }
    if (changedElsewhere) Messages().ShowMessage(kChangedByOtherUser);
    else if (!refusal.empty()) ShowWarning(refusal);
}

// The figures the fields stand for, not their texts: a book quantity of three places shows with
// two, and a difference from its text would leave the stock off the count by the rounding.
double TfSKIN::FieldNumber(int field) { return FieldFigure(field, FieldDescriptors.Field(field).Value); }

void TfSKIN::SetFieldNumber(int field, double value) { FieldDescriptors.Field(field).Value = PutFieldFigure(field, value); }

void TfSKIN::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    if (field == 5 || field == 6) QuantityExit(field);
    else if (field == 8) SubstitutionExit();
    else return;
    text = EditorControls[static_cast<std::size_t>(field)].Edit->Text();
}

void TfSKIN::QuantityExit(int field) {
    EditorToValues();
    // Unrounded, as the box over the cell stores it: the issue made from it brings the stock to
    // what was counted.
    SetFieldNumber(7, FieldNumber(6) - FieldNumber(5));
    ValuesToEditor();
    double difference = FieldNumber(7);
    bool fails = SubstitutionFails(difference, FieldNumber(9));
    if (fails)
        ShowWarning(difference <= 0 ? "Chybné množství - rozdil nepokrývá záměnu"_cp
                                    : "Chybne množství - rozdíl nepokrývá záměnu"_cp);
    FieldWrong[static_cast<std::size_t>(field)] = fails ? 1 : 0;
}

// A change c makes the edited row's total s + c and stages the partner's share; a second
// change in the same edit replaces the first. A refused change leaves the total at s and
// nothing staged.
void TfSKIN::SubstitutionExit() {
    std::vector<std::string> kept;
    for (int i = 1; i <= FieldCount; ++i) kept.push_back(FieldDescriptors.Field(i).Value);
    EditorToValues();
    double change = FieldNumber(8);
    if (change != 0) {
        SetFieldNumber(9, RoundAmount2(SavedTotal + change));
        ValuesToEditor();
        bool accepted = false;
        if (SubstitutionFails(FieldNumber(7), FieldNumber(9)))
            ShowWarning("Chybné množství - rozdíl nepokrývá záměnu"_cp);
        else
            accepted = StagePartner(change);
        if (!accepted) {
            for (int i = 1; i <= FieldCount; ++i) FieldDescriptors.Field(i).Value = kept[static_cast<std::size_t>(i - 1)];
            SetFieldNumber(9, SavedTotal);
            Partner.reset();
        }
    }
    PackRecord();
    ValuesToEditor();
}

bool TfSKIN::StagePartner(double change) {
    std::string answer = "000000000";
    if (!PromptText(35, 12, " Zadejte číslo položky pro záměnu: "_cp, answer)) return false;
    std::string warehouse = FieldDescriptors.Field(1).Value, number = PartnerItemNumber(answer);
    std::string label = warehouse + "/" + number;
    if (number == FieldDescriptors.Field(2).Value) {
        ShowWarning("Chybné číslo položky "_cp + label);
        return false;
    }
    auto found = RowByKey.find(warehouse + number);
    if (found == RowByKey.end()) {
        ShowWarning("Položka "_cp + label + " nenalezena");
        return false;
    }
    tInventoryRow partner;
    if (!ReadRow(found->second, partner)) return false;
    std::string refusal = PartnerRefusal(partner, change, label);
    if (!refusal.empty()) {
        ShowWarning(refusal);
        return false;
    }
    FieldWrong[8] = 0;
    Partner = tStagedPartner{found->second, change, label};
    return true;
}

TfSKIN& fSKIN() {
    static TfSKIN form;
    return form;
}

void RunInventoryCount() {
    ClearPipelineKey(tPipelineKey::WaitingSet);
    TfSKIN& window = fSKIN();
    window.OpenInventory();
    window.ShowModal();
    window.CloseList();
}
