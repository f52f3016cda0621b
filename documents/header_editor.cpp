/*
 * Edits the header of one stock document, held as the single record of a work file, and leads on
 * to its rows. StartDocumentFiles writes that record, OpenHeader opens it in a record window and
 * EditHeader runs the editor, whose field events end in CheckHeaderField. The check of the
 * movement kind ties the fields together: it looks up warehouse and centre again, derives the
 * accounts and the title, and proposes a number. Leaving the outside document number stores the
 * header and opens the rows editor from within the header editor. The policy chooses between the
 * ordinary work files and those for past closing, and OpenHeader sets gAveragePrices for the
 * checks that follow.
 */
#include "documents/header_editor.h"

#include "codebooks/code_list_pickers.h"
#include "codebooks/movement_keys.h"
#include "codebooks/partners.h"
#include "documents/editor_boxes.h"
#include "documents/numbering.h"
#include "documents/past_closing_files.h"
#include "documents/rows_editor.h"
#include "framework/help_calls.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/warehouse_codes.h"

#include <fcntl.h>

#include <cstdlib>

std::string gDocTitle;

namespace {

// Six blanks mean that no account is set, which is how a plain cost centre is told from a
// warehouse.
constexpr const char* kHeaderEditorBlankAccount = "      ";
// Six zeros count as an account, so the code passes as a warehouse, but they are not looked up in
// the chart and the document gets blank accounts.
constexpr const char* kNoAccounts = "000000";
constexpr int kNameWidth = 24;  // of the cost centre's name beside fields 1 and 2

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The key row that applies to a warehouse: the first of the key's ten whose stock account is
// the warehouse's.
const tMovementAccounts* RowForAccount(const tMovementKey& key, const std::string& account) {
    for (const tMovementAccounts& row : key.Rows)
        if (row.StockAccount.Get() == account) return &row;
    return nullptr;
}

}  // namespace

TfPVH::TfPVH() : TfSoub("fPVH") {}

TfPVH::TfPVH(tDocumentPolicy policy) : TfSoub("fPVHM"), Policy(policy) {}

TfPVH::TfPVH(std::string name, tDocumentPolicy policy) : TfSoub(std::move(name)), Policy(policy) {}

// One form serves every call, so its fields keep the values of the previous document until
// OpenHeader sets them again.
TfPVH& fPVH() {
    static TfPVH form;
    return form;
}

TfPVH& fPVHM() {
    static TfPVH form(tDocumentPolicy{true});
    return form;
}

bool TfPVH::ReadState(tWarehouseState& state) const {
    return Policy.PastClosing ? ReadPastState(state) : ReadWarehouseState(state);
}

// The state is read first because its valuation decides gAveragePrices, which in turn chooses the
// caption. When the state can't be read, the function returns false with no window opened.
bool TfPVH::OpenHeader() {
    if (!ReadState(State)) return false;
    gAveragePrices = State.Valuation.Get() == "A";
    DeclareHeaderFields("Ind ");
    std::string caption = gAveragePrices ? "Příjem-Výdej  Oceňování: průměrné ceny   "_cp
                                         : "Příjem-Výdej-Přecenění   Oceňování:   předem stanovené ceny   "_cp;
    OpenRecordWindow(Policy.PastClosing ? kPastHeaderWork : HeaderWorkFile(gUserCode), caption, "", caption, " Enter-Číselník Esc-nic "_cp, 1, 1, 88, 20,
                     clWhite, clBlack, 1, 1, 88, 6, Rgb(208, 255, 208), clBlack, 99999,
                     static_cast<int>(sizeof(tDocHeader)) + kWithSortIndexes, kHeaderFieldCount, -1);
    Caption = caption;
    for (int i = 1; i <= kHeaderFieldCount; ++i) {
        std::size_t at = static_cast<std::size_t>(i);
        FieldWrong[at] = 0;
        // State 1 opens a field for editing, here everything up to the outside document number.
        // The accounts are not typed in; DeriveAccounts fills them from the movement kind.
        if (i <= kHeadOutsideNo) FieldState[at] = 1;
        else if (i == kHeadIndicator || i == kHeadFirstRow) FieldState[at] = -1;
        else if (i >= kHeadDebit && i <= kHeadDeviationAccount) FieldState[at] = gCashBookMode ? -1 : 0;
        else FieldState[at] = 0;
    }
    if (RecordCount >= 1) {
        ReadRecord(1);
        // HeaderAsRead keeps the header as it was before editing; CheckKindField uses it to tell
        // whether the document came with a number.
        HeaderAsRead = Header;
    }
    return true;
}

