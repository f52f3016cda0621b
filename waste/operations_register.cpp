/*
 * Runs the list and editor of the firm's operations. Opening the register binds the form's buffers
 * to its records, declares the fields from a table, opens the window and keeps a blank record as
 * the template for new and deleted ones. While a record is edited, FieldExit checks each value and
 * may replace it from a pick list or from the own company's data. Deleting only marks a record and
 * sets ResortFlag; closing the list then sorts the file and drops the marked records. The single
 * form object is shared by all these steps, so the register must be opened before the others are
 * used.
 */
#include "waste/operations_register.h"

#include "codebooks/code_list.h"
#include "codebooks/editor_values.h"
#include "codebooks/own_company.h"
#include "codebooks/partner_pickers.h"
#include "framework/field_declarations.h"
#include "framework/pick_list.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/number_parse.h"
#include "runtime/read_only_mode.h"
#include "runtime/text_format.h"
#include "stock/record_sort.h"
#include "waste/waste_text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFields = 28;
// The numbers are one-based positions in kOperationFields, so a row added or moved in that table
// shifts them.
enum { fCode = 1, fIco = 2, fZuj = 3, fSubject = 4, fName = 6, fReporter = 9, fStreet = 10, fPostcode = 14,
       fPhone = 21, fFax = 22, fEmail = 23, fCollection = 26 };

struct tOperationField {
    const char* Caption;
    const char* Type;
    int Width;
    const char* Help;
};

const char* const kOptional = "(nepovinný údaj)"_utf8;
const char* const kSomeReports = "údaj povinný jen pro některá hlášení"_utf8;

// Row i - 1 declares field i. The texts are UTF-8 here and are converted to the code page when the
// register is opened.
const tOperationField kOperationFields[kFields] = {
    {" Provoz            ", "X", 12, ""},
    {" IČO               "_utf8, "P", 8, ""},
    {">IČ ZUJ            "_utf8, "P", 6, ""},
    {">Typ subj.         ", "P", 1, ""},
    {"*Kód práv.formy    "_utf8, "P", 3, kSomeReports},
    {" Název firmy/prov. "_utf8, "X", 60, ""},
    {"*Kód činnosti      "_utf8, "L", 6, kSomeReports},
    {"*Ev.č.výr./kol.sys."_utf8, "X", 12, kSomeReports},
    {"*>Druh ohlašovatele"_utf8, "X", 1, kSomeReports},
    {"-Ulice             ", "X", 48, ""},
    {"-Číslo popisné     "_utf8, "X", 5, ""},
    {"-Číslo orientační  "_utf8, "X", 5, ""},
    {" Místo             "_utf8, "X", 48, ""},
    {" PSČ               "_utf8, "X", 5, ""},
    {" Kód správ.obv.    "_utf8, "X", 4, ""},
    {"-Souřadnice X      "_utf8, "############,##R", 15, kOptional},
    {"-Souřadnice Y      "_utf8, "############,##R", 15, kOptional},
    {" Jméno             "_utf8, "X", 30, ""},
    {" Příjmení          "_utf8, "X", 30, ""},
    {" Předvolba tel.    "_utf8, "X", 6, ""},
    {" Telefon           ", "X", 15, ""},
    {"-Fax               ", "X", 15, kOptional},
    {"-E-mail            ", "X", 40, kOptional},
    {"*Počet provozoven  "_utf8, "X", 4, kSomeReports},
    {"*Počet vozidel     "_utf8, "X", 4, kSomeReports},
    {"*>Zap.do sběru KO  "_utf8, "X", 1, kSomeReports},
    {"*Zastoup.obyvatel  ", "X", 3, kSomeReports},
    {"", "X", 120, "Poznámka (nepovinný údaj)"_utf8},
};

// The form in which codes are stored and compared: " a 1" becomes "A1".
std::string CodeForm(const std::string& code) { return UpperCz(RemoveSpaces(code)); }

// A pick list of codes: the item taken sets its code, Esc leaves the value.
void PickCode(const char* caption, const std::vector<const char*>& items, const std::vector<std::string>& codes,
              std::string& text) {
    std::vector<std::string> lines;
    for (const char* item : items) lines.push_back(Utf8ToCp1250(item));
    int taken = PickFromList(10, 10, NoDialogCallback, Utf8ToCp1250(caption), lines);
    if (taken >= 1) text = codes[static_cast<std::size_t>(taken - 1)];
}

void PickSubjectType(std::string& text) {
    PickCode("Typ subjektu", {"1-firma", "2-zahraniční subjekt"_utf8, "3-občan"_utf8, "4-obec"},
             {"1", "2", "3", "4"}, text);
}

