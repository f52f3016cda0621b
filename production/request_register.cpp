/*
 * Shows the production requests as a list of text rows and lets the user add, edit and delete
 * them, checking the fields as they are left. OpenRequestRegister has to come first: it declares
 * the fields, opens the window and packs the blank record that NewRecord starts from. A look-up on
 * Enter goes through FieldChanged, which puts the picked value in the box and then runs FieldExit,
 * so picked and typed values meet the same checks. Additions, key changes and deletions leave
 * marks that SortRequests acts on when CloseList calls it.
 */
#include "production/request_register.h"

#include "codebooks/calendar.h"
#include "codebooks/code_list_pickers.h"
#include "codebooks/cost_centres.h"
#include "codebooks/partners.h"
#include "documents/editor_boxes.h"
#include "framework/data_file.h"
#include "framework/flash_window.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/norm_register.h"
#include "production/pair_reader.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "stock/record_sort.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Field numbers count from 1 and must follow the order of the table in DeclareFields; they also
// index FieldState, FieldWrong and the editor's boxes.
enum tRequestField {
    kReceived = 1, kDelivery, kWarehouse, kProduct, kQuantity, kUnit, kName, kCentre, kCustomer, kCustomerName,
    kOrder, kNote, kPlan, kIndicator, kIntoProduction, kProduced,
};
constexpr int kRequestFields = 16;
constexpr double kLeastQuantity = 0.009;  // below it a request counts as deleted
const std::string kBlankDate = Spaces(6);
const char* const kHelpFile = "\\sk\\sk";

std::string RequestRegisterDataJob(const std::string& key) { return GetJobParamIn(DataPath(""), key); }

// A date as the editor shows it (DD.MM.YY), year first; blanks for none or a bad one.
std::string Ymd(const std::string& shown) { return SwapDate6(ParseDate(shown)); }

// Looks at the digits alone: "00.00.00" is a zero date, while "  .  .  " has no digits and is not.
bool ZeroDate(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    return !digits.empty() && digits.find_first_not_of('0') == std::string::npos;
}

// Wider than ZeroDate: empty text and text of blanks and points count as no date too.
bool NoDate(const std::string& text) {
    return ZeroDate(text) || text.find_first_not_of(" .") == std::string::npos;
}

// What was typed is not a date, or is the zero date.
bool BadTypedDate(const std::string& typed) {
    IsBadDate("");
    // The parsed date is dropped; the verdict is read from the global gDateError straight after
    // the call, before other date code can change it.
    ParseDate(typed);
    return gDateError || ZeroDate(typed);
}

// Copies the bytes instead of casting the pointer, so their alignment does not matter; bytes must
// hold a whole record.
tProductionRequest RequestFrom(const uint8_t* bytes) {
    tProductionRequest request;
    std::memcpy(&request, bytes, sizeof request);
    return request;
}

// The norm of warehouse + product, when there is one.
bool FindNorm(const std::string& key, tNormHeader& norm) {
    tPairFile<tNormHeader> norms;
    return norms.Find(key, norm) >= 1;
}

}  // namespace

TfPNV::TfPNV() : TfTextRows("fPNV") { Label1.Visible = false; }

// One form, built at the first call and shared by its callers. Record, Template and the remembered
// dates last between openings until OpenRequestRegister sets them afresh.
TfPNV& fPNV() {
    static TfPNV form;
    return form;
}

