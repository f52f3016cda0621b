/*
 * Shows and edits the own firm's single record, kept in a file named by the user code.
 * OpenOwnCompany converts older layouts, declares the fields, opens the window and keeps a blank
 * record in BlankTemplate; EditRecord appends that blank to an empty file, so OpenOwnCompany must
 * have run first. In the editor, FieldChanged serves the fields that pick from lists and fills
 * their neighbours, while FieldExit and FieldChecked deal with the accounts. In cash-book mode the
 * ledger fields hold cash-book keys, which changes their captions, type and help.
 */
#include "codebooks/own_company.h"

#include "codebooks/bank_accounts.h"
#include "codebooks/code_list.h"
#include "codebooks/code_list_pickers.h"
#include "codebooks/editor_values.h"
#include "codebooks/small_lists.h"
#include "codebooks/text_list.h"
#include "framework/field_declarations.h"
#include "framework/help_calls.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/check_digits.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>

namespace {

// Numbers count from 1 and follow the order of kSpecs and of tOwnCompany; a field added or moved
// in one of the three must be moved in the others.
enum {
    fAdr2 = 4, fBankName = 12, fAccount = 13, fBankCode = 14, fSwift = 15, fTax2 = 16, fBankLedger = 19,
    fPaymentMethod = 21, fIban = 23, fNote1 = 24, kFields = 25
};

// Relies on the three tax accounts and the bank ledger account being neighbours, fields 16 to 19.
bool IsLedgerField(int field) { return field >= fTax2 && field <= fBankLedger; }

}  // namespace

TfFMA::TfFMA() : TfSoub("fFMA") {
    Caption = "Údaje o firmě"_cp;
    // Enter on the empty list still edits: the record is made first.
    sgRol.OnKeyDown = [this, listKeys = sgRol.OnKeyDown](tControl& sender, uint16_t& key, tShiftState shift) {
        if (key == vkEnter && RecordCount < 1) {
            key = 0;
            EditRecord();
            return;
        }
        listKeys(sender, key, shift);
    };
}

std::string OwnCompanyFile() { return "fmw" + gUserCode + ".dta"; }

// The one record exists before anybody edits it.
void TfFMA::EditRecord() {
    // The blank record goes through MainBuffer, which AppendRecord writes from; the file is then
    // reopened and record 1 made current, so the inherited editor finds a record to work on.
    if (RecordCount < 1) {
        std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
        AppendRecord();
        ReopenDataFile();
        GoToRecord(1, 0);
    }
    TfSoub::EditRecord();
    // The ledger fields may have opened code lists while the editor ran.
    CloseCodeLists();
}

void TfFMA::ShowFormHelp(int) {
    static const char* const kSections[] = {
        "IČO"_utf8, "Daňové ident. číslo"_utf8, "Adresa 1", "Adresa 2", "Adresa 3", "Adresa 4", "PSČ"_utf8, "Telefon", "Fax",
        "E-mail", "Název peněžního ústavu"_utf8, "Bankovní konto"_utf8, "Kód banky"_utf8, "Specifický symbol"_utf8, "",
        "Daňový účet zákl"_utf8, "Daňový účet šníž"_utf8, "Daňový účet druhá sníž"_utf8, "Bankovní účet"_utf8, "Fakturant",
        "Způsob úhrady"_utf8};
    static const char* const kCashBookSections[] = {"Daňový klíč zákl"_utf8, "Daňovč klíč sníž"_utf8, "Daňovč klíč druhá sníž"_utf8,
                                                    "Bankovní klíč"_utf8};
    // Without an open editor the field is 0, which matches no section, and the topic is asked for
    // with an empty one. Fields 22 to 25 have no section either.
    int field = EditorForm ? EditorFieldIndex : 0;
    std::string section;
    // The cash-book captions start at the first tax field, so field 18 takes entry 2.
    if (gCashBookMode && IsLedgerField(field)) section = Utf8ToCp1250(kCashBookSections[field - fTax2]);
    else if (field >= 1 && field <= 21) section = Utf8ToCp1250(kSections[field - 1]);
    ShowHelpTopic(gCashBookMode ? "\\fj\\fma" : "fma", section);
}

