/*
 * Selects stock documents by the user's criteria and writes their rows, joined with header data
 * and sorted for one overview, to =sk01.wrk. RunDocumentOverview builds the mode string and runs
 * the steps; the window TfPVVK keeps the criteria rows, and EvaluateDocumentSelection turns them
 * into column tests and bounds before RunSelection starts the sort. The sort pulls its input from
 * tDocumentScan, one period after another, and its output goes to the file in blocks. Mode carries
 * the choice through all this: the kind, the overview, then no, one or two closing numbers of
 * three digits.
 */
#include "stockreports/document_selection.h"

#include "closing/period_files.h"
#include "documents/document_print.h"
#include "documents/stock_copy.h"
#include "framework/dialog_results.h"
#include "framework/help_calls.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stockreports/item_selection.h"
#include "stockreports/overview_rules.h"
#include "stockreports/report_steps.h"

#include <algorithm>
#include <cstring>

// Counts documents whose header passed, not lines written: a document still counts when none of
// its rows reaches the sort. RunSelection resets it, and both the sort's output step and
// EvaluateDocumentSelection rely on it.
int gSelectedDocs = 0;

namespace {

// Must hold the longest key. Overview 5 needs 15 + 5 + 9 + 6 + 2 = 37 characters at full field
// widths.
constexpr int kKeyCapacity = 40;
constexpr int kKeyCompared = 30;  // characters of the key that order the lines
// The line comes first, then the key's length byte and its text: 120 + 1 + 40 = 161 bytes.
constexpr int kSortRecordSize = static_cast<int>(sizeof(tDocumentLine)) + kKeyCapacity + 1;
constexpr int kWriteBlock = 512;
// DDMMYY like the typed dates; SwapDate6 makes it 291231 for comparing.
constexpr const char* kDocumentSelectionNoUpperDate = "311229";

// Each criteria column with the header field it is compared with, in the order of the test.
struct tDocumentColumnTest {
    std::size_t Column;  // index into DocumentCriteriaColumns()
    std::size_t HeaderOffset;
};
// A header must pass each column in turn and the tests change nothing, so the order decides how
// early a header fails, not whether it does. The numbers are positions in
// DocumentCriteriaColumns() and must follow any change there.
const tDocumentColumnTest kTestOrder[] = {
    {0, offsetof(tDocHeader, Warehouse)}, {1, offsetof(tDocHeader, CostCentre)},
    {2, offsetof(tDocHeader, Job)},       {4, offsetof(tDocHeader, Indicator)},
    {5, offsetof(tDocHeader, Text)},      {3, offsetof(tDocHeader, MovementKind)},
    {6, offsetof(tDocHeader, OutsideDocNo)},
};

// The first 30 characters of the keys behind the lines, as counted strings in byte order.
bool DocumentSelectionSortLess(const void* first, const void* second) {
    // The view compares characters as unsigned bytes, so accented letters, above 127 in the code
    // page, come after the plain ones. A key that is the beginning of a longer one sorts first.
    auto key = [](const void* record) {
        const auto* bytes = static_cast<const unsigned char*>(record) + sizeof(tDocumentLine);
        std::size_t length = std::min<std::size_t>({bytes[0], kKeyCapacity, kKeyCompared});
        return std::string_view(reinterpret_cast<const char*>(bytes + 1), length);
    };
    return key(first) < key(second);
}

// An empty bound is stored as six blanks, which EvaluateDocumentSelection reads back as not set.
std::string StoredDate(const std::string& yymmdd) { return yymmdd.empty() ? Spaces(6) : SwapDate6(yymmdd); }

// A typed bound: DDMMYY, blanks for an empty answer; false for a date that is not one.
bool TypedDate(const std::string& answer, std::string& date) {
    return ReadTypedDate6(answer, date) != tTypedDate::Invalid;
}

// The closing after this one; none after 999, so a range never wraps.
std::string NextClosing(const std::string& closing) {
    int next = StrToInt0(closing) + 1;
    return next > 999 ? "" : FormatPic("@@@", next);
}

// The item file of the designations.
std::string DesignationItemFile(const std::string& mode) {
    // Positions in the mode: "P5" is the open period and takes the item selection's file, "P5012"
    // gives skn3.012, and the range "P5012015" gives skn3.015, the items of its last closing.
    if (mode.size() < 5) return kItemSelectionFile;
    return "skn3." + (mode.size() >= 8 ? mode.substr(5, 3) : mode.substr(2, 3));
}

}  // namespace

