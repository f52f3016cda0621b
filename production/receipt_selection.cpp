/*
 * Lets the user choose receipts in the document register and turns them into input for an
 * evaluation: a mark file with the chosen header numbers and a work plan with a row for each
 * receipt row. The choice comes from a range, from single marks or from criteria asked for a
 * longer range. tReceiptChoice decides on each header, and SelectReceiptsForEvaluation walks the
 * headers, copies their rows and writes the plan at the end.
 */
#include "production/receipt_selection.h"

#include "documents/document_records.h"
#include "documents/generated_posting.h"
#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/work_plans.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "stockreports/criteria_rows.h"
#include "stockreports/register_choice.h"

#include <vector>

namespace {

// Stands for no end date: tReceiptChoice compares the criteria's To with this text and then sets
// no upper bound.
constexpr const char* kOpenDateTo = "3112l5";

// Unchanged defaults mean that no criteria were given, which Defaults finds by comparing with a
// fresh object. A changed default therefore also changes when the criteria apply.
struct tReceiptCriteria {
    std::string Warehouse = "00000", Centre = "00000", Kind = "1**", From = "      ", To = kOpenDateTo;
    bool Defaults() const { return *this == tReceiptCriteria{}; }
    bool operator==(const tReceiptCriteria&) const = default;
};

// The letter form the criteria are entered in: a 0 or 1 as the tens of the year becomes "O" or
// "l" (a date of 2000-2019 so sorted after 1999).
std::string LetterForm(std::string date) {
    // Padded to six characters so that position 4, the tens of the year in DDMMYY, exists even in
    // an empty date. 150312 becomes 1503l2 and 010305 becomes 0103O5.
    date = (date + "      ").substr(0, 6);
    if (date[4] == '0') date[4] = 'O';
    if (date[4] == '1') date[4] = 'l';
    return date;
}

// YYYYMMDD of a DDMMYY date in digits or in the letter form.
std::string DateKey(const std::string& date) { return AddCentury(SwapDate6(NormalizeDate6(date))); }

// False when the user left the criteria.
bool AskCriteria(tReceiptCriteria& c) {
    if (!PromptFields(25, 12, NoDialogCallback, "Zadejte kriteria pro výběr příjemek"_cp,
                      {" Sklad                XXXXX nebo 00000 -> všechny ravoro   "_cp, c.Warehouse,
                       " Středisko            XXXXX nebo 00000 -> všechna střediska"_cp, c.Centre,
                       " Druh pohybu                                Příjemky = 1** "_cp, c.Kind,
                       " Datum OD             DDMMRR                               "_cp, c.From,
                       " Datum DO             DDMMRR                               "_cp, c.To},
                      {4, 5}))
        return false;
    // The answers are taken by position, so the indexes must follow the order of the prompts
    // above.
    c.Warehouse = ZeroFilledCode(gAnswers[0], 5);
    c.Centre = ZeroFilledCode(gAnswers[1], 5);
    c.Kind = ZeroFilledCode(gAnswers[2], 3);
    c.From = LetterForm(TypedDate6(gAnswers[3]));
    c.To = LetterForm(TypedDate6(gAnswers[4]));
    return true;
}

class tReceiptChoice {
public:
    tReceiptChoice(const std::string& mode, const tReceiptCriteria& criteria, TfPVHS& list)
        : Mode(mode), Criteria(criteria), List(list), ByCriteria(!criteria.Defaults()) {
        // A blank date leaves its bound empty, that is open.
        if (!TrimRightBlanks(criteria.From).empty()) From = DateKey(criteria.From);
        if (criteria.To != kOpenDateTo && !TrimRightBlanks(criteria.To).empty()) To = DateKey(criteria.To);
    }

    // Changed criteria replace the marks altogether. Otherwise every document in the walked range
    // passes, or, if there are single marks, only the marked ones.
    bool Chosen(int32_t n, const tDocHeader& header, int singleMarks) const {
        std::string kind = header.MovementKind.Get();
        bool picked = ByCriteria ? MatchesWildcard(kind, Criteria.Kind, 3) &&
                                       (Criteria.Warehouse == "00000" || Criteria.Warehouse == header.Warehouse.Get()) &&
                                       (Criteria.Centre == "00000" || Criteria.Centre == header.CostCentre.Get())
                                 : singleMarks == 0 || List.IsMarked(n);
        // Holds whatever kind was entered: only movement kinds beginning with 1 are receipts.
        if (!picked || kind.empty() || kind[0] != '1') return false;
        std::string flags = header.Indicator.Get();
        // An empty mode leaves out documents with R as the second indicator character; other modes
        // take them.
        if (Mode.empty() && flags.size() >= 2 && flags[1] == 'R') return false;
        std::string date = DateKey(header.DocDate.Get());
        // Both bounds are inclusive. Year-first keys of equal length compare as text in date
        // order.
        return (From.empty() || date >= From) && (To.empty() || date <= To);
    }

private:
    std::string Mode;
    tReceiptCriteria Criteria;
    TfPVHS& List;
    bool ByCriteria;
    std::string From, To;  // YYYYMMDD; empty: no bound
};

}  // namespace

