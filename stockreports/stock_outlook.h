#pragma once
// TfVize "Budoucnost výrobků ve skladu": for how many days the present stock of each product
// lasts. The issues of the chosen warehouses in the marked periods (closing archives and the
// open period) within a date interval are summed per warehouse and item; the daily consumption
// over the interval's days divides the item's present quantity in sk03.dta (report VIZE).
//
// The periods are found by listing the data folder: only names "skn1h." + three digits (any
// case) are taken, and the rows file is derived from such a name, since a "\" inside a listed
// Linux name would otherwise lead the path elsewhere.
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"

#include <string>
#include <vector>

class TfVize : public tForm {
public:
    TfVize();

    tLabel Label1{this, "Label1"}, labSrt{this, "labSrt"};
    tMemo lVybSkl{this, "lVybSkl"};
    tButton bStart{this, "bStart"};
    tProgressBar BarSrt{this, "BarSrt"};

    void FormActivate();  // the first activation loads vybrane.skl
    void FormClose();     // the memo to vybrane.skl
    void bStartClick();
    // True when the memo names no warehouse or one of its lines equals the code exactly.
    bool IsWarehouseChosen(const std::string& warehouse) const;
    // The report VIZE of the rows file (40-byte rows) for the interval, dates YYMMDD.
    void PrintStockOutlook(const std::string& rowsFile, const std::string& from, const std::string& to);

private:
    bool Activated = false;
    // The periods found: "name dd.mm.yy dd.mm.yy" into =nazvy.wrk.
    void ListPeriods();
    // The marked periods' header files; none after Esc or without marks.
    std::vector<std::string> MarkedPeriods();
    // Asks the interval ("Chybný datum" asks again); false after Esc.
    bool AskInterval(std::string& from, std::string& to);
    // The issue rows of the interval from the periods into =radky.wrk; false, with the user told,
    // when a period's document files are no whole records or the work file cannot be written.
    bool CollectIssues(const std::vector<std::string>& periods, const std::string& from, const std::string& to);
};

TfVize& fVize();
// ML 7 " Budoucnost zásob výrobků": the window shown modally.
void ShowStockOutlook();
// A listed header file name the outlook takes: "skn1h." + three digits in any case, or the
// open period's "sk01h.dta".
bool IsPeriodHeaderFile(const std::string& name);