const std::vector<tCriterionColumn>& DocumentCriteriaColumns() {
    using K = tCriterionKind;
    // The order here is also the order of ColumnTests and of the indexes in kTestOrder. Being
    // static, the list can be handed out by reference.
    static const std::vector<tCriterionColumn> columns = {
        {offsetof(tDocumentCriteria, Warehouse), 5, K::Wildcard},  {offsetof(tDocumentCriteria, CostCentre), 5, K::Wildcard},
        {offsetof(tDocumentCriteria, Job), 10, K::Wildcard},       {offsetof(tDocumentCriteria, MovementKind), 3, K::Wildcard},
        {offsetof(tDocumentCriteria, Indicator), 3, K::Wildcard},  {offsetof(tDocumentCriteria, Text), 20, K::Text},
        {offsetof(tDocumentCriteria, OutsideDocNo), 10, K::Text},
    };
    return columns;
}

// The field an overview groups by leads the key, and warehouse, item, document and row follow to
// order the lines within a group. The job list puts the document before the item, so the rows of
// one document stay together. DocumentSelectionSortLess looks at the first kKeyCompared
// characters, so whatever a longer key holds beyond them has no effect on the order.
std::string DocumentSelectionKey(const tDocumentLine& line, char overview, bool documentList) {
    std::string warehouse = line.Warehouse.Get(), item = line.ItemNo.Get(), doc = line.DocNo.Get();
    std::string row = line.RowNo.Get(), job = line.Job.Get();
    switch (overview) {
    case '1': return line.CostCentre.Get() + warehouse + item + doc + row;
    case '2': return documentList ? job + warehouse + doc + row + item : job + warehouse + item + doc + row;
    case '3': return line.MovementKind.Get() + warehouse + item + doc + row;
    case '5': return line.Designation.Get() + warehouse + item + doc + row;
    case '7': {
        // Padded to the full ten characters because substr(5) throws on a string shorter than
        // five, and because a shorter job would shift the parts behind it.
        std::string padded = job;
        padded.resize(10, ' ');
        return JobKey(padded) + padded.substr(5) + warehouse + item + line.MovementKind.Get() + doc;
    }
    default: return warehouse + item + doc + row;
    }
}

// At average prices the field carries the row's price instead of a difference. Otherwise receipts
// alone get a deviation: 3 pieces at 0.333 make 0.999, rounded to 1.00, and against an amount of
// 0.99 that leaves 0.01.
double DocumentLineDeviation(const tDocRow& row, char kindClass, bool averagePrices) {
    if (averagePrices) return row.Price;
    if (kindClass != '1') return 0;
    double quantity = row.Quantity, price = row.Price;
    return RoundCurr2(Currency::FromDouble(quantity * price)).ToDouble() - double(row.Amount);
}

// ---- The window ----

TfPVVK::TfPVVK() : tCriteriaWindow("fPVVK", DocumentCriteriaColumns(), &Record, sizeof Record) {}

// The user code in the name gives each user separate criteria.
std::string DocumentCriteriaFileName() { return "skpvvk" + gUserCode + ".dta"; }