// Must be called after OpenHeader, which sets the states of all fields anew. The number starts as
// wrong, so LeaveLastField won't store the header until CheckHeaderField has accepted it.
void TfPVH::OpenOnlyTheNumber() {
    for (int i = kHeadWarehouse; i <= kHeadOutsideNo; ++i) {
        FieldState[static_cast<std::size_t>(i)] = 0;
        FieldWrong[static_cast<std::size_t>(i)] = 0;
    }
    FieldState[kHeadNumber] = 1;
    FieldWrong[kHeadNumber] = 1;
}

// The field numbers 1 to 16 are the ones the kHead constants refer to, so the two must change
// together. The buffers point straight into Header and Shown of this form.
void TfPVH::DeclareHeaderFields(const std::string& indicatorCaption) {
    MainBuffer = reinterpret_cast<uint8_t*>(&Header);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = kHeaderFieldCount;
    tFieldList& f = FieldDescriptors;
    f.Allocate(kHeaderFieldCount);
    DefineField(f.Field(1), "Sklad ", 2, 1, "P", "00000", 2, 4, "");
    DefineField(f.Field(2), "Středisko "_cp, 16, 1, "P", "00000", 30, 4, "");
    DefineField(f.Field(3), "DP ", 35, 1, "L", "000", 0, 0, "");
    DefineField(f.Field(4), "Čís.PV "_cp, 45, 1, "P", "000000", 0, 0, "");
    DefineField(f.Field(5), "Datum ", 62, 1, "d", "00.00.00", 0, 0, "");
    DefineField(f.Field(6), "Text ", 2, 2, " ", Blanks(20), 0, 0, "");
    DefineField(f.Field(7), "Zakázka "_cp, 30, 2, " ", Blanks(10), 0, 0, "");
    DefineField(f.Field(8), "Čís.dokladu "_cp, 52, 2, "Y", Blanks(10), 0, 0, "");
    DefineField(f.Field(9), "Částka PV "_cp, 74, 3, "#########.##-R", Blanks(13), 0, 0, "");
    DefineField(f.Field(10), "Cen.odch. ", 49, 3, "########.##-R", Blanks(12), 0, 0, "");
    DefineField(f.Field(11), "UČ. MD "_cp, 2, 3, "X", Blanks(6), 0, 0, "");
    DefineField(f.Field(12), "UČ.DAL "_cp, 17, 3, "X", Blanks(6), 0, 0, "");
    DefineField(f.Field(13), "UČ.CNO "_cp, 33, 3, "X", Blanks(6), 0, 0, "");
    DefineField(f.Field(14), indicatorCaption, 80, 1, "X", Blanks(3), 0, 0, "");
    DefineField(f.Field(15), "Cel.Př "_cp, 65, 2, "######L", Blanks(6), 0, 0, "");
    DefineField(f.Field(16), "Př "_cp, 81, 2, "##W", Blanks(2), 0, 0, "");
    // Seven blanks are the width of the account captions they replace.
    if (gCashBookMode)
        for (int i = kHeadDebit; i <= kHeadDeviationAccount; ++i) f.Field(i).Caption = Blanks(7);
}

// Reads into a local first, so a failed read leaves the previous State in use.
void TfPVH::RereadWarehouseState() {
    tWarehouseState state{};
    if (ReadState(state)) State = state;
}

