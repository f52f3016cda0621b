/*
 * Keeps the list of stock movement keys. The constructor sets the file, the key and name positions
 * and the menu items the inherited code list works from; DeclareFields lays the packed record out
 * as editor fields, and RecodeAccounts rewrites account prefixes through the whole file. The form
 * is one static object, so a name lookup and the window share the same Record.
 */
#include "codebooks/movement_keys.h"

#include "platform/codepage.h"
#include "runtime/text_format.h"

TfCis15::TfCis15() : TfCodeList("fCis15", 15) {
    Caption = "Pohyby skladů"_cp;
    ListFile = "CI15.DTA";
    ListRecordLength = sizeof(tMovementKey);
    // Offset and length in the packed record. The name starts at 4 because the three-character
    // code takes four bytes.
    Key = {0, 3};
    NameField = {4, 30};
    DateOffset = offsetof(tMovementKey, ChangeDate);
    ShiftsStampDate = true;
    DeleteGoesToNextRow = false;
    SortWaitText = "Třídím seznam účtů"_cp;
    PrintTitle = "Pohyby skladů (15)"_cp;
    AddMenuItem("Opis1", "Opis", [this] { PrintCodeList(); });
    AddMenuItem("Zmena1", "Zmena 611 -> 581", [this] { RecodeAccounts(); });
}

namespace {

// The new prefix is 58 and the place in the table counted from 1: 613001 becomes 583001 and 621001
// becomes 585001. None of the new prefixes is in the table, so a second run finds nothing more to
// recode.
CStr<6> Recoded(CStr<6> account) {
    static const char* const kOld[] = {"611", "612", "613", "614", "621", "622", "623", "624"};
    std::string text = account.Get();
    for (int i = 0; i < 8; ++i)
        if (text.size() >= 3 && text.compare(0, 3, kOld[i]) == 0) return CStr<6>("58" + std::to_string(i + 1) + text.substr(3));
    return account;
}

}  // namespace

void TfCis15::RecodeAccounts() {
    if (RefusedReadOnly()) return;
    for (int n = 1; n <= RecordCount; ++n) {
        ReadRecord(n);
        for (std::size_t i = 0; i < 10; ++i) {
            tMovementAccounts row = Record.Rows[i];
            row.StockAccount = Recoded(row.StockAccount);
            row.Account = Recoded(row.Account);
            row.DeviationAccount = Recoded(row.DeviationAccount);
            Record.Rows[i] = row;
        }
        // Written back even when no account changed, so the untouched keys get a new change date
        // too.
        WriteRecord(n);
    }
    Redraw();
}

void TfCis15::DeclareFields() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(43);
    // Takes the row before the column, the reverse of DefineField.
    auto define = [this](int i, const std::string& caption, int row, int column, const char* type, int width) {
        DefineField(FieldDescriptors.Field(i), caption, column, row, type, std::string(static_cast<std::size_t>(width), ' '),
                    0, 0, "");
    };
    DefineField(FieldDescriptors.Field(1), "Pohyb ", 2, 1, "P", "000", 0, 0, "");
    define(2, " ", 1, 11, " ", 30);
    for (int i = 1; i <= 10; ++i) {
        // A row owns four consecutive fields: row 1 has 3 to 6 and row 10 has 39 to 42, which
        // leaves 43 for the change date.
        int field = 3 + 4 * (i - 1);
        define(field, IntToStrW(i, 2) + ".skladový účet "_cp, i + 1, 2, "Y", 6);
        define(field + 1, "účet "_cp, i + 1, 28, "Y", 6);
        define(field + 2, "Úč-odch. "_cp, i + 1, 42, "Y", 6);
        define(field + 3, "stř. "_cp, i + 1, 60, " ", 1);
    }
    define(43, "Datum změny "_cp, 12, 2, " ", 6);
}

tCodeListWindow TfCis15::WindowLayout() const {
    return {" Klíče ML "_cp, " F1-Help  F10=Opis  F4-Nová "_cp, " CI15 ", " F2=zápis  Esc=nic "_cp,
            {1, 1, 100, 20}, {30, 1, 110, 16}};
}

TfCis15& fCis15() {
    static TfCis15 form;
    return form;
}

void OpenMovementKeys() { fCis15().OpenList(); }

void MovementKeyName(const std::string& code, std::string& name) { name = fCis15().NameOf(code); }