// Lays out the criteria window over the user's file. When the file cannot be made it returns
// before Prepared is set.
void TfPVVK::PrepareDocumentSelection() {
    std::string fileName = DocumentCriteriaFileName();
    if (!MakeCriteriaFile(fileName)) return;
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(7);
    struct tDeclared {
        int Column;
        const char* Type;
        std::size_t Width;
        const char* Ruler;
        const char* Heading;  // UTF-8
    };
    // Listed in the order of the fields in tDocumentCriteria. A column starts two places behind
    // the end of the one before, as in 2 + 5 + 2 = 9, and the last one three behind: 38 + 20 + 3 =
    // 61.
    const tDeclared declared[] = {{2, " ", 5, "12345", "Sklad"},      {9, " ", 5, "12345", "Střed"_utf8},
                                  {16, " ", 10, "1234567890", "Zakázka"_utf8}, {28, " ", 3, "123", "DP"},
                                  {33, " ", 3, "123", "IND"},         {38, "X", 20, "", "Text"},
                                  {61, "X", 10, "", "Doklad"}};
    Headings.clear();
    for (int i = 1; i <= 7; ++i) {
        const tDeclared& d = declared[i - 1];
        Headings.push_back(Utf8ToCp1250(d.Heading));
        // The descriptors count from 1, the table from 0. A field with an empty ruler gets 0 for
        // the ruler's position.
        DefineField(FieldDescriptors.Field(i), "", d.Column, 1, d.Type, Spaces(static_cast<int>(d.Width)),
                    *d.Ruler ? d.Column : 0, *d.Ruler ? 2 : 0, d.Ruler);
    }
    PresetHeads = true;
    ColumnCount = 1;
    // Over the values of a row, and as wide as a row: the one column is as wide as its heading.
    ColumnHeads = {"Sklad  Střed  Zakázka     DP   IND  Text                  Doklad     "_cp};
    OpenRecordWindow(fileName, "Ravoro",
                     " Mezera-oprav  Esc-Konec  F5-uspořádání kritérií F7-výmaz řádku  F8-výmaz všech kritérií "_cp,
                     " Výběrové kritérium "_cp, " F2-zápis  Esc-nic "_cp, 2, 2, 97, 25, 0xFDFDF0, 0xFFD0D0, 2, 5, 85, 9,
                     0xE0E0E0, 0x000000, 9999, sizeof(tDocumentCriteria), 7, -1);
    Caption = "Výběrová kritéria pro výběr příjemek-výdejek "_cp;
    sgRol.Font = {"Courier", 10, 0, clBlack};
    EditMode = true;
    Prepared = true;
}

void TfPVVK::DeleteRecord(int current) {
    // Removing a criteria row also puts the user's stored date bounds back to their defaults, so
    // dates from an earlier selection do not carry over.
    SetJobParam("SKDOD" + gUserCode, Spaces(6));
    SetJobParam("SKDDO" + gUserCode, kDocumentSelectionNoUpperDate);
    tCriteriaWindow::DeleteRecord(current);
}

// ---- The selection ----

bool TfPVVK::MatchDocumentCriteria(const tDocHeader& header) const {
    // Values within a column are alternatives, and the columns must hold together. The criteria
    // rows are not tested as units: with rows "00100, 1**" and "00200, 2**", a header of warehouse
    // 00100 and kind 201 passes, taking its warehouse from one row and its kind from the other.
    const char* bytes = reinterpret_cast<const char*>(&header);
    const std::vector<tCriterionColumn>& columns = DocumentCriteriaColumns();
    for (const tDocumentColumnTest& test : kTestOrder) {
        const std::vector<std::string>& values = ColumnTests[test.Column];
        // A column without values sets no restriction.
        if (values.empty()) continue;
        const tCriterionColumn& column = columns[test.Column];
        // Every criteria column is as wide as its header field.
        std::string field = GetCountedString(bytes + test.HeaderOffset, column.Capacity);
        bool passes = std::any_of(values.begin(), values.end(), [&](const std::string& value) {
            return column.Kind == tCriterionKind::Wildcard ? MatchesWildcard(field, value, column.Capacity)
                                                           : MatchesText(field, value);
        });
        if (!passes) return false;
    }
    return true;
}

