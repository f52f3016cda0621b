#pragma once
// What a run of the turnover summary writes beside its report, fed by the same pass over the
// stock-card entries: the export request =skvelm.wrk of the outside costing system (asked for
// by the master.job key SKVELM), and in interval mode the item states =sk03i.wrk, from which
// the closing inventory sheet SK54 prints, and the rows of the workbook \ORVENA3W\MORISTA.xlsx.
// Every file is replaced whole when the run ends.
#include "closing/period_files.h"
#include "platform/workbook.h"
#include "stock/stock_item.h"

#include <functional>
#include <string>

// One item's figures as the summary computes them: opening, receipts, price deviation, issues,
// revaluation and closing, quantities in the tracked unit when conversion is on. Nothing is
// rounded yet: each output rounds them as it keeps them.
struct tTurnoverFigures {
    double OQ = 0, OV = 0, RQ = 0, RV = 0, PD = 0, IQ = 0, IV = 0, RE = 0, CQ = 0, CV = 0;
};

class tTurnoverOutputs {
public:
    // At the start of every run: SKVELM taken and cleared, =skvelm.wrk started when it was set.
    void TakeExportRequest();
    bool ExportRequested() const { return Exporting; }
    // Interval mode, after the dialogs: the interval (YYMMDD) and the item states file.
    void StartInterval(const std::string& from, const std::string& to, bool converting);
    // Interval mode, after the report was opened, when the user asked for the spreadsheet.
    void StartWorkbook();
    // A receipt ("100") or issue ("200") of a listed warehouse dated inside the interval.
    void Movement(const tStockCardEntry& entry, const char* kind, double quantity, double amount);
    // The end of an item: its record in the item file (or the blank one of a missing item) and
    // its figures.
    void ItemDone(const tStockItem& item, const tTurnoverFigures& f);
    // Writes the files. In interval mode SKDINV is set and, unless an export request was served,
    // report SK41V is shown and the closing inventory sheet offered. A run left in its dialogs
    // never gets here and writes nothing: no request file is an export not to be made.
    void Finish(bool interval);

private:
    void Export(const std::string& warehouse, const std::string& itemNo, const std::string& date, const char* kind,
                double quantity, double amount);

    bool Exporting = false, Interval = false, Converting = false, Workbook = false;
    std::string From, To;
    std::string ExportBytes, StateBytes, WorkbookPath;
    tWorkbook Sheet;
    int WorkbookRows = 0;
};

// The closing inventory sheet SK54, which reads =sk03i.wrk; the shell installs it. Until then
// the offer's yes shows that it is not available and keeps the file.
void SetClosingInventorySheet(std::function<void()> print);
