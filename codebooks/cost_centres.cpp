/*
 * Keeps the list of cost centres on top of TfCodeList: the constructor sets the file, key, sorting
 * and menu, and the overrides supply fields, rows and report. The lookups, the import and the
 * rotation work through the single form that fCis30 returns, whose Record is their common buffer.
 * A caller therefore takes the fields it needs before the next lookup. Heading rows stand in the
 * same file, and FindCostCentre tells them apart by a negative result.
 */
#include "codebooks/cost_centres.h"

#include "codebooks/generic_code_list.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>

TfCis30::TfCis30() : TfCodeList("fCis30", 30) {
    Caption = "Střediska"_cp;
    ListFile = "CI30.DTA";
    ListRecordLength = sizeof(tCostCentre);
    // Offset and width within the record: the code takes 5 characters and one more byte, so the
    // name starts at 6.
    Key = {0, 5};
    NameField = {6, 30};
    DateOffset = offsetof(tCostCentre, ChangeDate);
    Guarded = true;
    SortsAtEveryLeave = true;
    SortsByColumn = true;
    SortWaitText = "Třídím střediska"_cp;
    ReportWidth = 132;
    FirstLineCounter = 200;
    AddMenuItem("Nacti1", "Načti z číselníku"_cp, [this] { ImportFromCodebook(); });
    AddMenuItem("Opis1", "Opis", [this] { PrintCodeList(); });
    AddMenuItem("Zmen1", "Změň střediska"_cp, [this] { RotateCodes(); });
}

void TfCis30::DeclareFields() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(10);
    auto define = [this](int i, const char* caption, const char* type, const std::string& initial) {
        DefineField(FieldDescriptors.Field(i), Utf8ToCp1250(caption), 2, i, type, initial, 0, 0, "");
    };
    define(1, "Středisko   "_utf8, "P", "00000");
    define(2, "Název       "_utf8, " ", std::string(30, ' '));
    define(3, "Název 2     "_utf8, " ", std::string(30, ' '));
    define(4, "Jen nadpis  ", " ", " ");
    define(5, "Typ         ", " ", " ");
    define(6, "Účet skladu "_utf8, " ", std::string(6, ' '));
    define(7, "Činnost     "_utf8, "Y", std::string(3, ' '));
    define(8, "Skl.pol. od ", "Y", std::string(6, ' '));
    define(9, "Skl.pol. do ", "Y", std::string(6, ' '));
    define(10, "Datum změny "_utf8, " ", std::string(6, ' '));
    PresetHeads = true;
    ColumnCount = 10;
    ColumnHeads.clear();
    // The heads stand in the order RowText shows, with name 2 last, and not in field order.
    for (const char* head : {"Střed"_utf8, "Název"_utf8, "Nad", "Typ", "Úč.skl"_utf8, "Činn"_utf8, "Sk od", "Sk do", "Datum", "Název 2"_utf8})
        ColumnHeads.push_back(Utf8ToCp1250(head));
}

tCodeListWindow TfCis30::WindowLayout() const {
    return {" Střediska "_cp, " F1-Help  F10=Opis  F4-Nová  "_cp, " CI30 ", " F2=zápis  Esc=nic "_cp,
            {1, 1, 80, 20}, {45, 1, 90, 15}};
}

// Fields in record order, except name 2, which the last column shows.
std::string TfCis30::RowText(int n) {
    TfCodeList::RowText(n);
    std::string name2 = ColumnText[2];
    ColumnText.erase(ColumnText.begin() + 2);
    // Name 2 was at index 2; nine columns remain after the erase, so index 9 is the end.
    ColumnText.insert(ColumnText.begin() + 9, name2);
    std::string text;
    for (int i = 0; i < 10; ++i) text += ColumnText[static_cast<std::size_t>(i)] + " ";
    return text;
}

void TfCis30::PrintPageHeader(int page) {
    PrintLine(gFirmName + std::string(13, ' ') + "TYP: 30" + " " + std::string(33, ' ') + "L:" + IntToStrW(page, 3) +
              " D:" + WorkDate());
    PrintLine("");
    PrintLine("Středisko Název                      Název 2                        "_cp + "T Účet   Čin Pol.Od Pol.Do"_cp);
    // The rule is as wide as the fields of PrintedLine: 5+30+30+1+6+3+6+6 = 87 characters and 7
    // blanks between them.
    PrintLine(std::string(94, '='));
    PrintLine("");
}