// Finds the bank account already stored in the record, to show its currency beside the bank name
// from the start. An account missing from the list leaves the note as it was.
void TfFMA::BeforeEditor() {
    OpenBankAccounts();
    TfBankKody& accounts = fBankKody();
    int row = accounts.FindBankAccount(FieldDescriptors.Field(fAccount).Value);
    // Copied out before the list is closed, since the note is set afterwards.
    std::string currency = row > 0 ? accounts.Record.Currency.Get() : "";
    accounts.CloseList();
    if (row > 0) SetEditorNote(*this, fBankName, currency);
}

// Serves the fields whose captions begin with ">", each with its own list. What is put into text
// becomes the value of the field being edited; its neighbours have to be set through
// ShowEditorValue.
void TfFMA::FieldChanged(int field, std::string& text) {
    TfSoub::FieldChanged(field, text);
    if (field == fAdr2) {
        OpenTexts("provozy.dta", "Provoz");
        TfTXT1& texts = fTXT1();
        texts.ShowModal();
        // Key 13 is Enter: leaving the list by another key keeps the text as it was.
        if (texts.LastKey == 13 && texts.CurrentRecord > 0) text = texts.RecordKey(texts.CurrentRecord);
        texts.CloseList();
    } else if (field == fBankName) {
        OpenBankAccounts();
        TfBankKody& accounts = fBankKody();
        accounts.ShowModal();
        bool chosen = accounts.CurrentRecord > 0 && accounts.CurrentRecord <= accounts.RecordCount;
        tBankAccount account{};
        if (chosen) {
            accounts.ReadRecord(accounts.CurrentRecord);
            // The whole record is copied while the list is still open, because six fields and a
            // note are filled from it after closing.
            account = accounts.Record;
        }
        accounts.CloseList();
        if (!chosen) return;
        // The bank name goes back through text because it is the field being edited. The currency
        // is stored in the first note and also shown beside the bank name.
        text = account.BankName.Get();
        ShowEditorValue(*this, fAccount, account.Account.Get());
        ShowEditorValue(*this, fBankCode, account.BankCode.Get());
        ShowEditorValue(*this, fSwift, account.Swift.Get());
        ShowEditorValue(*this, fBankLedger, account.LedgerAccount.Get());
        ShowEditorValue(*this, fIban, account.Iban.Get());
        ShowEditorValue(*this, fNote1, account.Currency.Get());
        SetEditorNote(*this, fBankName, account.Currency.Get());
    } else if (IsLedgerField(field)) {
        ApplyLedgerCheck(*this, field, PickLedgerField(text));
    } else if (field == fPaymentMethod) {
        std::string method;
        if (ChoosePaymentMethod(method)) text = method;
    }
}

void TfFMA::FieldChecked(int field, std::string& text) {
    TfSoub::FieldChecked(field, text);
    if (IsLedgerField(field)) SetEditorNote(*this, field, LedgerFieldNote(text));
}

void TfFMA::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    // A blank account passes. A failed check warns and no more: the text stays and the field can
    // be left.
    if (field == fAccount && !TrimRightBlanks(text).empty() && !CheckBankAccount(text))
        Messages().ShowMessage("Chybný účet"_cp);
    if (IsLedgerField(field)) ApplyLedgerCheck(*this, field, CheckLedgerField(text));
    CloseCodeLists();
}

TfFMA& fFMA() { return TheForm<TfFMA>(); }