void PickReporterKind(std::string& text) {
    // The first line stores one blank, so "0-výrobce", the second, gives "0".
    PickCode("Typ ohlašovatele"_utf8, {" nehlásí se"_utf8, "0-výrobce"_utf8, "1-kolektivní systém"_utf8,
                                  "2-akreditovaný zástupce"_utf8},
             {" ", "0", "1", "2"}, text);
}

void PickCollection(std::string& text) {
    PickCode("Zapojení do systému sběru KO"_utf8,
             {" nehlásí se"_utf8, "0-provozovna NENÍ zapojena"_utf8, "1-provozovna JE zapojena"_utf8}, {" ", "0", "1"},
             text);
}

std::string OperationSortKey(const uint8_t* record) {
    tOperation operation;
    // The sort hands over raw bytes, so they are copied into a typed record before the code is
    // read.
    std::memcpy(&operation, record, sizeof operation);
    std::string key = operation.Code.Get();
    key.resize(12, '\0');  // a shorter code first, as counted strings compare
    return key;
}

}  // namespace

Tfprovozy::Tfprovozy() : TfSoub("fprovozy") {
    Caption = "Firma a její provozy"_cp;
    // The popup offers the editing keys' actions, but the form keeps them disabled.
    A1.Caption = "Oprava záznamu  &MEZERA"_cp;
    A1.OnClick = [this](tMenuItem&) { EditRecord(); };
    b1.OnClick = [this](tMenuItem&) { NewRecord(0); };
    c1.OnClick = [this](tMenuItem&) { DeleteRecord(CurrentRecord); };
    for (tMenuItem* item : {&A1, &b1, &c1}) {
        item->Visible = true;
        item->Enabled = false;
    }
}

Tfprovozy& fprovozy() {
    static Tfprovozy form;
    return form;
}

// Reading record n overwrites the form's current record. A number outside the list reads nothing
// and gives the code of the record already in the buffer.
std::string Tfprovozy::RecordKey(int n) {
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return Record.Code.Get();
}

void Tfprovozy::NewRecord(int key) {
    // The buffer still holds the last record read, so it is blanked before the base form starts
    // the new one.
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    TfSoub::NewRecord(key);
}

// Blanks the whole record and leaves "." with eleven blanks as its code, the mark that
// ResortOperations filters out.
void Tfprovozy::MarkDeleted() {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    std::string code(12, ' ');
    code[0] = '.';
    Record.Code.Set(code);
}

void Tfprovozy::DeleteRecord(int record) {
    if (DeleteAllowed && CurrentRecord >= 1 && CurrentRecord <= RecordCount &&
        Messages().AskYesNo("Zrušit záznam?"_cp)) {
        TfSoub::DeleteRecord(record);
        // The value 2 makes CloseList sort the file, which is when the marked record disappears.
        ResortFlag = 2;
    }
    Redraw();
}

// RecordKey reads into the buffer that holds the record being edited, so its bytes are saved first
// and put back after the search. The code passed in must already be in CodeForm; stored codes are
// brought to that form for the comparison.
bool Tfprovozy::CodeExists(const std::string& code) {
    std::vector<uint8_t> kept(MainBuffer, MainBuffer + sizeof(tOperation));
    bool found = false;
    for (int n = 1; n <= RecordCount && !found; ++n) found = CodeForm(RecordKey(n)) == code;
    std::copy(kept.begin(), kept.end(), MainBuffer);
    return found;
}

// The firm as a whole takes the own company's data; its street line goes to an empty street.
void Tfprovozy::FillOwnCompany() {
    OpenOwnCompany();
    TfFMA& own = fFMA();
    // When the company list is empty, this zeroed record supplies the values shown.
    tOwnCompany company{};
    if (own.RecordCount >= 1) {
        own.ReadRecord(1);
        company = own.Record;
    }
    own.CloseList();
    ShowEditorValue(*this, fIco, company.Ico.Get());
    ShowEditorValue(*this, fName, company.Adr1.Get());
    ShowEditorValue(*this, fPostcode, company.Psc.Get());
    ShowEditorValue(*this, fPhone, company.Phone.Get());
    ShowEditorValue(*this, fFax, company.Fax.Get());
    ShowEditorValue(*this, fEmail, company.Email.Get());
    if (IsBlank(EditorValue(*this, fStreet))) ShowEditorValue(*this, fStreet, company.Adr3.Get());
}

void Tfprovozy::PickMunicipalityCode(std::string& text) {
    tMunicipalityChoice choice;
    // Takes characters 7 to 12 of the chosen code, so "abcdef582786" gives "582786". The added
    // blanks keep substr within range; a code of six characters or fewer gives six blanks.
    if (PartnerPickers().PickMunicipality(choice)) text = (choice.Code + std::string(12, ' ')).substr(6, 6);
}

