/*
 * Lists, for chosen stock items, the products whose norms use them. SortNormRowsByItem turns the
 * norm rows into lines of component, product and quantity, sorted by component, in the work file
 * kWhereUsedFile. The two print functions share tWhereUsedReport and differ in the tWhereUsedForm
 * they hand it; for each item of =sk03v.wrk it searches the sorted lines and prints the products
 * found. A print deletes the work file at its end, so the sort has to run again before the next
 * one.
 */
#include "production/where_used.h"

#include "closing/report_pages.h"
#include "closing/warehouse_names.h"
#include "codebooks/cost_centres.h"
#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "production/listing_basics.h"
#include "production/pair_reader.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/stock_item.h"

#include <cstring>
#include <vector>

namespace {

// Warehouse and component take 14 characters, the product's warehouse 5, and the first 4 of the
// product's number fill the key.
constexpr int32_t kKeyLength = 23;
// A sort record is the line itself, one length byte and the key text; the key serves the sort and
// is not written to the file.
constexpr int32_t kWhereUsedSortRecord = sizeof(tWhereUsedLine) + 1 + kKeyLength;
constexpr int32_t kWriteBlock = 4096;  // lines handed to the file in one write

tWhereUsedLine BoundingLine(const char* warehouse, const char* code, const char* product) {
    tWhereUsedLine line{};
    line.ProductWarehouse.Set(warehouse);
    line.Product.Set(product);
    line.ComponentWarehouse.Set(warehouse);
    line.Component.Set(code);
    line.Quantity = 0.0;
    return line;
}

// The lines of one norm's rows to the sort, then the sorted lines to =rmn.wrk between the
// bounding lines.
class tWhereUsedSort {
public:
    int32_t Run() {
        // RunSort calls these three back, so they are set beforehand, and Out has to be open by
        // then because Output writes to it.
        Sorter.SortInput = [this] { Input(); };
        Sorter.SortLess = tCountedKeyLess{static_cast<int32_t>(sizeof(tWhereUsedLine)), kKeyLength};
        Sorter.SortOutput = [this] { Output(); };
        OpenRecFile(Out, kWhereUsedFile, "o", sizeof(tWhereUsedLine));
        if (!Out.IsOpen()) return 0;
        int32_t status = Sorter.RunSort(kWhereUsedSortRecord);
        CloseRecFile(Out);
        return status;
    }

private:
    tPairFile<tNormHeader> Norms;
    tSrtRecord Sorter;
    tRecFile Out;
    // Stays false when there is no norm at all; Output then writes nothing, not even the bounding
    // lines.
    bool HeaderRead = false;
    std::vector<tWhereUsedLine> Block;

    void Input() {
        tWaitWindowShown wait(" Třídím normy spotřeby podle skladů a položek"_cp);
        char record[kWhereUsedSortRecord];
        Norms.ForEachHeader([&](int32_t, const void* bytes) {
            HeaderRead = true;
            // A norm whose rows can't be read is passed over and the listing goes on with the
            // next.
            if (!RowsReadable(Norms, bytes)) return;
            tNormHeader header;
            std::memcpy(&header, bytes, sizeof header);
            for (const tNormRow& row : Norms.Rows(header)) {
                if (row.Warehouse.Get() == "00000") continue;
                tWhereUsedLine line{};
                line.ProductWarehouse = header.Warehouse;
                line.Product = header.Product;
                line.ComponentWarehouse = row.Warehouse;
                line.Component = row.ItemNo;
                line.Quantity = row.Quantity;
                line.ProductName = header.Name;
                // The component comes first in the key, cut to the same 14 characters FirstLineOf
                // compares; its binary search depends on this order.
                std::string key = (row.Warehouse.Get() + row.ItemNo.Get()).substr(0, 14) + header.Warehouse.Get() +
                                  header.Product.Get();
                std::memcpy(record, &line, sizeof line);
                // The buffer serves row after row, so the key's place is blanked first and a
                // shorter key keeps no characters of the last one.
                std::memset(record + sizeof line, ' ', 1 + kKeyLength);
                PutCountedString(record + sizeof line, kKeyLength, key.substr(0, kKeyLength));
                Sorter.SortPut(record);
            }
        });
    }

