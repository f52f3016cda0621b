#pragma once
// The document selection: each user keeps 40 rows of criteria in skpvvk<user>.dta, edits them
// in the window TfPVVK, and closing the window joins the rows of the posted documents that pass
// (and the amount and date bounds) with their headers into =sk01.wrk, sorted for one overview.
// The documents come from the open period, one past closing or a range of closings.
//
// The mode string: character 1 the kind ("V" issues, "P" receipts, "X" or " " every document),
// character 2 the overview ('1' cost centre, '2' job order, '3' movement kind, '5' designation,
// '7' the job-order movements), then the closing NNN and, for a range, the last closing.
#include "documents/document_records.h"
#include "stockreports/criteria_rows.h"
#include "stockreports/criteria_window.h"
#include "stockreports/document_line.h"

#include <functional>
#include <string>
#include <vector>

extern int gSelectedDocs;  // headers that passed the last document selection

// The seven criteria columns in record order.
const std::vector<tCriterionColumn>& DocumentCriteriaColumns();

// The sort key of a line for the overview: its first 30 characters order the lines.
// documentList: the job-order overview lists documents (document before item).
std::string DocumentSelectionKey(const tDocumentLine& line, char overview, bool documentList);

// The field at offset 114 of a row's line: a receipt's price deviation (quantity × price
// rounded to 2 decimals, minus the amount), 0 for other kinds; the row price at average prices.
double DocumentLineDeviation(const tDocRow& row, char kindClass, bool averagePrices);

class TfPVVK : public tCriteriaWindow {
public:
    TfPVVK();
    tDocumentCriteria Record{}, Shown{};

    // Creates the criteria file when it is missing or empty and opens the window on it; the
    // launcher shows it, sets Mode and AskBounds, clears DocumentsFound and calls CloseList,
    // which runs the selection.
    void PrepareDocumentSelection();
    // Compacts the criteria and writes them back; unless only compacting, asks the bounds and
    // writes the selected lines into =sk01.wrk.
    void EvaluateDocumentSelection(bool compactOnly);
    bool MatchDocumentCriteria(const tDocHeader& header) const;

    // F8 also sets the date bounds back.
    void DeleteRecord(int) override;

    std::string Mode;
    bool AskBounds = false;
    bool DocumentsFound = false;
    // The state of the last evaluation.
    bool DocumentList = false;
    tDesignationPart DesignationPart;
    double AmountFrom = 0, AmountTo = 99'999'999;
    std::string DateFrom, DateTo;  // YYMMDD; DateTo empty: no upper limit

private:
    std::vector<std::vector<std::string>> ColumnTests;  // per column its values; empty passes

    void Evaluate(bool compactOnly) override { EvaluateDocumentSelection(compactOnly); }
    void AskAmountAndDates();
    int RunSelection(const std::string& itemFile);
};

TfPVVK& fPVVK();
std::string DocumentCriteriaFileName();  // skpvvk<user>.dta

// ---- The launchers of the document overviews ----

// When the launcher makes the item selection that the report reads its items from: after the
// documents, hidden, over sk03.dta and only for the open period; or before them, shown, over the
// period's items (for a range its last closing).
enum class tOverviewItems { AfterDocuments, BeforeDocuments };
// kindAndOverview as "V1"; the report (reportName its routine's name) gets its argument: the kind
// letter (none for " "), then for a past closing NNN, for a range NNN + the first closing. The
// steps go through ReportSteps().
void RunDocumentOverview(const std::string& kindAndOverview, tOverviewItems items, const std::string& reportName,
                         const std::function<void(const std::string& argument)>& report);