void SelectReceiptsForEvaluation(const std::string& mode) {
    if (FileLength(DataPath(kDocHeaderFile)) < 1) return ShowWarning("Žádná data pro vyhodnocení"_cp);
    if (!WholeDocumentFiles(kDocHeaderFile)) return;
    tRegisterChoice shown(kDocHeaderFile,
                          "  Ctrl Z - začátek úseku Ctrl K - konec úseku  nebo Ins-Označ pro rozpis  F3-Hledej  Esc-konec  "_cp);
    TfPVHS& list = shown.Form;
    int first = list.RangeStart == 0 ? 1 : list.RangeStart, last = list.RangeEnd;
    // The range marks its own documents; only marks beyond it were set with Insert.
    int rangeMarks = list.RangeStart > 0 && list.RangeEnd >= list.RangeStart ? list.RangeEnd - list.RangeStart + 1 : 0;
    // With a range from 5 to 9 and 7 documents marked, 5 belong to the range and 2 are single
    // marks.
    int singleMarks = list.MarkedCount - rangeMarks;
    bool range = list.RangeStart != 0 || list.RangeEnd != 0;
    if (!range && singleMarks <= 0) return;
    tReceiptCriteria criteria;
    // Criteria are asked only when the range spans more than one document.
    bool longRange = range && last > first;
    if (longRange && !AskCriteria(criteria)) return;
    std::string plan = "######";
    // Mode P asks for no number and files the plan under "######". Otherwise a single document
    // without extra marks goes under 000000 unasked.
    if (mode != "P") {
        plan = "000000";
        if ((longRange || singleMarks > 0) &&
            !PromptText(20, 12, "Zadejte číslo plánu pod kterým se má provést vyhodnocení"_cp, plan))
            return;
        plan = UpperCz(ZeroFilledCode(plan, 6));
    }
    tReceiptChoice choice(mode, criteria, list);
    tRecFile headers, rows, marks;
    OpenRecFile(headers, kDocHeaderFile, "i", sizeof(tDocHeader));
    if (!headers.IsOpen()) return;
    OpenRecFile(rows, kDocRowFile, "i", sizeof(tDocRow));
    OpenRecFile(marks, kReceiptMarksFile, "o", sizeof(tReceiptMark));
    if (!rows.IsOpen() || !marks.IsOpen()) return;
    std::vector<tPlanRow> planRows;
    // No end of range means reading on to the last header; an end beyond the file is cut to its
    // record count.
    int32_t end = last == 0 ? headers.RecCount : std::min(last, headers.RecCount);
    tDocHeader header;
    tDocRow row;
    for (int32_t n = first; n <= end; ++n) {
        SeekRec(headers, n);
        ReadRec(headers, &header);
        if (!choice.Chosen(n, header, singleMarks)) continue;
        tReceiptMark mark;
        mark.Plan.Set(plan);
        mark.RecNo = n;
        // Written before the rows are checked, so a receipt whose rows lie outside the row file is
        // still marked, though it adds no products.
        WriteRec(marks, &mark);
        // Rows outside the row file are none: nothing is read past its end.
        int64_t firstRow = header.FirstRow;
        if (firstRow < 0 || firstRow + header.RowCount > rows.RecCount) continue;
        // FirstRow counts from 0 and records from 1, so FirstRow 0 is record 1. The rows of a
        // document lie together and are then read in sequence.
        SeekRec(rows, static_cast<int32_t>(firstRow + 1));
        for (int k = 0; k < header.RowCount; ++k) {
            ScanRec(rows, &row);
            tPlanRow product;
            product.Warehouse.Set(header.Warehouse.Get());
            product.Product.Set(row.ItemNo.Get());
            product.Quantity = row.Quantity;
            product.CostCentre.Set(header.CostCentre.Get());
            // The job field carries the receipt's document number behind four blanks.
            product.Job.Set("    " + header.DocNo.Get());
            planRows.push_back(product);
        }
    }
    CloseRecFile(headers);
    CloseRecFile(rows);
    CloseRecFile(marks);
    // Called even when nothing was chosen; the warning only follows.
    WriteWorkPlan(ReceiptPlanPair(), plan, planRows, true);
    if (planRows.empty()) ShowWarning("    PODLE ZADANÉHO VÝBĚRU NENALEZENY ŽÁDNÉ PŘÍJEMKY"_cp);
}