// The bounds dialog; a date that is not one is asked again. A blank upper date sets no limit.
void TfPVVK::AskAmountAndDates() {
    std::string from = GetJobParam("SKDOD" + gUserCode), to = GetJobParam("SKDDO" + gUserCode);
    std::vector<std::string> answers = {"-99 999 999.99", " 99 999 999.99", from.empty() ? Spaces(6) : from,
                                        to.empty() ? kDocumentSelectionNoUpperDate : to};
    for (;;) {
        PromptFields(35, 12, NoDialogCallback, "Zadejte hranice hodnot pro výběr"_cp,
                     {"     Částka od"_cp, answers[0], "     Částka do"_cp, answers[1], "     Datum  od", answers[2],
                      "     Datum  do", answers[3]},
                     {{3, tDateCheck::ByCaller}, {4, tDateCheck::ByCaller}});
        // Copied back so that after a wrong date the dialog returns with what was typed, the
        // amounts included.
        for (std::size_t i = 0; i < answers.size(); ++i) answers[i] = gAnswers[i];
        std::string a, b;
        if (TypedDate(answers[2], a) && TypedDate(answers[3], b)) {
            AmountFrom = StrToReal(answers[0]);
            AmountTo = StrToReal(answers[1]);
            // Kept as YYMMDD, so that comparing strings compares dates: 050321 becomes 210305.
            // Empty means no limit.
            DateFrom = TrimRightBlanks(a).empty() ? "" : SwapDate6(a);
            DateTo = TrimRightBlanks(b).empty() ? "" : SwapDate6(b);
            return;
        }
        ShowWarning("Chybný datum"_cp);
    }
}

// Turns the criteria into tests and bounds, asks what the overview still needs and runs the
// selection. With compactOnly it stops once CompactRows has run, and nothing is selected.
void TfPVVK::EvaluateDocumentSelection(bool compactOnly) {
    std::vector<std::string> rows = CompactRows();
    if (compactOnly) return;
    ColumnTests.clear();
    for (const tCriterionColumn& column : DocumentCriteriaColumns()) ColumnTests.push_back(ColumnValues(column, rows));

    // These defaults and the stored dates hold when AskBounds is off; otherwise the dialog
    // replaces the four bounds.
    AmountFrom = 0;
    AmountTo = 99'999'999;
    DateFrom = "";
    if (std::string from = GetJobParam("SKDOD" + gUserCode); !TrimRightBlanks(from).empty()) DateFrom = SwapDate6(from);
    DateTo = SwapDate6(kDocumentSelectionNoUpperDate);
    if (std::string to = GetJobParam("SKDDO" + gUserCode); !TrimRightBlanks(to).empty()) DateTo = SwapDate6(to);
    if (AskBounds) AskAmountAndDates();
    // Blanks make both positions readable: Mode[1] is tested below, and tDocumentScan takes
    // Mode[0] and Mode[1] when it is built.
    Mode.resize(std::max<std::size_t>(Mode.size(), 2), ' ');
    DocumentList = false;
    if (Mode[1] == '2' && AskYesNo(35, 12, "Přejete si tisk seznamu dokladů podle zakázek"_cp)) {
        DocumentList = true;
        SetJobParam("SKZAK", "A");
    }
    std::string itemFile;
    if (Mode[1] == '5') {
        itemFile = DesignationItemFile(Mode);
        if (FileLength(DataPath(itemFile)) < 1) {
            ShowWarning("Podle zadaných kritérií nenalezeny žádné skladové položky"_cp);
            return;
        }
        // Must be known before the scan, because MaskDesignation applies it to each row and the
        // result leads the sort key.
        DesignationPart = AskDesignationPart(25);
    }
    // A result of 0 also covers the cases where RunSelection gave up early. gSelectedDocs is 0
    // then, so DocumentsFound comes out false.
    int result = RunSelection(itemFile);
    if (result != 0) {
        ShowWarning("Havárie - chyba "_cp + IntToStrW(result, 3) + " při třízení"_cp);
        return;
    }
    DocumentsFound = gSelectedDocs != 0;
}

