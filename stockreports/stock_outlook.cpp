/*
 * Works out for how many days the stock of products will last and prints the result. bStartClick
 * drives the run: ListPeriods writes the periods to a work file, MarkedPeriods lets the user mark
 * some of them, AskInterval gets the dates, and CollectIssues copies the matching issue rows to a
 * second work file. tOutlookReport then sorts those rows, sums them per product and prints. The
 * steps hand data on through the two work files, so their order is fixed. Document dates are
 * DDMMYY and are turned to YYMMDD where they are compared as text.
 */
#include "stockreports/stock_outlook.h"

#include "codebooks/text_list.h"
#include "documents/document_records.h"
#include "documents/stock_copy.h"
#include "framework/dialog_results.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/ui/key_input.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/item_file_sort.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kMemoFile = "vybrane.skl";
constexpr const char* kPeriodsFile = "=nazvy.wrk";
constexpr const char* kRowsFile = "=radky.wrk";
constexpr const char* kOpenPeriod = "sk01h.dta";
constexpr int kListSlot = 31;
constexpr int kMaxPeriods = 300;

// The sort record: the row, then its key as a counted string (warehouse + item, 14).
#pragma pack(push, 1)
struct tOutlookRecord {
    tDocRow Row;
    // One length byte and 14 characters make 15 bytes, which with the 40 of the row give the 55
    // asserted below. SortLess reads the key as raw bytes at this offset.
    CStr<14> Key;
};
#pragma pack(pop)
static_assert(sizeof(tOutlookRecord) == 55);

// Cuts a longer text and pads a shorter one with blanks, so that fixed positions can be taken from
// the result without a length check.
std::string StockOutlookFitted(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, std::min(text.size(), width));
    s.resize(width, ' ');
    return s;
}

// The report: a product line per warehouse and item of the sorted rows.
class tOutlookReport {
public:
    tOutlookReport(TfVize& window, const std::string& from, const std::string& to)
        : Window(window), From(from), To(to) {
        // Both end days count: 240101 to 240131 gives 30 + 1 = 31 days. DateToDays gets the
        // day-first form, hence the swap back.
        Days = DateToDays(SwapDate6(to)) - DateToDays(SwapDate6(from)) + 1;
        // An interval whose end lies before its start would give zero or less; one day keeps the
        // divisor in ProductLine positive.
        if (Days < 1) Days = 1;
    }

    // Without the item file no report is made. An empty rows file still produces and shows a
    // report, one without product lines. The report has to be closed before ShowReport displays
    // it.
    void Run(const std::string& rowsFile) {
        if (!Items.OpenItems()) return;
        tRecFile rows;
        OpenRecFile(rows, rowsFile, "I", sizeof(tDocRow));
        OpenReport("VIZE", 132);
        if (rows.IsOpen() && rows.RecCount > 0) Sort(rows);
        if (rows.IsOpen()) CloseRecFile(rows);
        Items.Close();
        CloseReport();
        ShowReport("VIZE");
    }

private:
    TfVize& Window;
    std::string From, To;
    int Days = 1;
    tStockCopy Items;
    // Starting at 100 makes the first product line print a heading, as long as gPageLines is below
    // 100.
    int Page = 0, Lines = 100;
    std::string Product;
    double Consumption = 0;

    void Progress(const char* text, int count) {
        Window.labSrt.Caption = Utf8ToCp1250(text) + IntToStrW(count, 7);
        Window.labSrt.Visible = true;
        Window.BarSrt.Max = count;
        Window.BarSrt.Position = 0;
        Window.BarSrt.Visible = true;
    }

    void Sort(tRecFile& rows) {
        tSrtRecord sort;
        sort.SortInput = [&] {
            Progress("Vstup do třízení   počet položek: "_utf8, rows.RecCount);
            tOutlookRecord record;
            for (int n = 1; !RecEof(rows); ++n) {
                ScanRec(rows, &record.Row);
                // ProductLine splits this key again after five characters, so the warehouse code
                // has to fill its five places.
                record.Key.Set(record.Row.Warehouse.Get() + record.Row.ItemNo.Get());
                sort.SortPut(&record);
                if (n % 100 == 0) Window.BarSrt.Position = n;
            }
        };
        // Byte 0 of a counted string is its length, so the text starts at x + 1. The limit of 14
        // keeps the comparison inside the key whatever the length byte holds. With equal
        // beginnings the shorter key comes first.
        sort.SortLess = [](const void* a, const void* b) {
            // The keys are texts of one length: byte order is their order as text.
            const auto* x = static_cast<const unsigned char*>(a) + offsetof(tOutlookRecord, Key);
            const auto* y = static_cast<const unsigned char*>(b) + offsetof(tOutlookRecord, Key);
            int c = std::memcmp(x + 1, y + 1, std::min<std::size_t>(std::min(x[0], y[0]), 14));
            return c < 0 || (c == 0 && x[0] < y[0]);
        };
        sort.SortOutput = [&] {
            Progress("Výstup ze třízení   počet položek: "_utf8, sort.Count());
            tOutlookRecord record;
            for (int n = 1; !sort.SortDone(); ++n) {
                sort.SortGet(&record);
                std::string key = record.Key.Get();
                // The first key opens the first group; without this the change test below would
                // print a line for an empty product.
                if (n == 1) Product = key;
                if (key != Product) {
                    ProductLine();
                    Product = key;
                }
                // Added after the change test, because ProductLine prints and clears the sum of
                // the previous product. Rows A 5, A 3, B 2 print A with 8 when B arrives.
                Consumption += double(record.Row.Quantity);
                if (n % 100 == 0) Window.BarSrt.Position = n;
            }
            // The last product has no following key to trigger its line, so it is printed here; an
            // empty sort prints nothing.
            if (sort.Count() > 0) ProductLine();
            Window.BarSrt.Visible = false;
            Window.labSrt.Visible = false;
        };
        sort.RunSort(sizeof(tOutlookRecord));
    }

