#include "codebooks/chart_of_accounts.h"

#include "platform/codepage.h"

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
}

void TfCis10::DeclareFields() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(13);
    auto define = [this](int i, const char* caption, const char* type, const std::string& initial) {
        DefineField(FieldDescriptors.Field(i), Utf8ToCp1250(caption), 2, i, type, initial, 0, 0, "");
    };
    const std::string three(3, ' ');
    define(1, "Účet        ", "L", "000000");
    define(2, "Název       ", " ", std::string(30, ' '));
    define(3, "Rozvaha MD  ", "Y", three);
    define(4, "Rozvaha Dal ", "Y", three);
    define(5, "21Výsl      ", "Y", three);
    define(6, "22Výsl      ", "Y", three);
    define(7, "24Výsl      ", "Y", three);
    define(8, "25Výsl      ", "Y", three);
    define(9, "DaňVýsl     ", "X", " ");
    define(10, "            ", "Y", three);
    define(11, "Korekce     ", "X", " ");
    define(12, "Saldo       ", "X", " ");
    define(13, "Datum změny ", " ", std::string(6, ' '));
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
    if (list.IsOpen()) return;
    list.OpenList();
    list.FieldState[10] = -1;  // the further line has no caption and stays out of the editor
}

int FindAccount(const std::string& account) { return fCis10().FindCode(account); }

void AccountName(const std::string& account, std::string& name) { name = fCis10().NameOf(account); }