namespace {

// One pass of the selection over a period's documents into the sort.
class tDocumentScan {
public:
    // Kind and Overview are copied here, while bounds, criteria and the designation part are read
    // through the window during the scan; the window has to outlive this object.
    tDocumentScan(const TfPVVK& window, tSrtRecord& sort) : Window(window), Sort(sort), Kind(window.Mode[0]), Overview(window.Mode[1]) {}

    // The item file of the designations, read-only under a shared lock while the scan lives.
    bool OpenItems(const std::string& itemFile) { return Items.Open(itemFile, "i"); }

    void ScanPeriod(const std::string& headerFile) {
        tRecFile headers, rows;
        OpenRecFile(headers, headerFile, "I", sizeof(tDocHeader));
        OpenRecFile(rows, RowsFileOf(headerFile), "I", sizeof(tDocRow));
        // Headers and rows are needed together; if either does not open, the period adds nothing
        // to the sort.
        if (!headers.IsOpen() || !rows.IsOpen()) return;
        MainFormControls().ShowProgress("Vstup do třízení   počet položek: "_cp + IntToStrW(headers.RecCount, 7),
                                        headers.RecCount);
        tDocHeader header;
        // n is the header's record number, counted from 1 in step with the reading, and Feed
        // passes it on to HeaderRows.
        for (int32_t n = 1; !RecEof(headers); ++n) {
            ScanRec(headers, &header);
            if (n % 256 == 0) MainFormControls().SetProgress(n);
            if (Passes(header)) Feed(headerFile, n, header, rows);
        }
        CloseRecFile(rows);
        CloseRecFile(headers);
    }

private:
    const TfPVVK& Window;
    tSrtRecord& Sort;
    char Kind, Overview;
    tStockCopy Items;
    char Record[kSortRecordSize];

    bool Passes(const tDocHeader& header) const {
        char kindClass = KindClass(header.MovementKind.Get());
        // A kind other than P or V lets both receipts and issues through.
        if ((Kind == 'P' && kindClass != '1') || (Kind == 'V' && kindClass != '2')) return false;
        if (!Window.MatchDocumentCriteria(header)) return false;
        double amount = header.Amount;
        if (amount < Window.AmountFrom || amount > Window.AmountTo) return false;
        // Both bounds are inclusive. Swapping the date matters: 311229 typed as is would sort
        // after 010130, but 291231 comes before 300101. An empty DateFrom needs no test of its
        // own, since any string is at least as great as an empty one.
        std::string date = SwapDate6(header.DocDate.Get());
        return date >= Window.DateFrom && (Window.DateTo.empty() || date <= Window.DateTo);
    }

    void Feed(const std::string& headerFile, int32_t n, const tDocHeader& header, tRecFile& rows) {
        ++gSelectedDocs;
        // The header's data is filled in once and stays the same for the document's rows; the loop
        // replaces the item, the row number, the values and the designation.
        tDocumentLine line;
        line.Warehouse = header.Warehouse;
        line.DocNo = header.DocNo;
        line.CostCentre = header.CostCentre;
        line.DocDate = header.DocDate;
        line.MovementKind = header.MovementKind;
        line.Text = header.Text;
        line.Job = header.Job;
        line.OutsideDocNo = header.OutsideDocNo;
        char kindClass = KindClass(header.MovementKind.Get());
        tRowRange range = HeaderRows(header, rows.RecCount, {headerFile, n});
        tDocRow row;
        for (int32_t r = range.First, i = 1; r <= range.Last; ++r, ++i) {
            SeekRec(rows, r);
            ScanRec(rows, &row);
            line.ItemNo = row.ItemNo;
            line.RowNo.Set(IntToStrW(i, 2));
            line.Quantity = row.Quantity;
            line.Amount = row.Amount;
            line.Deviation = DocumentLineDeviation(row, kindClass, gAveragePrices);
            line.Designation.Set(Spaces(15));
            // i moves on for a row left out as well, so the others keep their own place in the
            // document: when row 3 is skipped, the next line is still numbered 4.
            if (Overview == '5' && !MaskDesignation(line)) continue;
            // The key goes directly behind the line, where DocumentSelectionSortLess looks for it.
            std::memcpy(Record, &line, sizeof line);
            PutCountedString(Record + sizeof line, kKeyCapacity,
                             DocumentSelectionKey(line, Overview, Window.DocumentList));
            Sort.SortPut(Record);
        }
    }