    // Prints the product whose sum is complete, then clears the sum for the next one. An item that
    // is not found in the item file still gets a line, with a blank name and zero stock and cover.
    void ProductLine() {
        if (Lines > gPageLines) Heading();
        std::string key = StockOutlookFitted(Product, 14);
        int32_t recNo = Items.Find(key.substr(0, 5), key.substr(5, 9));
        tStockItem item = recNo > 0 ? Items.Read(recNo) : tStockItem{};
        std::string name = recNo > 0 ? Padded(item.Name1) : Spaces(20);
        double quantity = recNo > 0 ? double(item.Quantity) : 0.0;
        // With 62 issued in 31 days the daily consumption is 2, so a stock of 100 lasts 50 days.
        // Issues that cancel out to zero would divide by zero, so the cover is then 0.
        double cover = recNo > 0 && IsNonZero(Consumption) ? quantity / (Consumption / Days) : 0.0;
        PrintLine(key.substr(0, 5) + " " + key.substr(5, 9) + " " + name + FormatPicD("### ### ###.##", Consumption) +
                  FormatPicD("# ### ###.##", quantity) + FormatPicD("#### ### ###.##", cover));
        ++Lines;
        Consumption = 0;
    }

    void Heading() {
        ++Page;
        PrintLine("\f");
        PrintLine("");
        PrintLine("");
        PrintLine(gFirmName + "   " + "Zásoby výrobků - výhled"_cp + "   Datum:" + WorkDate() + " List:" +
                  FormatPicD("###", Page));
        PrintLine("Od:" + FormatDate6(SwapDate6(From)) + " Do:" + FormatDate6(SwapDate6(To)));
        PrintLine("");
        PrintLine("Sklad       pol. Název                    spotřeba          mn     zásoba dnů"_cp);
        PrintLine(FillStr(80, '='));
        // The heading has printed eight lines, counting the one with the form feed; the count has
        // to follow a change of the lines above.
        Lines = 8;
    }
};

// Accepts both LF and CRLF ends. A final line end adds no empty line, so the text written by
// FormClose reads back as the same lines, while empty lines in between are kept.
std::vector<std::string> TextLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

}  // namespace