// A cancelled editor returns before PackRecord, so the last edits are not written here. A header
// that LeaveLastField has already stored stays in the work file.
void TfPVH::EditHeader() {
    ReopenDataFile();
    if (RecordCount < 1) return;
    CurrentRecord = 1;
    ReadRecord(1);
    HeaderAsRead = Header;
    UnpackRecord();
    SaveOriginalValues();
    ShowRecordEditor();
    if (EditorCancelledFlag) return;
    PackRecord();
    StoreHeader();
}

// The record is read again from the reopened file, so the answer rests on the stored row count and
// not on what the editor left in memory.
bool TfPVH::EditDocumentHeader() {
    EditHeader();
    ReopenDataFile();
    if (RecordCount >= 1) ReadRecord(1);
    return Header.RowCount != 0;
}

void TfPVH::StoreHeader() {
    WriteRecord(1);
    DataChanged = true;
}

// The key is always empty, as a single record needs no ordering; what the call does is load the
// record into Header. A position out of range leaves the buffer alone.
std::string TfPVH::RecordKey(int position) {
    if (position >= 1 && position <= RecordCount) ReadRecord(position);
    return {};
}

// The topics are indexed by field number, with entry 0 for the form as a whole, so the array must
// reach up to kHeadOutsideNo.
void TfPVH::ShowFormHelp(int field) {
    static const char* const kTopics[] = {"Příjem"_utf8, "Číslo skladu"_utf8, "Středisko"_utf8, "Druh", "Číslo Příjemky"_utf8,
                                          "Datum", "Text", "Zakázka"_utf8, "Číslo dokladu"_utf8};
    if (field < 0 || field > kHeadOutsideNo) return;
    ShowHelpTopic("\\sk\\sk", Utf8ToCp1250(kTopics[field]));
}

std::string TfPVH::BoxText(int field) const { return FieldBoxText(*this, field); }

void TfPVH::SetBox(int field, const std::string& text) { SetFieldBox(*this, field, text); }

// Returns nothing, so that a check can refuse and leave in one statement. The flag it sets is what
// LeaveLastField looks at.
void TfPVH::Refuse(int field, const std::string& message) {
    Messages().ShowWarning(message);
    FieldWrong[static_cast<std::size_t>(field)] = 1;
}

// ---- Field events ----

void TfPVH::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    CheckHeaderField(field, text);
}

// Offers the list that belongs to the field, then writes the text to the box and goes through
// FieldExit, so a picked value passes the same checks as a typed one.
void TfPVH::FieldChanged(int field, std::string& text) {
    std::size_t at = static_cast<std::size_t>(field);
    if ((field == kHeadWarehouse || field == kHeadCentre) && Policy.PastClosing) {
        // Leaving the field picks the centre anyway.
    } else if ((field == kHeadWarehouse || field == kHeadCentre) && !gCashBookMode) {
        FieldWrong[at] = PickCostCentre(text) ? 1 : 0;
    } else if (field == kHeadKind) {
        OpenMovementKeys();
        TfCis15& keys = fCis15();
        keys.CurrentRecord = 0;
        // FindCode gives a result below 1 for a code that is not in the list; the absolute value
        // turns a negative one into a position from which the list can open.
        keys.GoToRecord(std::abs(keys.FindCode(text)), 0);
        keys.ShowModal();
        if (keys.CurrentRecord >= 1 && keys.CurrentRecord <= keys.RecordCount) {
            keys.ReadRecord(keys.CurrentRecord);
            text = keys.Record.Code.Get();
            FieldWrong[at] = 0;
        }
        keys.CloseList();
    } else if (field == kHeadText && !Policy.PastClosing) {
        OpenPartners("org.dta");
        TfOrg& partners = fOrg();
        partners.ShowModal();
        if (partners.CurrentRecord >= 1 && partners.CurrentRecord <= partners.RecordCount) {
            partners.ReadRecord(partners.CurrentRecord);
            // The text field holds 20 characters: five for the number and one blank leave 14 for
            // the start of Adr1.
            text = (FormatPic("@@@@@", partners.Record.Number) + " " + partners.Record.Adr1.Get()).substr(0, 20);
            FieldWrong[at] = 0;
        }
        partners.CloseList();
    }
    SetBox(field, text);
    FieldExit(field, text);
}