    // The item's designation masked to the chosen part; false when the item is not there.
    bool MaskDesignation(tDocumentLine& line) {
        int32_t recNo = Items.Find(line.Warehouse.Get(), line.ItemNo.Get());
        if (recNo == 0) return false;
        line.Designation.Set(MaskedPart(Items.Read(recNo).Designation.Get(), 15, Window.DesignationPart.Position,
                                        Window.DesignationPart.Length));
        return true;
    }
};

// The header files a selection reads: the one period's, or upwards from the first closing those
// of the range that hold documents (a range across 999 -> 001 holds none).
std::vector<std::string> SelectedHeaderFiles(const std::string& headerFile, const std::string& first,
                                             const std::string& last) {
    // Equal ends mean a single period, including the open one, where both are empty; its file was
    // already checked by the caller.
    if (last == first) return {headerFile};
    std::vector<std::string> files;
    // Three-digit numbers compare correctly as strings. From 011 to 013 with nothing in 012 gives
    // skn1h.011 and skn1h.013. After 999 NextClosing returns an empty string, and the length test
    // ends the loop.
    for (std::string closing = first; closing.size() == 3 && closing <= last; closing = NextClosing(closing))
        if (FileLength(DataPath("skn1h." + closing)) > 0) files.push_back("skn1h." + closing);
    return files;
}

}  // namespace