bool IsPeriodHeaderFile(const std::string& name) {
    if (name == kOpenPeriod) return true;
    if (name.size() != 9 || UpperCz(name.substr(0, 6)) != "SKN1H.") return false;
    // The cast matters: isdigit is undefined for a negative char, which a letter with an accent
    // can be.
    for (std::size_t i = 6; i < 9; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

TfVize::TfVize() : tForm("fVize") {
    Caption = "Budoucnost výrobků ve skladu"_cp;
    SetBounds(80, 60, 480, 300);
    // Lets the form see Escape before the memo or the button that has the focus.
    KeyPreview = true;
    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
    OnActivate = [this](tForm&) { FormActivate(); };
    OnClose = [this](tForm&, tCloseAction&) { FormClose(); };
    Label1.Caption = "Vybírané ravoro:"_cp;
    Label1.SetBounds(16, 8, 160, 18);
    lVybSkl.SetBounds(16, 30, 160, 180);
    bStart.Caption = "Start";
    bStart.SetBounds(200, 30, 120, 25);
    bStart.OnClick = [this](tControl&) { bStartClick(); };
    labSrt.SetBounds(16, 220, 440, 18);
    BarSrt.SetBounds(16, 244, 440, 18);
    BarSrt.Visible = false;
}

TfVize& fVize() {
    // Built at the first call and kept until the program ends, so the memo's text and Activated
    // outlast a closing of the window.
    static TfVize form;
    return form;
}

void ShowStockOutlook() { fVize().ShowModal(); }

void TfVize::FormActivate() {
    // Activation can come again while the window is in use; a second load would overwrite
    // warehouse codes typed since and not yet saved.
    if (Activated) return;
    Activated = true;
    std::string bytes;
    // A memo with a single empty line is saved as just CR LF, two bytes, and is treated as nothing
    // to load.
    if (FileLength(kMemoFile) > 2 && ReadWholeFile(kMemoFile, bytes) == 0) {
        lVybSkl.Clear();
        for (const std::string& line : TextLines(bytes)) lVybSkl.Add(line);
    }
}

void TfVize::FormClose() {
    std::string bytes;
    for (const std::string& line : lVybSkl.Lines) bytes += line + "\r\n";
    // A failed write is only reported; the window closes all the same and the file keeps no
    // changes from this session.
    if (int error = WriteFileAtomically(kMemoFile, bytes))
        ShowWarning("Uz: " + gUserCode + " pise soubor: " + kMemoFile + " err " + std::to_string(error));
}

bool TfVize::IsWarehouseChosen(const std::string& warehouse) const {
    bool any = false;
    for (const std::string& line : lVybSkl.Lines) {
        if (line == warehouse) return true;
        // Empty lines do not count as a choice, so a memo of empty lines selects all warehouses. A
        // line of blanks does count, and then matches just a code of the same blanks.
        any = any || !line.empty();
    }
    return !any;
}

namespace {

// A period's first and last date: its earliest and latest document's, as back-dated documents
// stand anywhere in its file. Blanks when none has a date.
std::pair<std::string, std::string> PeriodDates(tRecFile& headers) {
    std::string first, last;
    tDocHeader header;
    while (!RecEof(headers)) {
        ScanRec(headers, &header);
        std::string date = header.DocDate.Get();
        // Blank, zero and impossible dates are passed over, so that one badly dated document does
        // not distort the range shown.
        if (TrimRightBlanks(date).size() != 6 || date == "000000" || IsBadDate(date)) continue;
        // DDMMYY texts cannot be compared directly: 311223 is greater than 020124 as text but is
        // the earlier day. The empty start value is tested first.
        if (first.empty() || LaterDate6(first, date)) first = date;
        if (LaterDate6(date, last)) last = date;
    }
    return {first, last};
}

}  // namespace

void TfVize::ListPeriods() {
    std::vector<unsigned char> slots(static_cast<std::size_t>(kListSlot) * kMaxPeriods);
    int count = ListFiles(DataPath("skn1h.*"), slots.data(), kListSlot, kMaxPeriods);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const unsigned char* slot = slots.data() + static_cast<std::size_t>(i) * kListSlot;
        // A slot is a counted string: its length in byte 0, then up to 30 characters.
        std::string name(reinterpret_cast<const char*>(slot + 1), slot[0]);
        // The wildcard also lets through names such as skn1h.bak, which are dropped here.
        if (IsPeriodHeaderFile(name)) names.push_back(name);
    }
    // The open period does not match the wildcard and is added by name. If its file cannot be
    // opened, the loop below skips it.
    names.push_back(kOpenPeriod);
    std::string texts;
    for (const std::string& name : names) {
        labSrt.Caption = name;
        tRecFile headers;
        OpenRecFile(headers, name, "I", sizeof(tDocHeader));
        if (!headers.IsOpen()) continue;
        if (headers.RecCount > 0) {
            auto [first, last] = PeriodDates(headers);
            tTextEntry entry;
            // Nine characters of name, two dates of eight and two blanks make 27, within the 30.
            // MarkedPeriods reads the name back from the first nine, so it has to stay in front.
            entry.Text.Set(StockOutlookFitted(name + " " + FormatDate6(first) + " " + FormatDate6(last), 30));
            texts.append(reinterpret_cast<const char*>(&entry), sizeof entry);
        }
        CloseRecFile(headers);
    }
    // Written even when no period was found, so that an earlier list is not offered again.
    // bStartClick catches the error.
    if (int error = WriteFileAtomically(DataPath(kPeriodsFile), texts)) throw tIoError(error, kPeriodsFile);
}

std::vector<std::string> TfVize::MarkedPeriods() {
    OpenTexts(kPeriodsFile, "Období       Od       Do"_cp);
    TfTXT1& list = fTXT1();
    list.SortMode = 2;
    SortTexts();
    list.ShowModal();
    std::vector<std::string> marked;
    // Marks are read after the window has closed but before CloseList, while the records can still
    // be read. Records count from 1.
    for (int n = 1; n <= list.RecordCount; ++n) {
        if (!list.IsMarked(n)) continue;
        list.ReadRecord(n);
        std::string name = StockOutlookFitted(list.Record.Text.Get(), 9);
        // The list's file can be edited: only a period's own name is taken.
        if (IsPeriodHeaderFile(name)) marked.push_back(name);
    }
    list.CloseList();
    return marked;
}

bool TfVize::AskInterval(std::string& from, std::string& to) {
    std::vector<std::string> answers{"1.1.10", WorkDate() + "  "};
    for (;;) {
        if (!PromptFields(10, 10, NoDialogCallback, "Nastav interval", {"Od", answers[0], "Do", answers[1]},
                          {{1, tDateCheck::ByCaller}, {2, tDateCheck::ByCaller}}))
            return false;
        // Keeps what was typed, so that after a wrong date the prompt returns with the user's own
        // entries.
        answers = {gAnswers[0], gAnswers[1]};
        std::string a = TypedDate6(answers[0]), b = TypedDate6(answers[1]);
        if (TrimRightBlanks(a).empty() || TrimRightBlanks(b).empty()) {
            ShowWarning("Chybný datum"_cp);
            continue;
        }
        // Year first makes text order equal date order: 010110 becomes 100101. CollectIssues
        // relies on this form.
        from = SwapDate6(a);
        to = SwapDate6(b);
        return true;
    }
}

bool TfVize::CollectIssues(const std::vector<std::string>& periods, const std::string& from, const std::string& to) {
    // The document files of the marked periods are checked before the work file is opened, so a
    // rejected period leaves the previous rows file untouched.
    if (!std::all_of(periods.begin(), periods.end(), WholeDocumentFiles)) return false;
    tRecFile out;
    OpenRecFile(out, kRowsFile, "O", sizeof(tDocRow));
    if (!out.IsOpen()) return false;
    // Written a block at a time: the rows of a long interval run into millions.
    std::vector<tDocRow> block;
    block.reserve(8192);
    auto flush = [&] {
        // Clearing keeps the reserved capacity, so the block is filled again without a new
        // allocation.
        if (!block.empty()) WriteRecs(out, block.data(), static_cast<int32_t>(block.size()));
        block.clear();
    };
    for (const std::string& name : periods) {
        tRecFile headers, rows;
        OpenRecFile(headers, name, "I", sizeof(tDocHeader));
        if (!headers.IsOpen()) continue;
        if (headers.RecCount > 0) {
            labSrt.Caption = "Data: " + name;
            OpenRecFile(rows, RowsFileOf(name), "I", sizeof(tDocRow));
            BarSrt.Max = headers.RecCount;
            BarSrt.Visible = true;
            tDocHeader header;
            for (int n = 1; !RecEof(headers); ++n) {
                ScanRec(headers, &header);
                if (n % 100 == 0) BarSrt.Position = n;
                // Kinds beginning with 2 are the issues. The length is tested first, since the
                // first character means nothing in an empty text. A period whose rows file did not
                // open adds no rows.
                if (header.MovementKind.Len == 0 || header.MovementKind.Data[0] != '2' || !rows.IsOpen()) continue;
                std::string date = SwapDate6(header.DocDate.Get());
                // Both ends of the interval are included. If the start is later than the end, no
                // date passes both tests.
                if (date < from || date > to || !IsWarehouseChosen(header.Warehouse.Get())) continue;
                tRowRange range = HeaderRows(header, rows.RecCount, {name, n});
                if (range.Last < range.First) continue;
                // One seek per document is enough, as its rows lie together and are read in
                // sequence.
                SeekRec(rows, range.First);
                for (int32_t r = range.First; r <= range.Last; ++r) {
                    block.emplace_back();
                    ScanRec(rows, &block.back());
                    // Flushing at full capacity means the vector does not grow past its
                    // reservation.
                    if (block.size() == block.capacity()) flush();
                }
            }
            if (rows.IsOpen()) CloseRecFile(rows);
            BarSrt.Visible = false;
        }
        CloseRecFile(headers);
    }
    // Writes the last, partly filled block; it has to come before the file is closed or those rows
    // would be missing.
    flush();
    CloseRecFile(out);
    return true;
}

void TfVize::bStartClick() {
    labSrt.Caption = "Vyhledávám data v uzávěrkách"_cp;
    labSrt.Visible = true;
    try {
        ListPeriods();
    } catch (const tIoError& error) {
        ShowWarning(WriteErrorText(error));
        return;
    }
    labSrt.Caption.clear();
    // Nothing marked makes no report: the one of an earlier run's rows would pass for this one.
    std::vector<std::string> periods = MarkedPeriods();
    std::string from, to;
    // The interval is not asked for when no period is marked.
    if (periods.empty() || !AskInterval(from, to)) return;
    if (CollectIssues(periods, from, to)) PrintStockOutlook(kRowsFile, from, to);
}

void TfVize::PrintStockOutlook(const std::string& rowsFile, const std::string& from, const std::string& to) {
    tOutlookReport report(*this, from, to);
    report.Run(rowsFile);
}