// Shows the name of the warehouse or centre beside its field. An unknown code blanks the note, and
// an editor without such a note is left alone.
void TfPVH::FieldChecked(int field, std::string& text) {
    if (field != kHeadWarehouse && field != kHeadCentre) return;
    std::size_t at = static_cast<std::size_t>(field);
    if (at >= EditorControls.size() || !EditorControls[at].Note) return;
    tWarehouseCode code = LookupWarehouse(text);
    std::string name = code.Found ? code.Name : std::string();
    EditorControls[at].Note->Caption = (name + Blanks(kNameWidth)).substr(0, kNameWidth);
}

// ---- Checks ----

void TfPVH::CheckHeaderField(int field, std::string& text) {
    std::size_t at = static_cast<std::size_t>(field);
    switch (field) {
    case kHeadWarehouse: CheckWarehouseField(text); break;
    case kHeadCentre: CheckCentreField(text); break;
    case kHeadKind: CheckKindField(text); break;
    case kHeadNumber:
        if (text == "000000") Refuse(field, "Chybné číslo P-V"_cp);
        else FieldWrong[at] = 0;
        break;
    case kHeadDate:
        // An empty date is not refused but replaced by the work date, so this field always ends up
        // accepted.
        if (TrimRightBlanks(text).empty() || text == "00.00.00") {
            text = WorkDate();
            SetBox(field, text);
        }
        FieldWrong[at] = 0;
        break;
    case kHeadOutsideNo:
        // Shift+Tab goes back to correct the header; its rows follow only a move forward.
        if (LastKey != kBackTabKey) LeaveLastField();
        break;
    default: break;
    }
}

// The warehouse and the cost centre are checked again with the movement kind, which decides
// what each may be.
void TfPVH::PickPastClosingCentre(int field, std::string& code) {
    // The outcome of the pick is ignored and the field is accepted as it stands; CheckKindField
    // looks the code up again and refuses an unknown one.
    PickCostCentre(code);
    SetBox(field, code);
    FieldWrong[static_cast<std::size_t>(field)] = 0;
}

void TfPVH::CheckWarehouseField(std::string& code) {
    // A new warehouse can make the centre and the kind invalid. Marking both as wrong keeps
    // LeaveLastField from storing the header until they have been checked against it.
    FieldWrong[kHeadCentre] = FieldWrong[kHeadKind] = 1;
    if (Policy.PastClosing) PickPastClosingCentre(kHeadWarehouse, code);
    tWarehouseCode warehouse = LookupWarehouse(code);
    // With past closing an unknown code gives no message here and WarehouseAccount keeps its
    // former value; CheckKindField reads it afresh before using it.
    if (!warehouse.Found && Policy.PastClosing) return;
    if (!warehouse.Found) return Refuse(kHeadWarehouse, "Sklad "_cp + code + " není v čís. 30"_cp);
    if (warehouse.Account == kHeaderEditorBlankAccount)
        return Refuse(kHeadWarehouse, code + " není sklad - nemá v číselníku 30 nastaven účet"_cp);
    if (warehouse.Account != kNoAccounts && !AccountInChart(warehouse.Account))
        return Refuse(kHeadWarehouse, "Účet skladu "_cp + warehouse.Account + " není v účtové osnově"_cp);
    WarehouseAccount = warehouse.Account;
    FieldWrong[kHeadWarehouse] = 0;
}

