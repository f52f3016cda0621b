#include "stockreports/archive_listing.h"

#include "closing/report_pages.h"
#include "documents/document_print.h"
#include "documents/document_records.h"
#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_picture.h"
#include "runtime/ordered_work.h"
#include "runtime/real6_rounding.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stockreports/criteria_rows.h"
#include "stockreports/register_choice.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

constexpr const char* kPicture = "#########.##-";
constexpr const char* kNoUpperDate = "311219";
constexpr int kWidth = 130;
constexpr std::size_t kLeftPart = 58;  // the document's columns before its rows

// The text cut or padded with blanks to width.
std::string Fitted(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

// A record's counted string blank-padded to its full width, as the columns show it: the bytes
// past its length are not blanks in every record.
template <std::size_t N>
void AddPadded(tLineRoom& out, const CStr<N>& text) {
    std::size_t length = Counted(text).size();
    char* field = out.End();
    for (std::size_t k = 0; k < N; ++k) field[k] = k < length ? text.Data[k] : ' ';
    out.Keep(N);
}

// Record bytes are read as words: byte n of a word is its bits 8n to 8n + 7.
static_assert(std::endian::native == std::endian::little);

// The bytes of a word below byte n.
constexpr uint64_t BytesBelow(std::size_t n) { return n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1; }

// A row's item number in its 9 places, blank-padded, its leading zeros blank. Worked out on the
// record's first eight bytes as one word and stored at once, for the million rows of a period:
// places blanked one by one in the line would be read back while their stores are in flight.
void AddItemNo(tLineRoom& out, const CStr<9>& itemNo) {
    constexpr uint64_t kZeros = 0x3030303030303030, kBlanks = 0x2020202020202020;
    std::size_t length = Counted(itemNo).size();
    uint64_t first = 0;
    std::memcpy(&first, itemNo.Data, sizeof first);
    std::size_t zeros = first == kZeros ? 8 + (itemNo.Data[8] == '0') : std::countr_zero(first ^ kZeros) / 8;
    zeros = std::min(zeros, length);
    uint64_t kept = BytesBelow(length) & ~BytesBelow(zeros);
    uint64_t shown = (first & kept) | (kBlanks & ~kept);
    char* field = out.End();
    std::memcpy(field, &shown, sizeof shown);
    field[8] = length == 9 && zeros < 9 ? itemNo.Data[8] : ' ';
    out.Keep(9);
}

// KindClass of the document, read in the record.
char KindOf(const tDocHeader& header) {
    std::string_view kind = Counted(header.MovementKind);
    return kind.empty() ? ' ' : kind[0];
}

struct tListingCriteria {
    std::string Warehouse = "00000";
    std::string Kind = "***";
    std::string From, To;     // YYMMDD; To empty: no upper limit
    std::string ShownFrom = Spaces(6), ShownTo = kNoUpperDate;  // DDMMYY as answered
    char Switch = ' ';        // ' ' documents with their rows, anything else one line each
    // Unless a stretch is marked, to the end of the file: the closing's listing must hold every
    // document of the period, also those past the 99,999th.
    int32_t First = 1, Last = std::numeric_limits<int32_t>::max();
};

// The criteria dialog; a date that is not one is asked again.
void AskCriteria(tListingCriteria& c) {
    std::vector<std::string> answers = {"00000", "***", Spaces(6), kNoUpperDate, " "};
    for (;;) {
        PromptFields(25, 12, NoDialogCallback, "Zadejte kriteria pro výběr dokladů"_cp,
                     {" Sklad                XXXXX nebo 00000 -> všechny ravoro   "_cp, answers[0],
                      " Druh pohybu Příjemky = 1**  Výdejky = 2**  Přecenění = 3**"_cp, answers[1],
                      " Datum, od kterého tisknout                        [DDMMRR]"_cp, answers[2],
                      " Datum, do kterého tisknout                        [DDMMRR]"_cp, answers[3],
                      " S->Tisk pouze seznamu dokladů, Mezera->tisk dokladů           "_cp, answers[4]},
                     {{3, tDateCheck::ByCaller}, {4, tDateCheck::ByCaller}});
        for (std::size_t i = 0; i < answers.size(); ++i) answers[i] = gAnswers[i];
        std::string from, to;
        bool fromBlank = ReadTypedDate6(answers[2], from) == tTypedDate::Empty;
        bool toBlank = ReadTypedDate6(answers[3], to) == tTypedDate::Empty;
        if ((!fromBlank && TrimRightBlanks(from).empty()) || (!toBlank && TrimRightBlanks(to).empty())) {
            ShowWarning("Chybný datum"_cp);
            continue;
        }
        c.Warehouse = ZeroFilledCode(answers[0], 5);
        c.Kind = PatternOfThree(answers[1], true);
        c.ShownFrom = fromBlank ? Spaces(6) : from;
        c.ShownTo = toBlank ? kNoUpperDate : to;
        c.From = fromBlank ? "" : SwapDate6(from);
        c.To = c.ShownTo == kNoUpperDate ? "" : SwapDate6(to);
        c.Switch = answers[4].empty() ? ' ' : answers[4][0];
        return;
    }
}

// The quantity of the rows summed as a Real6, row by row; a sum too large for one throws.
double SummedQuantity(std::span<const tDocRow> rows) {
    double quantity = 0;
    for (const tDocRow& row : rows) quantity = RoundedAsReal6(quantity + Real6Value(row.Quantity));
    return quantity;
}

// The documents of one job as the listing reads them: each one's header and the range of its
// rows, which the job reads itself. The batches are kept and refilled.
struct tListedDocument {
    tDocHeader Header;
    tRowRange Rows{};  // empty when the rows are not listed

    std::size_t RowCount() const { return static_cast<std::size_t>(std::max(Rows.Last - Rows.First + 1, 0)); }
};
struct tDocumentBatch {
    std::vector<tListedDocument> Documents;
    std::size_t Lines = 0;  // about as many as the documents take

    void Clear() {
        Documents.clear();
        Lines = 0;
    }
};

// How far a job read its batch's rows: the first Whole documents have all theirs; a failure came
// in the next, after PartRows of its rows.
struct tBatchRowsRead {
    std::size_t Whole = 0, PartRows = 0;
    std::exception_ptr Failure{};
};

// The batch's rows into rows, each document's after the one's before, read by position through
// the listing's open rows file, which stays open and locked until every job is done. Documents
// whose rows follow on in the file are read together.
tBatchRowsRead ReadBatchRows(const tRecFile& source, const tDocumentBatch& batch, std::vector<tDocRow>& rows) {
    const std::vector<tListedDocument>& documents = batch.Documents;
    std::size_t total = 0;
    for (const tListedDocument& document : documents) total += document.RowCount();
    if (rows.size() < total) rows.resize(std::max(total, 2 * rows.size()));
    for (std::size_t k = 0, at = 0; k < documents.size();) {
        int32_t first = 0;
        std::size_t count = 0, end = k;
        for (; end < documents.size(); ++end) {
            const tListedDocument& next = documents[end];
            if (next.RowCount() == 0) continue;
            if (count == 0) {
                first = next.Rows.First;
            } else if (next.Rows.First != first + static_cast<int32_t>(count)) {
                break;
            }
            count += next.RowCount();
        }
        int32_t read = 0;
        try {
            ReadRecsAt(source, first, static_cast<int32_t>(count), rows.data() + at, read);
        } catch (...) {
            auto got = static_cast<std::size_t>(read);
            for (; documents[k].RowCount() <= got; ++k) got -= documents[k].RowCount();
            return {.Whole = k, .PartRows = got, .Failure = std::current_exception()};
        }
        at += count;
        k = end;
    }
    return {.Whole = documents.size()};
}

// A batch's lines in the report file's form; every line is built in Line first. The room serves
// one job after another, its rows too.
struct tBatchLines {
    tDocumentBatch* Source = nullptr;  // the batch laid out, refilled once these lines are printed
    // The first rows hold the batch's rows; the rest is room kept for the next job, so that the
    // rows are not cleared before every read into them.
    std::vector<tDocRow> Rows;
    tReportBlock Block{kWidth};
    tLineRoom Line;
    // What a document's rows raised, after the lines of the documents before it; no lines follow.
    std::exception_ptr Failure;

    void EndLine() {
        Block.Add(Line.View());
        Line.Clear();
    }
};

// A document's lines, the same for every document of the listing: laid out on the formatting
// threads, which read it, the batch and the rows file's descriptor and nothing else of the
// listing's.
class tDocumentLayout {
public:
    explicit tDocumentLayout(bool withRows) : WithRows(withRows) {}

    // The batch's rows read, then its lines laid out. A document's quantity is summed before its
    // first line is laid out, and a row that cannot be read raises its error after the sum of
    // the document's rows before it, whose error came first.
    void LayOut(const tRecFile& source, const tDocumentBatch& batch, tBatchLines& out) const {
        out.Block.Clear();
        try {
            tBatchRowsRead read = ReadBatchRows(source, batch, out.Rows);
            std::span<const tDocRow> rows(out.Rows);
            std::size_t at = 0;
            for (std::size_t k = 0; k < read.Whole; ++k) {
                const tListedDocument& document = batch.Documents[k];
                if (WithRows) {
                    RowsLines(document.Header, rows.subspan(at, document.RowCount()), out);
                } else {
                    ListLine(document.Header, out);
                }
                at += document.RowCount();
            }
            if (read.Failure) {
                SummedQuantity(rows.subspan(at, read.PartRows));
                std::rethrow_exception(read.Failure);
            }
        } catch (...) {
            out.Failure = std::current_exception();
        }
    }

    // The lines a document of so many rows takes, for handing in batches of about even work.
    std::size_t LinesOf(std::size_t rows) const { return WithRows ? std::max<std::size_t>((rows + 1) / 2, 3) + 1 : 1; }

private:
    const bool WithRows;  // documents with their rows, or one line each
    const tNumberPicture Picture{kPicture};
    const std::string QuantityLabel = "Množ."_cp, Rule = FillStr(kWidth, '-');

    // Text started anew with the document's number, warehouse, cost centre, date and kind.
    static void StartWithKey(tLineRoom& text, const tDocHeader& header) {
        text.Clear();
        AddCounted(text, header.DocNo);
        text.Add(' ');
        AddCounted(text, header.Warehouse);
        text.Add(' ');
        AddCounted(text, header.CostCentre);
        text.Add(' ');
        AddCounted(text, header.DocDate);
        text.Add(' ');
        AddCounted(text, header.MovementKind);
        text.Add(' ');
    }

    // The document in one line.
    void ListLine(const tDocHeader& header, tBatchLines& out) const {
        tLineRoom& text = out.Line;
        StartWithKey(text, header);
        text.Add(IntToStrW(header.RowCount, 2));
        text.Add(' ');
        AddPadded(text, header.Text);
        text.Add(' ');
        AddPadded(text, header.OutsideDocNo);
        text.Add(' ');
        AddPadded(text, header.Job);
        text.Add(' ');
        AddPadded(text, header.Indicator);
        text.Add(' ');
        Picture.Append(text, Real6Value(header.PriceDeviation));
        text.Add(' ');
        Picture.Append(text, Real6Value(header.Amount));
        out.EndLine();
    }

    // A row's entry: the item number, the quantity and the amount.
    void AddEntry(tLineRoom& text, const tDocRow& row) const {
        text.Add(' ');
        AddItemNo(text, row.ItemNo);
        Picture.AppendX(text, Real6Value(row.Quantity));
        Picture.Append(text, Real6Value(row.Amount));
    }

    // Rows 2 × line and the next, as the document's lines show them two by two.
    void AddEntryPair(tLineRoom& text, std::span<const tDocRow> rows, std::size_t line) const {
        for (std::size_t k = 2 * line; k < std::min(2 * line + 2, rows.size()); ++k) AddEntry(text, rows[k]);
    }

    // The document's lines with its rows, two to a line; every row is printed however many.
    void RowsLines(const tDocHeader& header, std::span<const tDocRow> rows, tBatchLines& out) const {
        double quantity = SummedQuantity(rows);
        tLineRoom& text = out.Line;
        StartWithKey(text, header);
        AddPadded(text, header.Text);
        text.Add(' ');
        AddPadded(text, header.Indicator);
        text.Add("    ");
        AddEntryPair(text, rows, 0);
        out.EndLine();
        text.Add("Celk.");
        Picture.Append(text, Real6Value(header.Amount));
        if (double deviation = Real6Value(header.PriceDeviation); KindOf(header) == '1' && deviation != 0) {
            text.Add(" Cen.odch.");
            Picture.Append(text, deviation);
            text.Add(" Zak: ");
        } else {
            text.Add(" Doklad: ");
            AddPadded(text, header.OutsideDocNo);
            text.Add("  Zak: ");
        }
        AddPadded(text, header.Job);
        if (rows.size() > 2) {
            text.Add("    ");
            AddEntryPair(text, rows, 1);
        }
        out.EndLine();
        text.Add(QuantityLabel);
        Picture.AppendX(text, quantity);
        if (rows.size() > 4) {
            text.AddBlanks(40);
            AddEntryPair(text, rows, 2);
        }
        out.EndLine();
        for (std::size_t line = 3; 2 * line < rows.size(); ++line) {
            text.AddBlanks(kLeftPart);
            AddEntryPair(text, rows, line);
            out.EndLine();
        }
        text.Add(Rule);
        out.EndLine();
    }
};

class tArchiveListing {
public:
    tArchiveListing(const std::string& headerFile, std::string periodLabel, const tListingCriteria& criteria,
                    int formattingThreads)
        : HeaderFile(headerFile), PeriodLabel(std::move(periodLabel)), Criteria(criteria),
          EveryKind(Fitted(Criteria.Kind, 3) == "***"), LinesPerJob(formattingThreads > 0 ? 4096 : 512),
          Layout(Criteria.Switch == ' '),
          Work(formattingThreads, 2 * static_cast<std::size_t>(formattingThreads) + 1,
               [this](tBatchLines& lines) { PrintBatch(lines); }) {
        if (TrimRightBlanks(Criteria.ShownFrom).empty() && Criteria.ShownTo == kNoUpperDate) {
            DateLine = "";
        } else {
            DateLine = "Od: " + FormatDate6(Criteria.ShownFrom) + "   Do: " + FormatDate6(Criteria.ShownTo);
        }
        ListLabel = Criteria.Switch == ' ' ? Spaces(8) : "(seznam)";
        TitleStart = gFirmName + "        PŘÍJEMKY  A  VÝDEJKY  "_cp + ListLabel + "        " + PeriodLabel +
                     "    Č.UZ.: "_cp + gSelectedClosingNo + "          " + "  Datum: ";
        if (Criteria.Switch == ' ') {
            ColumnsLine = "Čís.PV Sklad Střed Datum  DP  Text                 Ind         Č.pol    Množství       Částka"_cp +
                          "      Č.pol    Množství       Částka"_cp;
        } else {
            ColumnsLine =
                "Čís.PV Sklad Střed Datum  DP  PR Text                 Doklad     Zakázka    Ind   Cen.odchyl.  Celk.částka"_cp;
        }
    }

    void Print() {
        OpenRecFile(Headers, HeaderFile, "I", sizeof(tDocHeader));
        OpenRecFile(Rows, RowsFileOf(HeaderFile), "I", sizeof(tDocRow));
        if (Headers.IsOpen() && Rows.IsOpen()) {
            tDocHeader header;
            int32_t last = std::min(Criteria.Last, Headers.RecCount);
            int32_t count = std::max(last - Criteria.First + 1, 0);
            MainFormControls().ShowProgress("Vstup   počet dokladů: "_cp + IntToStrW(count, 7), count);
            if (Criteria.First <= last) SeekRec(Headers, Criteria.First);
            for (int32_t n = Criteria.First; n <= last; ++n) {
                if (Reading([&] { return NextTaken(header); })) Document(n, header);
                if ((n - Criteria.First + 1) % 1024 == 0) MainFormControls().SetProgress(n - Criteria.First + 1);
            }
            PrintPending();
            MainFormControls().HideProgress();
        }
        if (Rows.IsOpen()) CloseRecFile(Rows);
        if (Headers.IsOpen()) CloseRecFile(Headers);
        if (!Printed) Line("    PODLE ZADANÉHO VÝBĚRU NENALEZENY ŽÁDNÉ ZÁZNAMY"_cp);
        Totals();
    }

private:
    std::string HeaderFile, PeriodLabel, DateLine, ListLabel;
    // The page heading but its date and page: the same on every page.
    std::string TitleStart, ColumnsLine, Title;
    const std::string HeadingRule = FillStr(kWidth, '=');
    tListingCriteria Criteria;
    bool EveryKind;  // the closing's listing: no kind to match a document against
    // Documents' lines handed to a job at a time: enough to outweigh the hand-over to another
    // thread; with none, few enough to be printed from the nearest caches once laid out.
    const std::size_t LinesPerJob;
    tReportPages Pages{kWidth, 8, [this] { Heading(); }};
    bool Printed = false;
    int Documents = 0, DeviatingReceipts = 0;
    // Stored as Real6 after every addition: doubles holding what the Real6 would.
    double Received = 0, Deviation = 0, Issued = 0, Revalued = 0;

    // The headers are read here; the documents' rows are read and their lines laid out on the
    // formatting threads, a batch at a time, then paged and printed here in the order read, so
    // that the rows never pass through this thread. The batches are kept for reuse: FreeBatches
    // are those printed, Filling the one being read into.
    tRecFile Headers, Rows;  // Rows read by the jobs alone
    const tDocumentLayout Layout;
    std::vector<std::unique_ptr<tDocumentBatch>> Batches;
    std::vector<tDocumentBatch*> FreeBatches;
    tDocumentBatch* Filling = nullptr;
    // Last: its threads are joined before the batches, the layout and the rows file they read go.
    tOrderedWork<tBatchLines> Work;

    // Whether the criteria take the document; no string of its own for the closing's listing,
    // which takes every document but the excluded.
    bool Takes(const tDocHeader& header) const {
        std::string_view indicator = Counted(header.Indicator);
        if (indicator.starts_with('X') || indicator.starts_with('V')) return false;
        if (!EveryKind && !MatchesWildcard(Counted(header.MovementKind), Criteria.Kind, 3)) return false;
        if (Criteria.Warehouse != "00000" && Criteria.Warehouse != Counted(header.Warehouse)) return false;
        if (Criteria.From.empty() && Criteria.To.empty()) return true;
        std::string date = SwapDate6(Counted(header.DocDate));
        return date >= Criteria.From && (Criteria.To.empty() || date <= Criteria.To);
    }

    // The next header, and whether the criteria take it.
    bool NextTaken(tDocHeader& header) {
        ScanRec(Headers, &header);
        return Takes(header);
    }

    // A read of the files (or a sum of what they hold) that fails raises its error once the
    // lines of the documents read before it are printed, as they were before it was made; a
    // failure of theirs is raised in its place, as it came first.
    template <class tRead>
    std::invoke_result_t<tRead> Reading(tRead read) {
        try {
            return read();
        } catch (...) {
            PrintPending();
            throw;
        }
    }

    // Every document read so far printed.
    void PrintPending() {
        HandIn();
        Work.Finish();
    }

    tDocumentBatch& Batch() {
        if (Filling != nullptr) return *Filling;
        if (FreeBatches.empty()) FreeBatches.push_back(Batches.emplace_back(std::make_unique<tDocumentBatch>()).get());
        Filling = FreeBatches.back();
        FreeBatches.pop_back();
        return *Filling;
    }

    // The batch being filled goes to be laid out; the job reads it and the layout alone.
    void HandIn() {
        if (Filling == nullptr || Filling->Documents.empty()) return;
        tDocumentBatch* batch = Filling;
        const tDocumentLayout* layout = &Layout;
        const tRecFile* source = &Rows;
        Work.Submit([batch, layout, source](tBatchLines& lines) {
            lines.Source = batch;
            layout->LayOut(*source, *batch, lines);
        });
        Filling = nullptr;
    }

    // A batch's lines in their pages; the batch is refilled after.
    void PrintBatch(tBatchLines& lines) {
        Pages.Lines(lines.Block);
        lines.Source->Clear();
        FreeBatches.push_back(lines.Source);
        if (lines.Failure) std::rethrow_exception(std::exchange(lines.Failure, nullptr));
    }

    void Line(std::string_view text) { Pages.Line(text); }

    // The heading after the page's form feed.
    void Heading() {
        Title.assign(TitleStart);
        AppendAll(Title, WorkDate(), "   L:", IntToStrW(Pages.Page, 4));
        if (Title.size() > static_cast<std::size_t>(kWidth)) Title.resize(kWidth);
        PrintLine(Title);
        PrintLine(DateLine);
        PrintLine(ColumnsLine);
        PrintLine(HeadingRule);
        PrintLine("");
    }

    void AddToTotals(const tDocHeader& header) {
        char kindClass = KindOf(header);
        double amount = Real6Value(header.Amount), deviation = Real6Value(header.PriceDeviation);
        if (kindClass == '1') {
            Received = RoundedAsReal6(Received + amount);
            Deviation = RoundedAsReal6(Deviation + deviation);
            if (deviation != 0) ++DeviatingReceipts;
        } else if (kindClass == '2') {
            Issued = RoundedAsReal6(Issued + amount);
        } else if (kindClass == '3') {
            Revalued = RoundedAsReal6(Revalued + amount);
        }
        ++Documents;
    }

    // The document counted and put in the batch, with the range of its rows when they are listed.
    void Document(int32_t n, const tDocHeader& header) {
        Reading([&] { AddToTotals(header); });
        tListedDocument document{.Header = header};
        if (Criteria.Switch == ' ') {
            // The warnings of rows outside the file come after the lines of the documents before.
            document.Rows = HeaderRowRange(header, Rows.RecCount);
            if (document.Rows.Clipped) {
                PrintPending();
                ShowRowsOutside({HeaderFile, n});
            }
        }
        tDocumentBatch& batch = Batch();
        batch.Documents.push_back(document);
        batch.Lines += Layout.LinesOf(document.RowCount());
        if (batch.Lines >= LinesPerJob) HandIn();
        Printed = true;
    }

    void Totals() {
        Line("");
        Line(" Poč. dokladů:     "_cp + IntToStrW(Documents, 5));
        Line(" Poč. příj. s cenovou odchylkou:     "_cp + IntToStrW(DeviatingReceipts, 5));
        Line("       Příjem: "_cp + FormatPic(kPicture, Received) + " " + gCurrency);
        if (Deviation != 0) Line("    Cen.odch.: " + FormatPic(kPicture, Deviation) + " " + gCurrency);
        Line("        Výdej: "_cp + FormatPic(kPicture, Issued) + " " + gCurrency);
        if (Revalued != 0) Line("    Přecenění: "_cp + FormatPic(kPicture, Revalued) + " " + gCurrency);
    }
};

std::string OpenPeriodLabel() {
    std::string month = GetJobParamIn(DataPath(""), "UCDAT");
    if (month.empty()) return Spaces(2);
    return ("Obd.: " + month + GetJobParamIn(DataPath(""), "UCROK")).substr(0, 10);
}

// The stretch marked in the register; false when nothing was marked.
bool MarkStretch(const std::string& headerFile, tListingCriteria& c) {
    tRegisterChoice choice(headerFile, "  Ctrl Z - začátek úseku Ctrl K - konec úseku   F3-Hledej  Esc-konec  "_cp);
    c.First = choice.Form.RangeStart == 0 ? 1 : choice.Form.RangeStart;
    c.Last = choice.Form.RangeEnd;
    return c.First <= c.Last;
}

}  // namespace