void TfPNV::DeclareFields() {
    // The framework works on raw bytes laid over Record and Shown, so what is copied into
    // MainBuffer is at once visible in Record's members.
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    struct tField {
        const char* Caption;
        const char* Type;
        std::string Initial;
    };
    // Row i - 1 describes field i, so a row added or moved here needs the same change in
    // tRequestField, or the checks run on the wrong boxes.
    const tField fields[kRequestFields] = {
        {"Dat. příjmu požadavku> "_utf8, "D", Spaces(8)}, {"Dat. požadov. dodání>  "_utf8, "D", Spaces(8)},
        {"Sklad>                 ", "P", "00000"},        {"Výrobek (norma)>       "_utf8, "P", "000000000"},
        {"Množství               "_utf8, "########.##-R", Spaces(12)},
        {"MJ                     ", "X", Spaces(4)},     {"Název výrobku          "_utf8, "X", Spaces(20)},
        {"Středisko>             "_utf8, "P", "00000"},   {"Číslo zákazníka>       "_utf8, "#####W", Spaces(5)},
        {"Název zákazníka        "_utf8, "X", Spaces(30)}, {"Zakázka                "_utf8, "Y", Spaces(10)},
        {"Poznámka               "_utf8, " ", Spaces(30)}, {"Plán                   "_utf8, " ", Spaces(6)},
        {"Indikace               ", " ", Spaces(3)},      {"Datum do výroby >      "_utf8, "D", Spaces(8)},
        {"Datum výroby >         "_utf8, "D", Spaces(8)},
    };
    FieldDescriptors.Allocate(kRequestFields);
    for (int i = 1; i <= kRequestFields; ++i) {
        const tField& field = fields[i - 1];
        DefineField(FieldDescriptors.Field(i), Utf8ToCp1250(field.Caption), 2, i, field.Type, field.Initial, 0, 0, "");
    }
}

void TfPNV::OpenRequestRegister() {
    DeclareFields();
    CounterSetup = kCounterSetup;
    Caption = "Požadavky na výrobu "_cp;
    // The whole row is one text in column 0, as RowText builds it, so the heading is given here as
    // one string with the captions spaced to match.
    PresetHeads = true;
    ColumnCount = 1;
    ColumnHeads = {"D.příj D.dod. Sklad Výrobek      Množství  MJ   Název výrobku        Střed Firma Název zákazníka"_cp +
                   "                   Zakázka Poznámka                       Plán   Ind D.do v D.vyr."_cp};
    OpenRecordWindow(kRequestFile, "Požadavky na výrobu"_cp, " F3-najdi F4-přidej Mezera-oprav  F8-Výmaz  Esc-Konec "_cp,
                     " Požadavek na výrobu"_cp, " F2-zápis  >Enter-Normy,Číselník,Zákaznici   Esc-nic "_cp, 1, 1, 130, 40,
                     0xF0F0F0, 0, 2, 2, 70, 20, 0xFDFDD0, 0, 99999, sizeof(tProductionRequest) + kWithSortIndexes,
                     kRequestFields, -1);
    // Unit and name are filled from the norm, and plan and indicator are not typed either, so
    // these four are closed to the user.
    for (int field : {kUnit, kName, kPlan, kIndicator}) FieldState[field] = 0;
    for (int field : {kReceived, kDelivery, kProduct}) FieldWrong[field] = 1;
    // The bytes of a packed empty request are kept; NewRecord copies them back over the buffer, so
    // nothing of the request last read gets into a new one.
    Record = tProductionRequest{};
    PackRecord();
    Template.assign(MainBuffer, MainBuffer + sizeof(tProductionRequest));
    // Blank dates count as none, so the first request added after opening is offered the work date
    // as its date received.
    LastReceived = LastDelivery = kBlankDate;
    ReadCounter();
}

void TfPNV::ReadCounter() { NewRequests = StrToInt0(RequestRegisterDataJob(kRequestCountKey)); }

// An edit or a deletion since the last sort needs a sort as well, though it added nothing.
void TfPNV::NoteSortNeeded() {
    // SortRequests tests whether the key is empty, not its value, so "0" is enough to ask for a
    // sort. With NewRequests above 0 the key already holds a count.
    if (NewRequests == 0) SetJobParamIn(DataPath(""), kRequestCountKey, "0");
}

void TfPNV::CloseList() {
    // Has to come before the base class closes the list, because SortRequests does nothing once
    // DataFile is closed.
    SortRequests();
    Label1.Visible = false;
    TfSoub::CloseList();
}