void TfPVH::CheckCentreField(std::string& code) {
    FieldWrong[kHeadWarehouse] = FieldWrong[kHeadKind] = 1;
    if (Policy.PastClosing) PickPastClosingCentre(kHeadCentre, code);
    tWarehouseCode centre = LookupWarehouse(code);
    if (!centre.Found && Policy.PastClosing) return;
    if (!centre.Found) return Refuse(kHeadCentre, "Středisko "_cp + code + " není v čís. 30"_cp);
    // Unlike a warehouse, a centre may have a blank account; whether that is allowed depends on
    // the kind, so DeriveAccounts decides it.
    CentreAccount = centre.Account;
    FieldWrong[kHeadCentre] = 0;
}

// Runs from the cheapest condition to the derived ones: the class of the kind, warehouse and
// centre, the key row for the warehouse's account, then the accounts themselves. The kind's flag
// is cleared at the end, or earlier when the fault lies with the warehouse or the centre and the
// cursor goes back there.
void TfPVH::CheckKindField(std::string& text) {
    std::string before = FieldDescriptors.Field(kHeadKind).ValueBeforeEditing;
    int rows = StrToInt0(FieldDescriptors.Field(kHeadRowCount).Value);
    // Once the document has rows, the class of its kind is fixed: 250 may give way to another
    // issue but not to a receipt. The old kind is put back, yet stays marked as wrong so that it
    // is checked again.
    if (rows != 0 && KindClass(text) != KindClass(before)) {
        Messages().ShowWarning("Při duplikaci nebo stornu nelze měnit DP z přímu na výdej a obraceně"_cp);
        text = before;
        SetBox(kHeadKind, before);
        FieldWrong[kHeadKind] = 1;
        return;
    }
    // A warehouse or a cost centre that is wrong sends the user back to them; the kind is
    // checked again on the way.
    auto backToCentre = [this](const std::string& message) {
        Messages().ShowWarning(message);
        FieldWrong[kHeadKind] = 0;
        EditorFieldIndex = kHeadCentre;
    };
    // Both flags go up first and each comes down when its own lookup succeeds, so an early return
    // leaves the failing field marked.
    FieldWrong[kHeadWarehouse] = FieldWrong[kHeadCentre] = 1;
    std::string warehouseCode = BoxText(kHeadWarehouse), centreCode = BoxText(kHeadCentre);
    tWarehouseCode warehouse = LookupWarehouse(warehouseCode);
    if (!warehouse.Found) return backToCentre("Sklad "_cp + warehouseCode + " není v čís. 30"_cp);
    WarehouseAccount = warehouse.Account;
    FieldWrong[kHeadWarehouse] = 0;
    tWarehouseCode centre = LookupWarehouse(centreCode);
    if (!centre.Found) return backToCentre("Středisko "_cp + centreCode + " není v čís. 30"_cp);
    CentreAccount = centre.Account;
    FieldWrong[kHeadCentre] = 0;

    OpenMovementKeys();
    if (fCis15().FindCode(text) < 1) return Refuse(kHeadKind, "Druh pohybu "_cp + text + " není v čís. 15"_cp);
    // A copy of the key, because RowForAccount returns a pointer into it that has to stay valid
    // after the list form moves on.
    tMovementKey key = fCis15().Record;
    const tMovementAccounts* row = RowForAccount(key, WarehouseAccount);
    if (!row)
        return Refuse(kHeadKind, "Druh pohybu "_cp + text + " nelze použít u skladu "_cp + warehouseCode +
                                     " - učet skladu "_cp + WarehouseAccount + " není u tohoto DP uveden"_cp);
    // An empty string from PastClosingKindRefusal means that the kind is accepted.
    if (std::string refusal = Policy.PastClosing ? PastClosingKindRefusal(text) : std::string(); !refusal.empty())
        return Refuse(kHeadKind, refusal);
    if (KindClass(text) == '3' && gAveragePrices)
        return Refuse(kHeadKind, "U metody průměrných cen NELZE PŘECEŇOVAT !!!"_cp);
    tMovementAccounts accounts = *row;
    if (!DeriveAccounts(text, warehouseCode, centreCode, accounts.CentreFlag.Get(), accounts.Account.Get(),
                        accounts.DeviationAccount.Get())) {
        // The kind itself is in order, so the blame moves to the centre: its flag blocks storing
        // and the cursor goes there.
        FieldWrong[kHeadKind] = 0;
        FieldWrong[kHeadCentre] = 1;
        EditorFieldIndex = kHeadCentre;
        return;
    }
    if (!CheckAccounts()) return;
    FieldWrong[kHeadKind] = 0;
    // The state is read again just before a number is proposed, so that it follows the last number
    // now on record. The test looks at the header as first read, so changing from a receipt to an
    // issue replaces the earlier proposal with one from the other series.
    RereadWarehouseState();
    if (HeaderAsRead.DocNo.Get() == Blanks(6)) ProposeNumber(KindClass(text));
}