void Tfprovozy::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    switch (field) {
        case fCode:
            FieldWrong[fCode] = 0;
            text = CodeForm(text);
            if (!EditingExisting && RecordCount > 1 && CodeExists(text)) {
                Messages().ShowMessage("Tento provoz již existuje."_cp);
                text.clear();
                FieldWrong[fCode] = 1;
            } else if (text == "0" && RemoveSpaces(EditorValue(*this, fName)).empty()) {
                FillOwnCompany();
            }
            break;
        case fZuj:
            // Both limits are accepted, and a blank value counts as out of range. The text is not
            // tested again after the list, so Esc keeps the refused value.
            if (int zuj = StrToInt0(text); zuj < 500011 || zuj > 599999) {
                Messages().ShowMessage("Chybný kód. Je mimo rozmezí 500011-599999."_cp);
                PickMunicipalityCode(text);
            }
            break;
        case fSubject:
            if (int type = StrToInt0(text); type < 1 || type > 4) {
                Messages().ShowMessage("Chybný kód."_cp);
                PickSubjectType(text);
            }
            break;
        case fReporter:
            // Only numbers above 2 are refused, so a blank passes, unlike in the subject type.
            if (StrToInt0(text) > 2) {
                Messages().ShowMessage("Chybný kód."_cp);
                PickReporterKind(text);
            }
            break;
        case fCollection: PickCollection(text); break;
        default: break;
    }
}

void Tfprovozy::FieldChanged(int field, std::string& text) {
    switch (field) {
        case fZuj: PickMunicipalityCode(text); break;
        case fSubject: PickSubjectType(text); break;
        case fReporter: PickReporterKind(text); break;
        case fCollection: PickCollection(text); break;
        default: break;
    }
    // The picked value reaches the base form first and then goes through FieldExit, like a typed
    // one.
    TfSoub::FieldChanged(field, text);
    FieldExit(field, text);
}

void Tfprovozy::CloseList() {
    // The sort runs while the list is still open, and clearing the flag keeps a later close from
    // repeating it.
    if (ResortFlag == 2) ResortOperations();
    ResortFlag = 0;
    TfSoub::CloseList();
}

void ResortOperations() {
    Tfprovozy& f = fprovozy();
    tRecordSort sort;
    sort.Key = OperationSortKey;
    // Byte 0 is the length of the code and byte 1 its first character, so an empty code is kept
    // without looking at byte 1.
    sort.Keep = [](const uint8_t* record) { return record[0] == 0 || record[1] != '.'; };
    sort.FailureText = "Chyba pri sortu";
    SortWindowFile(f, sort);
}

void OpenOperationsRegister(const std::string& fileName) {
    ConvertListLayout(fileName, "\\dlib\\prov_puv.pol", "\\dlib\\provozy.pol");
    Tfprovozy& f = fprovozy();
    // The form reads and writes through these raw pointers, so they must point at its records
    // before the window is opened.
    f.MainBuffer = reinterpret_cast<uint8_t*>(&f.Record);
    f.DisplayBuffer = reinterpret_cast<uint8_t*>(&f.Shown);
    f.FieldDescriptors.Allocate(kFields);
    for (int i = 1; i <= kFields; ++i) {
        const tOperationField& declared = kOperationFields[i - 1];
        bool noted = *declared.Help != '\0';
        // A field without help gets no note. The last field has no caption, so its note starts in
        // column 1; the others have theirs in column 70.
        int noteColumn = !noted ? 0 : i == kFields ? 1 : 70;
        DefineField(f.FieldDescriptors.Field(i), Utf8ToCp1250(declared.Caption), 1, i, declared.Type,
                    std::string(static_cast<std::size_t>(declared.Width), ' '), noteColumn, noted ? i : 0,
                    Utf8ToCp1250(declared.Help));
    }
    f.OpenRecordWindow(fileName, " Firma a provozy ",
                       " F1,Ctrl+F1,Alt+F1=help Enter=Výběr F4=přidej Mezera=oprav F8=zruš Insert=označ F10=menu "
                       "Esc=konec Ctrl+F2=tisky"_cp,
                       " Firma a provozy ", " F1,Ctrl+F1,Alt+F1=help F12=opakuj Ctrl+F2=tisky F2=zápiš Esc=ven "_cp, 1, 2,
                       140, 35, 0xFDFDD0, 0, 3, 2, 140, 32, 0xD0D000, 0, 99999, sizeof(tOperation), kFields, -1);
    f.PackRecord();
    // The template is the packed record as it stands right after opening; taken later, it could
    // carry a real operation's data into new records.
    f.BlankTemplate.assign(f.MainBuffer, f.MainBuffer + sizeof(tOperation));
    f.ResortFlag = 0;
    bool mayChange = !ReadOnlyUser();
    // A read-only user can open and browse the list but gets none of the three rights.
    f.EditAllowed = f.NewAllowed = f.DeleteAllowed = mayChange;
}

void CloseOperationsRegister() { fprovozy().CloseList(); }
