/*
 * Compares the items a plan is short of with what the exported orders ask for, per item and
 * warehouse, and then lists the orders used. Shortages and order rows are brought into one record
 * layout and sorted together, each item's orders ahead of its shortage. Output can therefore add
 * up the orders in a single pass and print the item's line once the shortage has been read. The
 * printing happens inside the sort's output step, so the report must be open before the sort runs.
 * The order export is deleted only after Print has succeeded.
 */
#include "production/plan_vs_orders.h"

#include "closing/report_pages.h"
#include "closing/warehouse_names.h"
#include "codebooks/cost_centres.h"
#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "production/order_exports.h"
#include "production/plan_vs_stock.h"
#include "production/protocol_pause.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/whole_file.h"
#include "stock/stock_item.h"


namespace {

#pragma pack(push, 1)
struct tComparisonRecord {  // 232 bytes: a shortage, or an order row in the same layout
    tStockItem Item;
    CStr<15> Key;           // warehouse + item, then "1" for an order row, "2" for the shortage
};
#pragma pack(pop)
static_assert(sizeof(tComparisonRecord) == 232);

constexpr std::size_t kPlanVsOrdersWidth = 132;
constexpr const char* kValuePic = "#########.##-";
constexpr const char* kPlanVsOrdersQuantityPic = "########.##-";
constexpr const char* kOrderMark = "@@@@@@@@@";  // the nomenclature of an order row's record
constexpr int kOrdersPerLine = 5;

// Cuts as well as pads: the result has exactly width characters.
std::string PlanVsOrdersFilled(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

bool OrderCompared(const tOrderExportHeader& header) {
    // Padding to 5 lets the fourth character be read even from a shorter kind. The same test
    // filters the reading of the export, the comparison and the closing list, so the three agree
    // on which orders count.
    return header.RowCount > 0 && !OrderCancelled(header) && PlanVsOrdersFilled(header.Kind.Get(), 5)[3] != 'S';
}

// A composite plan takes precedence over a plain one. Both captions are 14 characters long and the
// number 6, which fills the 20 places the heading gives the label.
std::string PlanLabel() {
    std::string composite = GetJobParamIn(DataPath(""), "PLSLOZ");
    if (!composite.empty()) return "Složený plán: "_cp + composite.substr(0, 6);
    return "        Plán: "_cp + PlanVsOrdersFilled(GetJobParamIn(DataPath(""), "PLNORM").substr(0, 6), 6);
}

// Warehouse 00001 with item 000123456 gives the key 000010001234562; an order row of that item
// ends in 1 and so sorts just ahead. The suffix falls in the fifteenth place only while the two
// codes fill their 5 and 9 characters.
tComparisonRecord Shortage(const tStockItem& item) {
    tComparisonRecord record{};
    record.Item = item;
    record.Key.Set((item.Warehouse.Get() + item.ItemNo.Get()).substr(0, 14) + "2");
    return record;
}

tComparisonRecord Ordered(const tOrderExportRow& row) {
    tComparisonRecord record{};
    record.Item.Warehouse = row.Warehouse;
    record.Item.ItemNo = row.ItemNo;
    record.Item.Name1 = row.Name;
    // Output and EndItem tell an order row from a shortage by this mark, not by the key's suffix.
    record.Item.Nomenclature.Set(kOrderMark);
    record.Item.Quantity = row.Quantity;
    record.Item.Value = row.Amount;
    record.Key.Set((row.Warehouse.Get() + row.ItemNo.Get()).substr(0, 14) + "1");
    return record;
}

// Sums of money; quantities are not totalled.
struct tTotals {
    double Shortage = 0, Ordered = 0, Difference = 0;
    void Add(const tTotals& other) {
        Shortage += other.Shortage;
        Ordered += other.Ordered;
        Difference += other.Difference;
    }
};

class tPlanVsOrders {
public:
    tPlanVsOrders(tOrderExport& orders, std::vector<tStockItem>& shortages, bool pagePerWarehouse)
        : Orders(orders), Shortages(shortages), PagePerWarehouse(pagePerWarehouse) {}
    // False after the message of a failed sort.
    bool Print();

private:
    tOrderExport& Orders;
    // The caller's vector. Input empties it once its items are in the sort, so Print works once
    // per object.
    std::vector<tStockItem>& Shortages;
    bool PagePerWarehouse;
    std::string Label = PlanLabel(), CurrencyText = gCurrency;
    // The heading callbacks hold this object's address, so it must not be copied or moved.
    tReportPages Comparison{kPlanVsOrdersWidth, 9, [this] { ComparisonHeading(); }};
    tReportPages Listing{kPlanVsOrdersWidth, 8, [this] { ListHeading(); }};
    int Qualified = 0, WarehousesPrinted = 0;
    // Set when the warehouse's heading has been printed. The heading waits for the first short
    // item, so a warehouse with orders but no shortage leaves no trace in the comparison.
    bool WarehouseBegun = false;
    std::string Warehouse;
    tTotals InWarehouse, Grand;
    // Orders of the current item only; Output resets both when the item changes.
    double OrderedQuantity = 0, OrderedValue = 0;

    void ComparisonHeading();
    void ListHeading();
    void Input(tSrtRecord& sort);
    void Output(tSrtRecord& sort);
    void EndItem(const tStockItem& last);
    void StartWarehouse(const std::string& warehouse);
    void WarehouseTotal();
    void OrderList();
};

void tPlanVsOrders::ComparisonHeading() {
    PrintLine(Comparison.Cut(gFirmName + "        POROVNÁNÍ PLÁNU S OBJEDNÁVKAMI       "_cp + PlanVsOrdersFilled(Label, 20) +
                             "                 Datum: " + WorkDate() + "   L:" + IntToStrW(Comparison.Page, 3)));
    PrintLine("");
    PrintLine(std::string(50, ' ') + "**** CHYBÍ V PLÁNU *****"_cp + "     ****** OBJEDNÁNO *******     ******* ROZDÍL ******"_cp);
    PrintLine(" Čís.pol. Název                 Skl. cena MJ      Množství Bez DPH ["_cp + CurrencyText + "]" +
              "  |    Množství Bez DPH ["_cp + CurrencyText + "]  |    Množství   Cena ["_cp + CurrencyText + "]");
    PrintLine(std::string(129, '='));
    PrintLine("");
}

void tPlanVsOrders::ListHeading() {
    PrintLine(Listing.Cut(gFirmName + "      SEZNAM OBJEDNÁVEK POUŽITÝCH V POROVNÁNÍ        "_cp + "        Datum: " +
                          WorkDate() + "     L:" + IntToStrW(Listing.Page, 3)));
    PrintLine("");
    std::string columns;
    // Each caption is 22 characters wide, so five of them fill the 110 of the rule below.
    // OrderList must keep its entries to the same width.
    for (int k = 0; k < kOrdersPerLine; ++k) columns += "  Čís. DL/ČŘ  D.dodání"_cp;
    PrintLine(columns);
    PrintLine(std::string(110, '='));
    PrintLine("");
}

void tPlanVsOrders::Input(tSrtRecord& sort) {
    for (const tStockItem& item : Shortages) {
        tComparisonRecord record = Shortage(item);
        sort.SortPut(&record);
    }
    Shortages.clear();
    for (const tOrderExportHeader& header : Orders.Headers) {
        if (!OrderCompared(header)) continue;
        // Counted per order, before its rows are looked at, so an order whose rows are all skipped
        // still counts and appears in the list.
        ++Qualified;
        for (const tOrderExportRow& row : Orders.RowsOf(header)) {
            if (row.Warehouse.Get() == ".....") continue;
            tComparisonRecord record = Ordered(row);
            sort.SortPut(&record);
        }
    }
}

void tPlanVsOrders::StartWarehouse(const std::string& warehouse) {
    Warehouse = warehouse;
    WarehouseBegun = false;
    // Fetches the name and account now; EndItem prints them if a heading becomes due.
    LookupWarehouseName(warehouse);
}

// The item's line when it is short: its last record is then the shortage, after its orders.
void tPlanVsOrders::EndItem(const tStockItem& last) {
    // An item that was ordered but is not short ends on an order row. It gets no line and its
    // orders stay out of the totals.
    if (last.Nomenclature.Get() == kOrderMark) return;
    double shortage = double(last.Quantity), price = double(last.Price), value = double(last.Value);
    double difference = OrderedQuantity - shortage;
    // Valued at the item's own price, not at the order amounts: short 10 at a price of 5 with 4
    // ordered gives a difference of -6 and a value of -30. The last column is therefore not simply
    // the ordered value less the shortage value.
    double differenceValue = RoundCurr2(Currency::FromDouble(difference * price)).ToDouble();
    if (!WarehouseBegun) {
        // A line count beyond the page length makes the next line start a new page. The first
        // warehouse printed needs none.
        if (PagePerWarehouse && WarehousesPrinted > 0) Comparison.LineCount = gPageLines + 1;
        Comparison.Line("Sklad: " + Warehouse + "  Účet: "_cp + PlanVsOrdersFilled(gWarehouseAccount, 6) + "   " +
                        PlanVsOrdersFilled(gWarehouseName, 30) + "   ++++++++++++");
        Comparison.Line("");
        WarehouseBegun = true;
        ++WarehousesPrinted;
    }
    // The item right-aligned in 10 places.
    std::string line(1, ' ');
    line += BlankLeadingZeros(PlanVsOrdersFilled(last.ItemNo.Get(), 9));
    Comparison.Line(line + " " + PlanVsOrdersFilled(last.Name1.Get(), 20) + " " + FormatPicZ("#######.##", price) + " " + PlanVsOrdersFilled(last.Unit.Get(), 4) + " " +
                    FormatPicZ(kPlanVsOrdersQuantityPic, shortage) + " " + FormatPicZ(kValuePic, value) + " | " +
                    FormatPic(kPlanVsOrdersQuantityPic, OrderedQuantity) + " " + FormatPic(kValuePic, OrderedValue) + " | " +
                    FormatPic(kPlanVsOrdersQuantityPic, difference) + FormatPic(kValuePic, differenceValue));
    InWarehouse.Add({value, OrderedValue, differenceValue});
}

void tPlanVsOrders::WarehouseTotal() {
    if (WarehouseBegun) {
        Comparison.Line(std::string(129, '-'));
        Comparison.Line(std::string(46, ' ') + "Celkem " + Warehouse + " " + FormatPicZ(kValuePic, InWarehouse.Shortage) +
                        std::string(16, ' ') + FormatPicZ(kValuePic, InWarehouse.Ordered) + std::string(15, ' ') +
                        FormatPicZ(kValuePic, InWarehouse.Difference));
        Comparison.Line("");
        Comparison.Line("");
    }
    // Runs for a warehouse without a heading too; its sums are then zero.
    Grand.Add(InWarehouse);
    InWarehouse = {};
}

void tPlanVsOrders::Output(tSrtRecord& sort) {
    // Input has run by now, so the count is final. With no order to compare nothing is printed
    // here, and Print writes its message instead.
    if (Qualified == 0) return;
    std::string item;
    tComparisonRecord record;
    tStockItem last{};
    bool first = true;
    while (!sort.SortDone()) {
        sort.SortGet(&record);
        std::string warehouse = record.Item.Warehouse.Get();
        std::string key = (warehouse + record.Item.ItemNo.Get()).substr(0, 14);
        if (first) {
            item = key;
            StartWarehouse(warehouse);
            first = false;
        } else if (key != item) {
            // The finished item is closed before the warehouse test below, so that its line and
            // value fall under its own warehouse and not under the next one.
            EndItem(last);
            item = key;
            OrderedQuantity = OrderedValue = 0;
        }
        if (warehouse != Warehouse) {
            WarehouseTotal();
            StartWarehouse(warehouse);
        }
        if (record.Item.Nomenclature.Get() == kOrderMark) {
            OrderedQuantity += double(record.Item.Quantity);
            OrderedValue += double(record.Item.Value);
        }
        // Kept because EndItem works from the item's last record, which is the shortage if there
        // is one.
        last = record.Item;
    }
    // The loop closes an item when the next one arrives, so the final item is still open here.
    if (!first) EndItem(last);
    WarehouseTotal();
    Comparison.Line(std::string(46, ' ') + "Celkem       " + FormatPicZ(kValuePic, Grand.Shortage) + std::string(16, ' ') +
                    FormatPicZ(kValuePic, Grand.Ordered) + std::string(15, ' ') + FormatPicZ(kValuePic, Grand.Difference));
}

// The list begins a page of its own, under its own heading.
void tPlanVsOrders::OrderList() {
    // The list takes over the page number of the comparison, so the numbering runs on through the
    // report.
    Listing.Page = Comparison.Page;
    Listing.LineCount = gPageLines + 1;
    std::string line;
    int onLine = 0;
    for (const tOrderExportHeader& header : Orders.Headers) {
        if (!OrderCompared(header)) continue;
        // A full line is written when a further order arrives, and the remainder after the loop:
        // 12 orders give lines of 5, 5 and 2, while exactly 5 give one line and no empty one.
        if (onLine == kOrdersPerLine) {
            Listing.Line(line);
            line.clear();
            onLine = 0;
        }
        line += "  " + PlanVsOrdersFilled(header.Number.Get(), 7) + "/" + PlanVsOrdersFilled(header.NumberPart2.Get(), 3) + " " +
                FormatDate6(PlanVsOrdersFilled(header.DeliveryDate.Get(), 6));
        ++onLine;
    }
    if (onLine > 0) Listing.Line(line);
}

bool tPlanVsOrders::Print() {
    OpenReport("RM20", static_cast<int>(kPlanVsOrdersWidth));
    OpenCostCentres();
    int32_t result = 0;
    {
        // The block ends the wait window's life before a warning or the order list follows.
        tWaitWindowShown wait(" Třídím objednávky podle skladů a čísel položek"_cp);
        tSrtRecord sort;
        sort.SortInput = [&] { Input(sort); };
        // Compares the 14 characters of warehouse and item together with the suffix, without which
        // orders and shortage could come in either order.
        sort.SortLess = tCountedKeyLess{offsetof(tComparisonRecord, Key), 15};
        sort.SortOutput = [&] { Output(sort); };
        result = sort.RunSort(sizeof(tComparisonRecord));
    }
    if (result != 0) {
        ShowWarning("Havárie - chyba "_cp + IntToStrW(result, 3) + " při třízení"_cp);
        CloseReport();
        return false;
    }
    if (Qualified == 0 || WarehousesPrinted == 0)
        Comparison.Line(" Dle Vašeho výběru se pro toto porovnání nevybraly žádné objednávky"_cp);
    else
        OrderList();
    CloseReport();
    return true;
}

}  // namespace

void PrintPlanVsOrdersReport() {
    tProtocolPause protocolOff;
    std::string shortageFile = DataPath(kShortageListFile);
    // Without shortages there is nothing to compare, and the report ends without a message.
    if (FileLength(shortageFile) < 1) return;
    std::vector<tStockItem> shortages;
    std::size_t size = 0;
    if (int error = ReadWholeRecords(shortageFile, shortages, size)) throw tIoError(error, shortageFile);
    tOrderExport orders;
    if (!ReadOrderExport(orders, OrderCompared)) return;
    bool pagePerWarehouse = AskYesNo(10, 10, " Stránkovat při změně skladu"_cp);
    // After a failed sort the order export stays in place and no report is shown.
    if (!tPlanVsOrders(orders, shortages, pagePerWarehouse).Print()) return;
    DeleteOrderExport();
    ShowReport("RM20");
}