// The scan and the sort into =sk01.wrk; the sort's result. =sk01.wrk is closed on every path,
// so its exclusive lock never outlives the selection.
int TfPVVK::RunSelection(const std::string& itemFile) {
    // Reset before the early returns below, so an abandoned selection does not report the count of
    // the one before.
    gSelectedDocs = 0;
    if (FileLength(DataPath("sk03.dta")) < 1) {
        ShowWarning("Práci v systému RAVORO je vhodné zahájit akcí Aktualizace skl. položek"_cp);
        return 0;
    }
    // "P1" is the open period, "P1012" closing 012, and "P1012015" the closings from 012 to 015.
    bool openPeriod = Mode.size() < 5;
    std::string first = openPeriod ? "" : Mode.substr(2, 3);
    std::string last = Mode.size() >= 8 ? Mode.substr(5, 3) : first;
    std::string headerFile = openPeriod ? kDocHeaderFile : "skn1h." + first;
    if (last == first && FileLength(DataPath(headerFile)) < 1) {
        ShowWarning("Žádné zapsané příjemky-výdejky"_cp);
        return 0;
    }
    std::vector<std::string> headerFiles = SelectedHeaderFiles(headerFile, first, last);
    // An empty list passes this test too; the scan then finds nothing and the input step warns
    // about it.
    if (!std::all_of(headerFiles.begin(), headerFiles.end(), WholeDocumentFiles)) return 0;
    tRecFile out;
    OpenRecFile(out, kDocumentLinesFile, "O", sizeof(tDocumentLine));
    if (!out.IsOpen()) return 0;
    tSrtRecord sort;
    tDocumentScan scan(*this, sort);
    if (!itemFile.empty() && !scan.OpenItems(itemFile)) {
        CloseRecFile(out);
        return 0;
    }
    // RunSort calls this step and the output step, which hold references to scan, headerFiles, out
    // and sort, so these must live until it returns. The bounds are stored after the scan and
    // become the defaults of the user's next selection.
    sort.SortInput = [&] {
        for (const std::string& file : headerFiles) scan.ScanPeriod(file);
        SetJobParam("SKDOD" + gUserCode, StoredDate(DateFrom));
        SetJobParam("SKDDO" + gUserCode, StoredDate(DateTo));
        if (gSelectedDocs == 0) ShowWarning("Podle zadaných kritérií nenalezeny žádné doklady"_cp);
    };
    sort.SortLess = DocumentSelectionSortLess;
    sort.SortOutput = [&] {
        // With nothing selected no record is written and =sk01.wrk stays empty.
        if (gSelectedDocs == 0) {
            MainFormControls().HideProgress();
            return;
        }
        int count = sort.Count();
        MainFormControls().ShowProgress("Výstup ze třízení   počet položek: "_cp + IntToStrW(count, 7), count);
        std::string block;
        block.reserve(static_cast<std::size_t>(kWriteBlock) * sizeof(tDocumentLine));
        char record[kSortRecordSize];
        for (int n = 1; !sort.SortDone(); ++n) {
            sort.SortGet(record);
            // Copies the first 120 bytes, the line itself; the key behind it has done its work and
            // stays out of the file.
            block.append(record, sizeof(tDocumentLine));
            if (n % kWriteBlock == 0) {
                WriteRecs(out, block.data(), kWriteBlock);
                block.clear();
                MainFormControls().SetProgress(n);
            }
        }
        // Writes what the last full block left over: 1300 lines go out as 512, 512 and 276. After
        // an exact multiple of 512 the count here is 0.
        WriteRecs(out, block.data(), static_cast<int32_t>(block.size() / sizeof(tDocumentLine)));
        MainFormControls().HideProgress();
    };
    int result = sort.RunSort(kSortRecordSize);
    // On a failure the output step may not have reached its own HideProgress.
    if (result != 0) MainFormControls().HideProgress();
    CloseRecFile(out);
    return result;
}

TfPVVK& fPVVK() { return TheForm<TfPVVK>(); }

// ---- The launchers ----

void RunDocumentOverview(const std::string& kindAndOverview, tOverviewItems items, const std::string& reportName,
                         const std::function<void(const std::string& argument)>& report) {
    // Mode and argument carry the closings in opposite order. For receipts in overview 1 from
    // closing 012 to 015 the mode is "P1012015" and the argument "P015012"; for closing 015 alone
    // they are "P1015" and "P015". A blank kind stays in the mode, where positions count, but is
    // left out of the argument.
    tReportSteps& steps = ReportSteps();
    bool range = !gClosingRangeFrom.empty();
    bool openPeriod = !range && gSelectedClosingNo == gCurrentClosingNo;
    std::string mode = kindAndOverview;
    std::string argument = kindAndOverview[0] == ' ' ? "" : kindAndOverview.substr(0, 1);
    if (range) {
        mode += gClosingRangeFrom + gSelectedClosingNo;
        argument += gSelectedClosingNo + gClosingRangeFrom;
    } else if (!openPeriod) {
        mode += gSelectedClosingNo;
        argument += gSelectedClosingNo;
    }
    // Comes first because a selection for overview 5 reads an item file and stops when that file
    // is empty.
    if (items == tOverviewItems::BeforeDocuments) steps.SelectItems(PeriodItemFile(), "$1110", true);
    // False ends the run here, with no later item selection and no report.
    if (!steps.SelectDocuments(mode)) return;
    // For a past closing or a range this step is skipped, and the report follows directly.
    if (items == tOverviewItems::AfterDocuments && openPeriod) steps.SelectItems("sk03.dta", "$0100", false);
    steps.Report(reportName, report, argument);
}