void PrintDocumentArchiveListing(const std::string& argument) {
    PrintDocumentArchiveListingOn(argument, FormattingThreads());
}

void PrintDocumentArchiveListingOn(const std::string& argument, int formattingThreads) {
    bool openPeriod = argument.empty() || argument == "V";
    std::string headerFile = openPeriod ? kDocHeaderFile : "skn1h." + argument;
    if (FileLength(DataPath(headerFile)) < 1) {
        ShowWarning("Žádná data pro tisk"_cp);
        return;
    }
    if (!WholeDocumentFiles(headerFile)) return;
    tListingCriteria criteria;
    std::string label = openPeriod ? OpenPeriodLabel() : Spaces(10);
    if (argument.empty()) {
        OpenReport("SK15", kWidth);
        tArchiveListing(headerFile, label, criteria, formattingThreads).Print();
        CloseReport();
        return;
    }
    if (!MarkStretch(headerFile, criteria)) return;
    if (criteria.First != criteria.Last) AskCriteria(criteria);
    OpenReport("SK15A", kWidth);
    tArchiveListing(headerFile, label, criteria, formattingThreads).Print();
    CloseReport();
    ShowReport("SK15A");
}

void RunDocumentArchiveListing() {
    PrintDocumentArchiveListing(gSelectedClosingNo == gCurrentClosingNo ? "V" : gSelectedClosingNo);
}