    void Put(const tWhereUsedLine& line) {
        Block.push_back(line);
        if (static_cast<int32_t>(Block.size()) == kWriteBlock) Flush();
    }
    // Has to be called once more after the last Put: of 10000 lines, two full blocks of 4096 are
    // written on the way and the last 1808 here.
    void Flush() {
        if (!Block.empty()) WriteRecs(Out, Block.data(), static_cast<int32_t>(Block.size()));
        Block.clear();
    }

    void Output() {
        if (!HeaderRead) return;
        Block.reserve(kWriteBlock);
        Put(BoundingLine("00000", "000000000", "000000000"));
        tWhereUsedLine line;
        while (!Sorter.SortDone()) {
            // Copies just the line from the front of the sort record, leaving the key behind.
            std::memcpy(&line, Sorter.SortTake(), sizeof line);
            Put(line);
        }
        tWhereUsedLine last = BoundingLine("99999", "999999999", "999999999");
        last.ProductWarehouse.Set("99999");
        Put(last);
        Flush();
    }
};

// Each text is 16 characters long, blanks included, so what follows in the heading keeps its
// place.
std::string OrderLabel() {
    if (gSelOrder == "2") return "  (podle NÁZVU) "_cp;
    if (gSelOrder == "3") return "(podle NOMENKL.)"_cp;
    if (gSelOrder == "4") return "(podle OZNAČENÍ)"_cp;
    if (gSelOrder == "5") return "(podle MNOŽSTVÍ)"_cp;
    return std::string(16, ' ');
}

// What RM16 and RM16A differ in.
struct tWhereUsedForm {
    const char* Name;
    std::size_t Width;
    std::size_t EntriesPerLine;
    // RuleWidth is for the line of "=" under the column heading, DashWidth for the dashes between
    // warehouses.
    std::size_t RuleWidth, DashWidth;
    const char* DateField;
    std::string ColumnLine;
    std::string (*Entry)(const tWhereUsedLine& line);
    std::string (*ItemQuantity)(double quantity);
};

// An entry takes 31 characters: 17 up to the quantity, 12 for it and 2 blanks. Four of them fill
// the form's width of 124.
std::string ShortEntry(const tWhereUsedLine& line) {
    return std::string(" ") + PaddedField(line.ProductWarehouse) + "/" + BlankLeadingZeros(PaddedField(line.Product)) + " " +
           FormatPicTrimmed("#### ###.##-", line.Quantity) + "  ";
}

std::string NamedEntry(const tWhereUsedLine& line) {
    return std::string("  ") + PaddedField(line.ProductWarehouse) + "/" + BlankLeadingZeros(PaddedField(line.Product)) + " " +
           PaddedField(line.ProductName) + FormatPicZ("##### ###.###-", line.Quantity) + "     ";
}

std::string TrimmedQuantity(double x) { return FormatPicTrimmed("#########.##-", x); }
std::string PlainQuantity(double x) { return FormatPicZ("#########.##-", x); }

const tWhereUsedForm& ShortForm() {
    static const tWhereUsedForm form{
        "RM16", 124, 4, 121, 122, "                Datum: ",
        " Sklad/Výrobek  Norma/100 Mj    Sklad/Výrobek  Norma/100 Mj    Sklad/Výrobek  Norma/100 Mj"
        "    Sklad/Výrobek  Norma/100 Mj"_cp,
        ShortEntry, TrimmedQuantity};
    return form;
}

const tWhereUsedForm& NamedForm() {
    static const tWhereUsedForm form{
        "RM16A", 110, 2, 109, 109, "    Datum: ",
        "  Sklad/Výrobek   Název výrobku        Norma/100 Mj        Sklad/Výrobek   Název výrobku       Norma/100 Mj"_cp,
        NamedEntry, PlainQuantity};
    return form;
}

class tWhereUsedReport {
public:
    explicit tWhereUsedReport(const tWhereUsedForm& form) : Form(form) {}
    void Run();

private:
    const tWhereUsedForm& Form;
    // Form must stay declared above Pages: members are built in the order of declaration, and
    // Pages takes its width from Form.
    tReportPages Pages{Form.Width, 8, [this] { Heading(); }};
    tRecFile Items, Lines;
    std::string Warehouse;
    bool FirstPage = true;
    int ItemCount = 0;

