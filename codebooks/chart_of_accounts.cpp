/*
 * Maintains the chart of accounts in CI10.DTA and serves look-ups by account number. The
 * constructor configures TfCodeList and adds menu items, among them three bulk changes: import
 * from the older code list, rotation of the analytic digits and copying one result line to
 * another. Those three give up when RefusedReadOnly returns true, work through Record one row at a
 * time and redraw at the end. Look-ups go through the shared form of fCis10(), which
 * LedgerFieldNote, for one, opens first with OpenChartOfAccounts.
 */
#include "codebooks/chart_of_accounts.h"

#include "codebooks/generic_code_list.h"
#include "platform/codepage.h"

#include <algorithm>

TfCis10::TfCis10() : TfCodeList("fCis10", 10) {
    Caption = "Účtová osnova"_cp;
    ListFile = "CI10.DTA";
    ListRecordLength = sizeof(tAccount);
    Key = {0, 6};
    NameField = {7, 30};
    DateOffset = offsetof(tAccount, ChangeDate);
    Guarded = true;
    SortsAtEveryLeave = true;
    SortsByColumn = true;
    StampsOnlyEditorSave = true;
    PrintTitle = "Účetová osnova (10)"_cp;
    ReportName = "CIS10";
    AddMenuItem("Opis1", "Opis", [this] { PrintCodeList(); });
    AddMenuItem("Posun1", "Posun analytiku", [this] { ShiftAnalytic(); });
    AddMenuItem("Nacti1", "Načti ze starého číseníku"_cp, [this] { ImportFromCodebook(); });
    AddMenuItem("Prevod1", "22 ->24", [this] { CopyResultLine22(); });
}

namespace {

// Characters from of a six-character value, counted from 1.
std::string Part(const CStr<6>& value, std::size_t from, std::size_t count) {
    // The six added blanks let a short or empty value yield blanks instead of making substr throw.
    // From "343211", position 4 and count 3 give "211".
    return (value.Get() + std::string(6, ' ')).substr(from - 1, count);
}

}  // namespace

void TfCis10::ImportFromCodebook() {
    if (RefusedReadOnly()) return;
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    TfCis01 old;
    old.SetupCodebookLayout();
    std::string previous;
    bool any = false;
    // One account may span several old entries, so a record is built up over them and appended
    // when the key changes; the entries of one account must therefore stand together. A list of
    // fewer than two records is skipped.
    for (int n = 1; old.RecordCount >= 2 && n <= old.RecordCount; ++n) {
        old.ReadRecord(n);
        const tCodebookEntry& entry = old.Record;
        if (entry.ListType.Get() != "10" || entry.Level.Get() != "6") continue;
        std::string account = entry.Key.Get();
        if (any && account != previous) {
            AppendKeepingDate();
            std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
        }
        previous = account;
        any = true;
        std::string kind = entry.LineKind.Get();
        if (kind == "00") {
            Record.Account.Set(account);
            Record.Name.Set(old.Values().substr(0, 30));
            Record.ChangeDate.Set(entry.Date.Get());
        } else if (kind == "10") {
            // U[0] packs two three-character values, the credit one first: "343211" gives 211 for
            // debit and 343 for credit.
            Record.BalanceDebit.Set(Part(entry.U[0], 4, 3));
            Record.BalanceCredit.Set(Part(entry.U[0], 1, 3));
            Record.Result21.Set(Part(entry.U[1], 4, 3));
            Record.Result22.Set(Part(entry.U[1], 1, 3));
            Record.TaxResult.Set(Part(entry.U[2], 1, 1));
            Record.FurtherLine.Set(Part(entry.U[2], 4, 3));
            Record.Correction.Set(Part(entry.U[3], 6, 1));
            Record.OpenItem.Set(Part(entry.U[4], 6, 1));
        } else if (kind == "11") {
            Record.Result24.Set(Part(entry.U[1], 4, 3));
            Record.Result25.Set(Part(entry.U[1], 1, 3));
        }
    }
    // Inside the loop an account is appended only when the next one begins, so the last is written
    // here; any is false when no entry matched.
    if (any) AppendKeepingDate();
    old.CloseList();
    Redraw();
}

void TfCis10::ShiftAnalytic() {
    if (RefusedReadOnly()) return;
    for (int n = 1; n <= RecordCount; ++n) {
        if (!IsMarked(n)) continue;
        ReadRecord(n);
        std::string account = (Record.Account.Get() + std::string(6, ' ')).substr(0, 6);
        // Rotates the last three characters one place to the right: "221001" becomes "221100".
        // Clearing the mark keeps a second run from shifting the same account again.
        Record.Account.Set(account.substr(0, 3) + account[5] + account.substr(3, 2));
        UnmarkRecord(n);
        WriteRecord(n);
    }
    Redraw();
}

void TfCis10::CopyResultLine22() {
    if (RefusedReadOnly()) return;
    for (int n = 1; n <= RecordCount; ++n) {
        ReadRecord(n);
        // Unlike the shift, this ignores the marks: Result24 is overwritten in every record.
        Record.Result24 = Record.Result22;
        WriteRecord(n);
    }
    Redraw();
}

void TfCis10::DeclareFields() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(13);
    auto define = [this](int i, const char* caption, const char* type, const std::string& initial) {
        DefineField(FieldDescriptors.Field(i), Utf8ToCp1250(caption), 2, i, type, initial, 0, 0, "");
    };
    const std::string three(3, ' ');
    define(1, "Účet        "_utf8, "L", "000000");
    define(2, "Název       "_utf8, " ", std::string(30, ' '));
    define(3, "Rozvaha MD  ", "Y", three);
    define(4, "Rozvaha Dal ", "Y", three);
    define(5, "21Výsl      "_utf8, "Y", three);
    define(6, "22Výsl      "_utf8, "Y", three);
    define(7, "24Výsl      "_utf8, "Y", three);
    define(8, "25Výsl      "_utf8, "Y", three);
    define(9, "DaňVýsl     "_utf8, "X", " ");
    define(10, "            ", "Y", three);
    define(11, "Korekce     ", "X", " ");
    define(12, "Saldo       ", "X", " ");
    define(13, "Datum změny "_utf8, " ", std::string(6, ' '));
}

tCodeListWindow TfCis10::WindowLayout() const {
    return {" Účetní osnova "_cp, " F1-Help F10=Opis F4-Nová "_cp, " CI10 ", " F2=zápis Esc=nic "_cp,
            {1, 1, 80, 20}, {45, 1, 90, 15}};
}

TfCis10& fCis10() {
    static TfCis10 form;
    return form;
}

void OpenChartOfAccounts() {
    TfCis10& list = fCis10();
    // A list already open is left as it is, so a nested call neither reopens it nor touches the
    // field states.
    if (list.IsOpen()) return;
    list.OpenList();
    list.FieldState[10] = -1;  // the further line has no caption and stays out of the editor
}

int FindAccount(const std::string& account) { return fCis10().FindCode(account); }

void AccountName(const std::string& account, std::string& name) { name = fCis10().NameOf(account); }