void OpenOwnCompany() {
    // The order matters: a file in the oldest layout is brought to the middle one first, and the
    // second call takes it from there to the present one.
    ConvertListLayout(OwnCompanyFile(), "\\dlib\\fma2004.pol", "\\dlib\\fma2014.pol");
    ConvertListLayout(OwnCompanyFile(), "\\dlib\\fma2014.pol", "\\dlib\\fma.pol");
    TfFMA& f = fFMA();
    f.MainBuffer = reinterpret_cast<uint8_t*>(&f.Record);
    f.DisplayBuffer = reinterpret_cast<uint8_t*>(&f.Shown);
    f.FieldDescriptors.Allocate(kFields);
    struct tSpec {
        const char* Caption;
        const char* Type;
        int Width;
    };
    static const tSpec kSpecs[kFields] = {
        {" I Č O  firmy  "_utf8, "X", 8},  {" D I Č         "_utf8, "X", 16}, {" Adr1 - název  "_utf8, "X", 30},
        {">Adr2 - jméno  "_utf8, "X", 30}, {" Adr3 - ulice  ", "X", 30}, {" Adr4 - město  "_utf8, "X", 30},
        {" P S Č         "_utf8, "X", 5},  {" Adr5 - stát   "_utf8, "X", 30}, {" Telefon       ", "X", 20},
        {" F a x         ", "X", 20}, {" E-mail        ", "X", 40}, {">Název banky   "_utf8, "X", 20},
        {" Číslo konta   "_utf8, "X", 19}, {" Kód banky     "_utf8, "P", 4},  {" SWIFT kód     "_utf8, "X", 15},
        {"", "L", 6},                 {"", "L", 6},                 {"", "L", 6},
        {">Bankovní účet "_utf8, "L", 6},  {" Fakturant     ", "X", 18}, {">Zp.úhrady fak."_utf8, "X", 18},
        {" Registrace    ", "X", 50}, {" IBAN          ", "X", 30}, {" Pozn.1        ", "X", 50},
        {" Pozn.2        ", "X", 50}};
    // Ordered as the fields are stored, TaxAccount2, TaxAccount1, TaxAccount3, so field 16 gets
    // the text of rate 2 and field 17 that of rate 1.
    const std::string rateTexts[] = {gVatRateText2, gVatRateText1, gVatRateText3};
    for (int i = 1; i <= kFields; ++i) {
        const tSpec& spec = kSpecs[i - 1];
        std::string caption = Utf8ToCp1250(spec.Caption), help;
        // Cash-book keys are not ledger accounts, so in that mode the four fields give up the type
        // "L" for the plain one.
        const char* type = gCashBookMode && IsLedgerField(i) ? " " : spec.Type;
        int noteColumn = 0, noteRow = 0;
        if (IsLedgerField(i)) {
            if (i < fBankLedger)
                caption = (gCashBookMode ? ">Daň. klíč "_cp : ">Daň. účet "_cp) + rateTexts[i - fTax2] + "  ";
            else if (gCashBookMode) caption = ">Bankovní klíč "_cp;
            noteColumn = i;
            noteRow = 25;
        }
        if (i == fBankName) {
            help = "CZK";
            noteColumn = 12;
            noteRow = 40;
        }
        if (i == 22) {
            noteColumn = 20;
            noteRow = 36;
        }
        DefineField(f.FieldDescriptors.Field(i), caption, 2, i, type,
                    std::string(static_cast<std::size_t>(spec.Width), ' '), noteColumn, noteRow, help);
    }
    f.OpenRecordWindow(OwnCompanyFile(), "", "", " Údaje o vlastní firmě "_cp, " F2=zápis na disk  >Enter  ESC=ven "_cp, 1,
                       1, 85, 25, 0xF0F0F0, clBlack, 5, 2, 75, 27, 0xF0F0F0, clBlack, 1, sizeof(tOwnCompany), kFields,
                       -1);
    f.EditMode = true;
    f.FieldState[fNote1] = 0;  // the currency of the chosen account
    // Packs the declared initial values into Record, and the copy taken next is the blank that
    // EditRecord appends. Both need the field definitions above to be complete.
    f.PackRecord();
    f.BlankTemplate.assign(f.MainBuffer, f.MainBuffer + sizeof(tOwnCompany));
}