// The title and the three accounts by the kind; false after the message when the cost centre
// does not go with the kind.
bool TfPVH::DeriveAccounts(const std::string& kind, const std::string& warehouse, const std::string& centre,
                           const std::string& centreFlag, const std::string& rowAccount,
                           const std::string& rowDeviation) {
    auto fail = [](const std::string& message) {
        Messages().ShowWarning(message);
        return false;
    };
    // The warehouse's account stands on the debit side of a receipt and on the credit side of the
    // other classes. The boxes are filled before the centre is tested, so they keep the new
    // accounts even when the function returns false.
    switch (KindClass(kind)) {
    case '1':
        gDocTitle = "PŘÍJEMKA"_cp;
        SetBox(kHeadDebit, WarehouseAccount);
        SetBox(kHeadCredit, rowAccount);
        SetBox(kHeadDeviationAccount, rowDeviation == kHeaderEditorBlankAccount ? WarehouseAccount : rowDeviation);
        // Without flag 1 a receipt must name its own warehouse as the centre: warehouse 00010
        // takes centre 00010 only. With flag 1 the centre must be one that has no account, that
        // is, not a warehouse.
        if (centreFlag != "1" && warehouse != centre)
            return fail("U příjmu na sklad "_cp + warehouse + " musí být středisko "_cp + warehouse);
        if (centreFlag == "1" && CentreAccount != kHeaderEditorBlankAccount)
            return fail("U příjmu na sklad vl. výrobků nebo polotovarů "_cp + warehouse + " nesmí být středisko "_cp +
                        centre + " sklad");
        return true;
    case '2':
        gDocTitle = "VÝDEJKA"_cp;
        SetBox(kHeadDebit, rowAccount);
        SetBox(kHeadCredit, WarehouseAccount);
        SetBox(kHeadDeviationAccount, kHeaderEditorBlankAccount);
        // Kind 250 moves stock between two warehouses, so the centre must differ from the
        // warehouse and have an account, found in the chart unless it is six zeros.
        if (kind == "250") {
            if (warehouse == centre) return fail("U výdeje pro převod mezi ravoro nesmí být středisko "_cp + centre);
            if (CentreAccount == kHeaderEditorBlankAccount) return fail("U výdeje pro převod mezi ravoro musí být středisko sklad"_cp);
            if (CentreAccount != kNoAccounts && !AccountInChart(CentreAccount))
                return fail("Účet "_cp + CentreAccount + " u skladu "_cp + centre + " (čís. 30 U5) není v účtové osnově"_cp);
        } else if (CentreAccount != kHeaderEditorBlankAccount && centreFlag == " ") {
            // Only a warning: the function still returns true and the kind can be accepted.
            Messages().ShowWarning("U výdeje by středisko "_cp + centre + " nemělo být sklad"_cp);
        }
        return true;
    // Takes every class other than 1 and 2 and treats it as a revaluation, which stays within one
    // warehouse.
    default:
        gDocTitle = "PŘECENĚNÍ"_cp;
        SetBox(kHeadDebit, rowAccount);
        SetBox(kHeadCredit, WarehouseAccount);
        SetBox(kHeadDeviationAccount, kHeaderEditorBlankAccount);
        if (warehouse != centre) return fail("U přecenění musí být středisko "_cp + warehouse);
        return true;
    }
}