void TfPNV::SortRequests() {
    if (!DataFile.IsOpen()) return;
    tRecordSort sort;
    // Padded with "\0": a shorter key sorts before a longer one it begins, as counted strings do.
    sort.Key = [](const uint8_t* bytes) {
        std::string key = RequestKey(RequestFrom(bytes));
        key.resize(kRequestKeyLength, '\0');
        return key;
    };
    sort.Keep = [](const uint8_t* bytes) {
        // The absolute value is tested, so a request for -5 stays, while the 0 written by
        // DeleteRecord is left out of the sorted file.
        return std::fabs(static_cast<double>(RequestFrom(bytes).Quantity)) >= kLeastQuantity;
    };
    // UnsortedCount and DataChanged tell of changes made through this form; the two job keys
    // outlast it and also carry changes a former close left unsorted. When one of the four is set,
    // the order of the file is not examined.
    bool due = UnsortedCount > 0 || DataChanged || !RequestRegisterDataJob(kRequestAppendKey).empty() ||
               !RequestRegisterDataJob(kRequestCountKey).empty();
    // A file found out of order is sorted too, but not by a user banned from changing it.
    if (!due && (UpdateBanned() || WindowFileInOrder(*this, sort))) return;
    tRecordSortResult result;
    {
        tWaitWindowShown wait(" Třídím požadavky na výrobu"_cp);
        result = SortWindowFile(*this, sort);
    }
    // With another result the counters and flags stay as they are, so the next close tries again.
    if (result != tRecordSortResult::Sorted) return;
    ClearAppendCounter(kRequestAppendKey);
    SetJobParamIn(DataPath(""), kRequestCountKey, "");
    NewRequests = UnsortedCount = 0;
    DataChanged = false;
}

void TfPNV::AfterRowsDrawn() {
    Label1.Caption = "Nové požadavky na výrobu:  "_cp + FormatPic("###@", NewRequests);
    // Placed two characters behind the text of lKolik. The caption takes 27 characters and the
    // count 4, together 31 of the 34 given.
    Label1.SetBounds(lKolik.Left + static_cast<int>(lKolik.Caption.size() + 2) * CharWidth, lhled.Top, 34 * CharWidth,
                     RowHeight);
    Label1.Visible = true;
}

// The columns as one line under the one heading.
std::string TfPNV::RowText(int n) {
    // Goes past TfTextRows::RowText, which would put the row number in front and join the field
    // values itself.
    std::string line = TfSoub::RowText(n);
    ColumnText[0] = line;
    return line;
}

// Customer name and order are joined, without accents and in capitals; a row that can't be read
// gives empty text.
std::string TfPNV::SearchText(int n) {
    tProductionRequest request;
    if (!ReadAtPosition(*this, n, &request)) return {};
    return UpperCz(StripAccents(request.CustomerName.Get() + request.Order.Get()));
}

std::string TfPNV::RecordKey(int position) {
    tProductionRequest request;
    // Read into a local record, so the request held in Record for the editor is not overwritten.
    if (!ReadAtPosition(*this, position, &request)) return {};
    return RequestKey(request);
}

void TfPNV::ShowFormHelp(int) { ShowHelpTopic(kHelpFile, "Aktualizace skladových položek"_cp); }

void TfPNV::EditorHelp(int field) {
    if (field == kReceived) ShowHelpTopic(kHelpFile, "Sklad*");
}

// ---- New, edit, delete ----

void TfPNV::NewRecord(int key) {
    if (UpdateBanned() || !DataFile.IsOpen()) return;
    std::copy(Template.begin(), Template.end(), MainBuffer);
    Record.Delivery.Set(LastDelivery);
    Record.Received.Set(LastReceived);
    // Offered after the date of the last added request, and just when that one is blank. The
    // record keeps dates year first, hence Ymd.
    if (NoDate(Record.Received.Get())) Record.Received.Set(Ymd(WorkDate()));
    std::fill(FieldWrong.begin(), FieldWrong.end(), 0);
    // These fields start marked wrong, even those already filled in, and their checks clear the
    // mark.
    for (int field : {kReceived, kDelivery, kProduct, kCentre, kCustomer}) FieldWrong[field] = 1;
    // EditRecord closes these four for a request made from an order, and the states outlive that
    // edit, so they are opened again here.
    for (int field : {kWarehouse, kProduct, kQuantity, kOrder}) FieldState[field] = 1;
    TfSoub::NewRecord(key);
    // A cancelled or refused request must change neither the count nor the remembered dates.
    if (EditorCancelledFlag || AppendRefused) return;
    // The count is read again because other workstations raise the same key: if this form still
    // holds 3 and the key says 5, 6 is written.
    ReadCounter();
    SetJobParamIn(DataPath(""), kRequestCountKey, IntToStrW(++NewRequests, 4));
    LastReceived = Record.Received.Get();
    LastDelivery = Record.Delivery.Get();
    Label1.Caption = "Nové položky:  "_cp + FormatPic("###", NewRequests);
}