    void Heading();
    std::string WarehouseLine(const std::string& warehouse) const;
    void PrintItem(const tStockItem& item);
    int32_t FirstLineOf(const std::string& prefix);
    tWhereUsedLine LineAt(int32_t n);
};

std::string tWhereUsedReport::WarehouseLine(const std::string& warehouse) const {
    // The look-up leaves its result in gWarehouseAccount and gWarehouseName, so it has to come
    // before the text is put together.
    LookupWarehouseName(warehouse);
    return "Sklad: " + warehouse + "  Účet: "_cp + gWarehouseAccount + "   " + gWarehouseName + "   ++++++++++++";
}

void tWhereUsedReport::Heading() {
    PrintLine(Pages.Cut(gFirmName + "    PŘEHLED POUŽITÍ POLOŽEK VE VÝROBCÍCH   "_cp + OrderLabel() + Form.DateField +
                        WorkDate() + "  L:" + IntToStrW(Pages.Page, 3)));
    PrintLine("");
    PrintLine(Form.ColumnLine);
    PrintLine(std::string(Form.RuleWidth, '='));
    PrintLine("");
    if (!FirstPage) return;
    FirstPage = false;
    PrintLine(WarehouseLine(Warehouse));
    PrintLine("");
    // The two lines above went out through PrintLine, not Pages.Line, so they are added to the
    // page's count by hand.
    Pages.LineCount += 2;
}

tWhereUsedLine tWhereUsedReport::LineAt(int32_t n) {
    tWhereUsedLine line;
    SeekRec(Lines, n);
    ReadRec(Lines, &line);
    return line;
}

// The first line whose component warehouse + component is prefix, 0 when none: a search
// between the bounding lines that goes on to the first of equal lines.
int32_t tWhereUsedReport::FirstLineOf(const std::string& prefix) {
    auto keyAt = [this](int32_t n) {
        tWhereUsedLine line = LineAt(n);
        return (line.ComponentWarehouse.Get() + line.Component.Get()).substr(0, 14);
    };
    // With the keys 0, A, B, B, C, 9 and B sought, middle is 3 and hi becomes 3, then middle is 2
    // and lo becomes 3: the first B.
    int32_t lo = 1, hi = Lines.RecCount;
    while (lo < hi) {
        int32_t middle = lo + (hi - lo) / 2;
        if (keyAt(middle) < prefix) lo = middle + 1;
        else hi = middle;
    }
    // The test against RecCount also covers a file without lines, where lo is 1 and nothing may be
    // read.
    return lo <= Lines.RecCount && keyAt(lo) == prefix ? lo : 0;
}

void tWhereUsedReport::PrintItem(const tStockItem& item) {
    std::string prefix = (item.Warehouse.Get() + item.ItemNo.Get()).substr(0, 14);
    int32_t n = FirstLineOf(prefix);
    // An item no norm uses is left out before the warehouse is compared, so a later warehouse
    // without printed items gets no line of its own.
    if (n == 0) return;
    if (item.Warehouse.Get() != Warehouse) {
        Pages.Line(std::string(Form.DashWidth, '-'));
        Warehouse = item.Warehouse.Get();
        Pages.Line(WarehouseLine(Warehouse));
    }
    Pages.Line("");
    Pages.Line("Č.pol.: "_cp + BlankLeadingZeros(PaddedField(item.ItemNo)) + " Název: "_cp + PaddedField(item.Name1) + " " +
               PaddedField(item.Nomenclature) + " Skl.cena:" + FormatPicZ("#######.##", item.Price) + "/" + PaddedField(item.Unit) +
               " Množ.:"_cp + Form.ItemQuantity(item.Quantity));
    Pages.Line("");
    ++ItemCount;
    std::string text;
    std::size_t entries = 0;
    for (; n <= Lines.RecCount; ++n) {
        tWhereUsedLine line = LineAt(n);
        // Equal components stand together in the sorted file, so the first other key ends the
        // item.
        if ((line.ComponentWarehouse.Get() + line.Component.Get()).substr(0, 14) != prefix) break;
        text += Form.Entry(line);
        if (++entries == Form.EntriesPerLine) {
            Pages.Line(text);
            text.clear();
            entries = 0;
        }
    }
    // Prints the unfilled last line: six products in the short form give a line of four and one of
    // two.
    if (entries > 0) Pages.Line(text);
}

void tWhereUsedReport::Run() {
    OpenCostCentres();
    OpenReport(Form.Name, static_cast<int>(Form.Width));
    OpenRecFile(Items, "=sk03v.wrk", "i", sizeof(tStockItem));
    OpenRecFile(Lines, kWhereUsedFile, "i", sizeof(tWhereUsedLine));
    if (Items.IsOpen() && Lines.IsOpen()) {
        tWaitWindowShown wait(" Vytvářím tiskovou sestavu "_cp + Form.Name);
        tStockItem item;
        bool first = true;
        while (!RecEof(Items)) {
            ReadRec(Items, &item);
            // Set before anything is printed, because the first page's heading names this
            // warehouse and PrintItem then sees no change for it.
            if (first) Warehouse = item.Warehouse.Get();
            first = false;
            PrintItem(item);
        }
    }
    CloseRecFile(Items);
    CloseRecFile(Lines);
    // Deleted after both files are closed.
    DeleteFiles(DataPath(kWhereUsedFile));
    Pages.Line("");
    Pages.Line("Celkem položek: "_cp + FormatPicZ("#####@", ItemCount));
    CloseReport();
    ShowReport(Form.Name);
}

void PrintWhereUsed(const tWhereUsedForm& form) {
    if (!FileHoldsRecords(kWhereUsedFile, "Pro tisk se nevybraly žádné výrobky"_cp)) return;
    tWhereUsedReport(form).Run();
}

}  // namespace

// Drops the closing zeros of the decimals but keeps the sign place behind them, and puts the
// blanks in front so the width stays: "12.50-" becomes " 12.5-", and "12.00-" becomes "   12-".
std::string FormatPicTrimmed(const std::string& picture, double x) {
    std::string text = FormatPicX(picture, x);
    std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    std::size_t end = text.find_first_not_of("0123456789", point + 1);
    if (end == std::string::npos) end = text.size();
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0') --last;
    if (last == point + 1) --last;  // no decimals left: no point either
    std::string trimmed = text.substr(0, last) + text.substr(end);
    return std::string(text.size() - trimmed.size(), ' ') + trimmed;
}

void SortNormRowsByItem() {
    // Without norm rows the user gets the message and no sort is started.
    if (!FileHoldsRecords(kNormRowFile, "Žádné normy spotřeby na výrobky nejsou v evidenci"_cp)) return;
    int32_t status = tWhereUsedSort().Run();
    if (status != 0) ShowWarning("Třízení skončilo chybou "_cp + FormatPic("###", status));
}

void PrintWhereUsedReport() { PrintWhereUsed(ShortForm()); }
void PrintWhereUsedNamesReport() { PrintWhereUsed(NamedForm()); }