// Reads the accounts back from the boxes, so DeriveAccounts must have filled them before. Any
// refusal is put on the kind field, since the kind is what selected the accounts.
bool TfPVH::CheckAccounts() {
    if (WarehouseAccount == kNoAccounts) {
        for (int i = kHeadDebit; i <= kHeadDeviationAccount; ++i) SetBox(i, kHeaderEditorBlankAccount);
        return true;
    }
    std::string debit = BoxText(kHeadDebit), credit = BoxText(kHeadCredit), deviation = BoxText(kHeadDeviationAccount);
    if (!AccountInChart(debit)) {
        Refuse(kHeadKind, "Účet MÁ DÁTI: "_cp + debit + " není v Účtové osnově)"_cp);
        return false;
    }
    if (!AccountInChart(credit)) {
        Refuse(kHeadKind, "Účet DAL: "_cp + credit + " není v Účtové osnově"_cp);
        return false;
    }
    // The deviation account is looked up only when it is filled in and prices are fixed.
    if (deviation != kHeaderEditorBlankAccount && !gAveragePrices && !AccountInChart(deviation)) {
        Refuse(kHeadKind, "Účet MD pro cen. odchylky: "_cp + deviation + " není  (Účtové osnově)"_cp);
        return false;
    }
    return true;
}

// Receipts and issues each continue their own series; any other class gets no proposal and the
// number box stays as it is.
void TfPVH::ProposeNumber(char kindClass) {
    if (kindClass != '1' && kindClass != '2') return;
    std::string last = kindClass == '1' ? State.LastReceiptNo.Get() : State.LastIssueNo.Get();
    std::string number = NextDocumentNumber(last);
    FormatFieldValue(kHeadNumber, number);
    SetBox(kHeadNumber, number);
}

// Leaving the last editable field: the header is written and the rows are entered, unless a
// field of the header proper is still wrong.
void TfPVH::LeaveLastField() {
    EditorToValues();
    PackRecord();
    FieldWrong[kHeadOutsideNo] = 0;
    // Only the fields from the warehouse to the date can stop the header. One wrong flag among
    // them sends the cursor to the centre, from where the user passes the kind again.
    for (int i = kHeadWarehouse; i <= kHeadDate; ++i) {
        if (FieldWrong[static_cast<std::size_t>(i)] != 1) continue;
        EditorFieldIndex = kHeadCentre;
        return;
    }
    // Stored before the rows editor opens, so the work file already holds the header as entered.
    StoreHeader();
    TfPVR& rows = Policy.PastClosing ? fPVRM() : fPVR();
    if (!rows.OpenRows()) return;
    rows.ShowModal();
    rows.CloseList();
}

// ---- The launcher ----

void StartDocumentFiles(const tDocHeader& header, tDocumentPolicy policy) {
    // Truncating leaves exactly one record in the header file, and deleting the rows file keeps
    // rows of an earlier document from joining the new one. A failed open or write throws with the
    // path, before the rows are touched.
    std::string path = DataPath(policy.PastClosing ? kPastHeaderWork : HeaderWorkFile(gUserCode));
    {
        tHostFile file;
        if (int error = file.Open(path, O_RDWR | O_CREAT | O_TRUNC)) throw tIoError(error, path);
        if (int error = file.WriteAt(&header, sizeof header, 0)) throw tIoError(error, path);
    }
    DeleteFiles(DataPath(policy.PastClosing ? kPastRowsWork : RowsWorkFile(gUserCode)));
}

// Replaces whatever the user's work files held. A result of 0 stands both for a form that could
// not be opened and for a header without rows; the count is taken before the form is closed.
int EnterNewDocument(const tDocHeader& header) {
    StartDocumentFiles(header);
    TfPVH& form = fPVH();
    if (!form.OpenHeader()) return 0;
    form.EditHeader();
    int rows = form.Header.RowCount;
    form.CloseList();
    return rows;
}