std::string TfCis30::PrintedLine(int n) {
    ReadRecord(n);
    std::string line;
    for (const std::string& field : {Record.Code.Get(), Record.Name.Get(), Record.Name2.Get(), Record.Type.Get(),
                                     Record.Account.Get(), Record.Activity.Get(), Record.ItemFrom.Get(), Record.ItemTo.Get()})
        line += field + " ";
    return line;
}

// Several lines of the old list make up one cost centre. They are collected in Record while the
// code stays the same and appended when it changes, so the lines of one code must stand together;
// otherwise they give separate records.
void TfCis30::ImportFromCodebook() {
    if (RefusedReadOnly()) return;
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    TfCis01 old;
    old.SetupCodebookLayout();
    std::string previous;
    bool any = false;
    for (int n = 1; old.RecordCount >= 2 && n <= old.RecordCount; ++n) {
        old.ReadRecord(n);
        const tCodebookEntry& entry = old.Record;
        if (entry.ListType.Get() != "30") continue;
        // The key's first character is skipped; the added blanks keep substr in range and a short
        // code five characters long.
        std::string code = (entry.Key.Get() + "      ").substr(1, 5);
        std::string level = entry.Level.Get();
        // A level below 5 keeps only that many leading characters: level "2" turns "12345" into
        // "12...", while level "5" leaves the code whole.
        if (level != "5" && !level.empty() && level[0] >= '0' && level[0] < '5')
            for (int i = level[0] - '0'; i < 5; ++i) code[static_cast<std::size_t>(i)] = '.';
        if (any && code != previous) {
            AppendKeepingDate();
            std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
        }
        previous = code;
        any = true;
        std::string kind = entry.LineKind.Get();
        Record.Heading.Set(kind == "00" && level < "5" ? "A" : " ");
        Record.Code.Set(code);
        if (kind == "00") {
            Record.Name.Set(old.Values().substr(0, 30));
            Record.ChangeDate.Set(entry.Date.Get());
        } else if (kind == "01") {
            Record.Name2.Set(old.Values().substr(0, 30));
            Record.ChangeDate.Set(entry.Date.Get());
        } else if (kind == "10") {
            Record.Activity.Set((entry.U[1].Get() + "      ").substr(3, 3));
            Record.Account.Set(entry.U[4].Get());
            Record.ItemFrom.Set(entry.U[2].Get());
            Record.ItemTo.Set(entry.U[3].Get());
            Record.Type.Set((entry.U[0].Get() + "      ").substr(5, 1));
        } else if (kind == "11") {
            Record.Name2.Set(FitText("STR:" + entry.U[0].Get(), 30));
        }
    }
    // The last centre has no change of code after it, so it is appended here.
    if (any) AppendKeepingDate();
    old.CloseList();
    Redraw();
}

void TfCis30::RotateCodes() {
    if (RefusedReadOnly()) return;
    for (int n = 1; n <= RecordCount; ++n) {
        ReadRecord(n);
        std::string code = Record.Code.Get();
        // The code "12345" becomes "23451"; an empty code has no first character to move and stays
        // empty.
        if (!code.empty()) Record.Code.Set(code.substr(1) + code[0]);
        WriteRecord(n);
    }
    Redraw();
}

TfCis30& fCis30() {
    static TfCis30 form;
    return form;
}

void OpenCostCentres() { fCis30().OpenList(); }

int FindCostCentre(const std::string& code) {
    TfCis30& list = fCis30();
    int found = list.FindCode(code);
    // Negating keeps the row: a heading in record 7 gives -7, which callers reject but can still
    // use to place the list.
    if (found >= 1 && list.Record.Heading.Get() != " ") found = -found;
    return found;
}

void CostCentreName(const std::string& code, std::string& name) {
    TfCis30& list = fCis30();
    name = list.NameOf(code);
    // Without this the fields of an earlier lookup could remain in Record and pass for those of
    // the unknown code.
    if (list.FoundRecord < 1) std::copy(list.BlankTemplate.begin(), list.BlankTemplate.end(), list.MainBuffer);
}
