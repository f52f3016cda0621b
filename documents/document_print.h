#pragma once
// The printed document SK19: a posted receipt, issue or revaluation as a framed form of 85
// columns (111 for a receipt at fixed prices, 6 more with the designation column): title,
// header data, one line per row with the item's name from the item file, totals, signatures
// and the accounting lines. The writer knows no window: it reads the rows from the rows file of
// the header's file set and the items through a look-up the caller gives, and writes through
// the report calls (framework/report_output.h); the caller opens and closes the report.
#include "documents/document_records.h"
#include "framework/report_output.h"
#include "runtime/record_file.h"
#include "stock/stock_item.h"

#include <functional>
#include <string>

// Where the print finds a row's item.
class tItemLookup {
public:
    virtual ~tItemLookup() = default;
    // The item of warehouse + item number; false when the item file has none.
    virtual bool FindItem(const std::string& warehouse, const std::string& itemNo, tStockItem& item) = 0;
};

// The items of SK03.dta through the second item register (TfSK1), open while the object lives.
class tSecondRegisterLookup : public tItemLookup {
public:
    tSecondRegisterLookup();
    ~tSecondRegisterLookup() override;
    tSecondRegisterLookup(const tSecondRegisterLookup&) = delete;
    tSecondRegisterLookup& operator=(const tSecondRegisterLookup&) = delete;
    bool FindItem(const std::string& warehouse, const std::string& itemNo, tStockItem& item) override;
};

// What the print takes from the installation and the user rather than from the document.
struct tDocumentPrintSetup {
    bool AveragePrices = false;   // prices printed as amount / quantity
    bool Designation = false;     // the item's designation instead of its nomenclature
    bool FormFeedFirst = false;   // every document starts on a new page
    bool WideHeadings = false;    // the browsers' and SK99's issue and revaluation headings, one blank longer
    std::string IssuedBy;         // "Vystavil:", 11 characters
    std::string ApprovedBy;       // "Schválil:", 11 characters
    // The document journal's form: no empty line before the frame, no CSV lines, "Není položka"
    // for a missing item, its own spacing of the issue and revaluation headings, and its lines
    // through Emit (the journal pages them).
    bool Journal = false;
    std::function<void(const std::string& line)> Emit;
};
// The approver of the print: the own company's clerk ("Fakturant").
std::string DocumentApprover();

// From the globals: gAveragePrices, gInstallNo against the designation installation, gFirmName
// against the BROVA prefix, and the user's name. approvedBy is cut or blank-padded to 11.
tDocumentPrintSetup DocumentPrintSetup(const std::string& approvedBy);

class tDocumentPrint {
public:
    // headerFile names the file set (as DataPath takes it) whose rows the documents have.
    tDocumentPrint(tItemLookup& items, const std::string& headerFile, tDocumentPrintSetup setup);
    // The rows from a rows file named as it is (a browser's file, "=" taken literally), beside
    // the headers of HeaderFile.
    struct tRowsFile {
        std::string Name, HeaderFile;
    };
    tDocumentPrint(tItemLookup& items, const tRowsFile& rowsFile, tDocumentPrintSetup setup);
    ~tDocumentPrint();
    tDocumentPrint(const tDocumentPrint&) = delete;
    tDocumentPrint& operator=(const tDocumentPrint&) = delete;

    // record: the header's record number in its file, which names a header whose rows run
    // past the rows file.
    void PrintDocument(const tDocHeader& header, int32_t record);
    // One of several documents on one report: a form feed first when it would overflow the page
    // (gPageLines), two empty lines after it.
    void PrintInBatch(const tDocHeader& header, int32_t record);

    double TotalDeviation() const { return Deviation; }  // of the last document printed

    // The price check SK99 prints a note after a row's line ('' for none).
    std::function<std::string(const tDocRow& row)> RowNote;

private:
    tItemLookup& Items;
    std::string HeaderFile;
    tDocumentPrintSetup Setup;
    tRecFile Rows;
    int LinesUsed = 0;
    double Quantity = 0, Amount = 0, Deviation = 0, Received = 0;

    std::string DashLine(int dashes) const;
    void Line(const std::string& line);
    void PrintRow(const tDocHeader& header, int rowNo, const tDocRow& row, bool fixedReceipt);
    void PrintAccounts(const tDocHeader& header);
};

// Every marked header of a header window (TfPVH's kind), in file order, into the report SK19,
// opened and closed here; the marks are removed. The caller shows the report.
template <class tHeaderWindow>
void PrintMarkedHeaders(tHeaderWindow& window, tDocumentPrint& print) {
    OpenReport("SK19", 120);
    for (int p = 1; p <= window.RecordCount; ++p) {
        int record = window.OrderToRecord(window.RowToRecord(p));
        if (!window.IsMarked(record)) continue;
        window.ReadRecord(p);
        window.UnmarkRecord(record);
        print.PrintInBatch(window.Header, record);
    }
    CloseReport();
    window.MarkedCount = 0;
    window.RangeStart = window.RangeEnd = 0;
}