void TfPNV::EditRecord() {
    if (UpdateBanned()) return;
    ReopenDataFile();
    if (RecordCount < 1 || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    ReadRecord(CurrentRecord);
    // Kept before the editor changes Record; the comparison after the save tells whether the
    // request may now stand in the wrong place.
    KeyBeforeEditing = RequestKey(Record);
    std::fill(FieldWrong.begin(), FieldWrong.end(), 0);
    // Both dates are marked for checking in every edit; product, centre and customer just for
    // requests that did not come from an order.
    FieldWrong[kReceived] = FieldWrong[kDelivery] = 1;
    bool fromOrder = Record.Indicator.Get().starts_with("D");
    for (int field : {kWarehouse, kProduct, kQuantity, kOrder}) FieldState[field] = fromOrder ? 0 : 1;
    if (!fromOrder)
        for (int field : {kProduct, kCentre, kCustomer}) FieldWrong[field] = 1;
    // The save goes through the framework: the ban, and the record unchanged by others.
    TfSoub::EditRecord();
    if (EditorCancelledFlag) return;
    // A changed note or unit leaves the order of the file alone and asks for no sort, but a
    // quantity of 0 does, since the sort is what removes the request.
    if (RequestKey(Record) != KeyBeforeEditing || static_cast<double>(Record.Quantity) == 0) NoteSortNeeded();
}

// Quantity 0 at once, no question; the next sort drops the request.
void TfPNV::DeleteRecord(int) {
    if (UpdateBanned() || !DataFile.IsOpen()) return;
    ReopenDataFile();
    if (RecordCount < 1 || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    {
        // Read and written as one step: a mark or an edit saved meanwhile is kept.
        tRecordWriteLock lock(DataFilePath);
        ReadRecord(CurrentRecord);
        Record.Quantity = 0.0;
        WriteRecord(CurrentRecord);
    }
    // DataChanged makes this form sort at its own close; the job key keeps the need alive if that
    // sort can't be done.
    DataChanged = true;
    NoteSortNeeded();
    Redraw();
}

// ---- The editor's checks ----

std::string TfPNV::Box(int field) const { return FieldBoxText(*this, field); }
void TfPNV::SetBox(int field, const std::string& text) { SetFieldBox(*this, field, text); }

void TfPNV::FieldExit(int field, std::string& text) {
    // The base class gets text by reference and may rewrite it, so what the user typed is saved
    // first: the date checks need both forms.
    std::string typed = text;
    TfSoub::FieldExit(field, text);
    switch (field) {
    case kReceived:
    case kDelivery: CheckDate(field, typed, text); break;
    case kProduct: CheckProduct(text); break;
    case kCentre: CheckCentre(text); break;
    case kCustomer: CheckCustomer(text); break;
    case kIntoProduction:
    case kProduced: CheckPlanningDate(field, typed, text); break;
    default: break;
    }
}

// A bad date alone is a warning; a delivery before the date received sends the user back.
void TfPNV::CheckDate(int field, const std::string& typed, const std::string& text) {
    if (BadTypedDate(typed)) ShowWarning("Chybný datum "_cp + typed + " (DD.MM.RR)");
    FieldWrong[field] = 0;
    if (field != kDelivery || ZeroDate(typed)) return;
    std::string received = Box(kReceived);
    // Year first, the texts compare as dates: 31.01.24 becomes 240131 and comes before 240201. A
    // blank delivery date sorts below digits, so it also gets the warning when a date received is
    // given.
    if (Ymd(text) >= Ymd(received)) return;
    ShowWarning("Datum požadovaného dodání "_cp + text + " je menší než datum příjmu "_cp + received);
    FieldWrong[kReceived] = 1;
    EditorFieldIndex = kReceived;
}

void TfPNV::CheckProduct(const std::string& text) {
    std::string warehouse = Box(kWarehouse);
    tNormHeader norm;
    if (!FindNorm(warehouse + text, norm)) {
        ShowWarning("Na výrobek "_cp + warehouse + "/" + text + " nenalezena norma spotřeby"_cp);
        FieldWrong[kProduct] = 1;
        // Back to the warehouse, not the product, since the norm is found by both and either may
        // be mistyped.
        EditorFieldIndex = kWarehouse;
        return;
    }
    SetBox(kWarehouse, norm.Warehouse.Get());
    SetBox(kUnit, norm.Unit.Get());
    SetBox(kName, norm.Name.Get());
    std::string into = Box(kIntoProduction);
    // A zero date asks for the computed one even if the norm has no production days; a blank one
    // is filled just when it has some; a real date stays.
    if (ZeroDate(into) || (NoDate(into) && norm.ProductionDays != 0))
        SetBox(kIntoProduction, DateIntoProduction(norm.ProductionDays));
    FieldWrong[kProduct] = 0;
}

// The delivery date moved back by the norm's production days, in working days.
std::string TfPNV::DateIntoProduction(int productionDays) const {
    std::string delivery = ParseDate(Box(kDelivery));
    // Without a delivery date there is nothing to count from, and the box gets back the text it
    // already has.
    if (NoDate(delivery)) return Box(kIntoProduction);
    return FormatDate6(pracovni(delivery, -productionDays));
}

void TfPNV::CheckCentre(const std::string& text) {
    std::string name;
    OpenCostCentres();
    CostCentreName(text, name);
    // A name still blank after the look-up means failure, so a centre listed without a name is
    // refused as well. Unlike a bad date, this leaves the field marked.
    FieldWrong[kCentre] = TrimRightBlanks(name).empty() ? 1 : 0;
    if (FieldWrong[kCentre]) ShowWarning("Srředisko "_cp + text + " není v čís. 30"_cp);
}

void TfPNV::CheckCustomer(std::string& text) {
    int number = StrToInt0(text);
    FieldWrong[kCustomer] = 0;
    // The customer may be left out: blank or zero passes, before the partner file is opened.
    if (number <= 0) return;
    TfOrg& partners = fOrg();
    partners.OpenPartners("org.dta");
    // The customer number is the record's position in the partner file, so a number above the
    // count can't exist.
    if (number > partners.FileCount()) {
        ShowWarning("Číslo zákazníka "_cp + std::to_string(number) + " není v evidenci"_cp);
        FieldWrong[kCustomer] = 1;
    } else {
        std::string name = partners.ReadPartner(number).Adr1.Get();
        if (!TrimRightBlanks(name).empty()) text = TakePartner(number, name);
    }
    partners.CloseList();
}

// Number and name of a partner; an order not yet given becomes the partner's number.
std::string TfPNV::TakePartner(int number, const std::string& name) {
    // Returned as well as put in the box, because FieldChanged writes its own text to the box
    // afterwards and would otherwise bring back the old one.
    std::string shown = FormatPic("#####", number);
    SetBox(kCustomer, shown);
    SetBox(kCustomerName, name);
    // Five blanks and the five-place number fill the ten places of the order: partner 42 gives
    // eight blanks and "42".
    if (Box(kOrder) == Spaces(10)) SetBox(kOrder, Spaces(5) + shown);
    FieldWrong[kCustomer] = 0;
    return shown;
}

// A changed date returns the request to planning; an order-made request keeps its first two marks.
void TfPNV::ResetPlanning() {
    SetBox(kPlan, Spaces(6));
    std::string indicator = Box(kIndicator);
    // The two added blanks let a short text be cut safely to two places: "D" gives "D" and two
    // blanks, "DAB" gives "DA" and one.
    SetBox(kIndicator, indicator.starts_with("D") ? (indicator + "  ").substr(0, 2) + " " : Spaces(3));
}

void TfPNV::CheckPlanningDate(int field, const std::string& typed, std::string& text) {
    bool into = field == kIntoProduction;
    FieldWrong[field] = 0;
    // Emptying either planning date resets the plan; a date filled in does so just for the date
    // into production, further down.
    if (NoDate(text) && NoDate(typed)) {
        ResetPlanning();
        tNormHeader norm;
        // An emptied date into production is computed anew when the norm has production days, so
        // it can't be left blank for such a product with a delivery date.
        if (into && FindNorm(Box(kWarehouse) + Box(kProduct), norm) && norm.ProductionDays != 0)
            text = DateIntoProduction(norm.ProductionDays);
        return;
    }
    if (into) ResetPlanning();
    std::string what = into ? "zadání do výroby "_cp : "výroby "_cp;
    // The blanks Ymd gives for a bad date sort below "010101", as do dates of year 00. The box is
    // then emptied and the user may go on.
    if (BadTypedDate(typed) || Ymd(text) < "010101") {
        ShowWarning("Chybný datum "_cp + what + typed + " (DD.MM.RR)");
        text = Spaces(8);
        return;
    }
    std::string received = Box(kReceived);
    // Just a warning here: the date stays and the user isn't sent back, as CheckDate does for the
    // delivery date.
    if (Ymd(text) < Ymd(received))
        ShowWarning("Datum "_cp + what + text + " je menší než datum příjmu "_cp + received);
}

// ---- Look-ups on Enter ----

void TfPNV::FieldChanged(int field, std::string& text) {
    switch (field) {
    case kReceived:
    case kDelivery:
    case kIntoProduction:
    case kProduced:
        if (std::string picked = DejDatum(WorkDate()); !picked.empty()) text = picked;
        break;
    case kWarehouse:
    case kProduct:
        PickNorm(field);
        // PickNorm writes to the boxes, so text is read back from there; otherwise the SetBox
        // below would undo the choice.
        text = Box(field);
        break;
    case kCentre: PickCostCentre(text); break;
    case kCustomer:
        PickPartner(text);
        break;
    default: break;
    }
    // The box is set before the checks run, as they read other values from the boxes.
    SetBox(field, text);
    FieldExit(field, text);
}

void TfPNV::PickNorm(int field) {
    TfRMH& norms = fRMH();
    norms.OpenNormRegister();
    norms.UseAsPicker(" Enter - Vyběr normy   [Normy spotřeby]  F3-Hledej "_cp, false);
    // The sign of FindRecord's result is dropped and its size taken as the row to start from.
    norms.GoToRecord(std::abs(norms.FindRecord(Box(kWarehouse) + Box(kProduct))), 3);
    ShowAndClose(norms, [&] {
        tNormHeader norm;
        if (!norms.HeaderAt(norms.CurrentRecord, &norm)) return;
        SetBox(kWarehouse, norm.Warehouse.Get());
        SetBox(kProduct, norm.Product.Get());
        SetBox(kUnit, norm.Unit.Get());
        SetBox(kName, norm.Name.Get());
        // Picked from the warehouse box, the product keeps its mark until its own field is
        // checked.
        if (field == kProduct) FieldWrong[kProduct] = 0;
    });
}

void TfPNV::PickPartner(std::string& text) {
    TfOrg& partners = fOrg();
    partners.OpenPartners("org.dta");
    partners.GoToRecord(std::max(1, StrToInt0(text)), 3);
    partners.ShowModal();
    // A position outside the list, as in an empty one, takes nothing and leaves text as it was.
    if (partners.CurrentRecord >= 1 && partners.CurrentRecord <= partners.RecordCount) {
        partners.ReadRecord(partners.CurrentRecord);
        std::string name = partners.Record.Adr1.Get();
        if (!TrimRightBlanks(name).empty()) text = TakePartner(partners.Record.Number, name);
    }
    partners.CloseList();
}
