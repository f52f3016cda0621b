/*
 * Builds the data folder of the report tests from record structs and drives the shell through its
 * reports. Small builders fill one record each, tDocuments ties headers to their rows, and
 * WriteReportFolder() turns them into the files of the open period and of two archives. A test
 * calls UseFolder() first, queues its keys with TakeLine() and Type(), starts them with
 * LeaveAndRun() and then looks at the report text or the messages. The tests rely on the order and
 * number of the records, so a change to them reaches many goldens.
 */
#include "report_fixture.h"

#include "codebooks/code_list_pickers.h"
#include "codebooks/contract_limits.h"
#include "codebooks/cost_centres.h"
#include "documents/document_records.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/settings.h"
#include "shell/stock_routines.h"
#include "stock/stock_groups.h"
#include "tests/record_bytes.h"
#include "tests/stock/stock_items.h"

#include <cstdlib>

namespace {

template <typename T>
std::string RecordBytes(const T& record) {
    return Bytes(std::vector<T>{record});
}

// Starts from TestItem() and sets what the reports print. The last three digits of the nine-digit
// number make the other codes: 000000120 gives N-120 and OZN-120. A number shorter than six
// characters makes substr() throw. Dates and group are defaults that FixtureItems() changes for
// some items.
tStockItem Item(const std::string& warehouse, const std::string& number, const std::string& name, double quantity,
                double price, double value, const std::string& unit, const std::string& vat) {
    tStockItem item = TestItem(warehouse, number, name, quantity);
    item.Nomenclature.Set("N-" + number.substr(6) + "    ");
    item.Quantity = quantity;
    item.Unit.Set(unit);
    item.Price = price;
    item.Value = value;
    item.VatRateNo.Set(vat);
    item.Designation.Set("OZN-" + number.substr(6) + "        ");
    item.LastReceipt.Set("020125");
    item.LastIssue.Set("100125");
    item.Group.Set("  1");
    return item;
}

tCostCentre Centre(const std::string& code, const std::string& name, const std::string& account) {
    tCostCentre centre;
    centre.Code.Set(code);
    std::string padded = name;
    padded.resize(30, ' ');
    centre.Name.Set(padded);
    centre.Heading.Set(" ");
    centre.Account.Set(account);
    return centre;
}

tStockGroup Group(const std::string& code, const std::string& name, bool withKg) {
    tStockGroup group{};
    group.Code.Set(code);
    group.Name.Set(name);
    group.GroupUnit.Set("t         ");
    // Blanks each pair first, so that those not filled below hold spaces and a zero factor.
    for (tGroupUnit& pair : group.Units) {
        pair.Unit.Set("          ");
        pair.Factor = 0.0;
    }
    group.Units[0].Unit.Set("ks        ");
    group.Units[0].Factor = 0.001;
    if (withKg) {
        group.Units[1].Unit.Set("KG        ");
        group.Units[1].Factor = 0.5;
    }
    return group;
}

// The callers here pass 0 for seq, firstRow and rows, because tDocuments::Add() works them out.
// The text is padded or cut to 20 bytes.
tDocHeader Header(const std::string& warehouse, const std::string& centre, const std::string& kind,
                  const std::string& number, const std::string& date, const std::string& text, uint16_t seq,
                  int32_t firstRow, uint16_t rows) {
    tDocHeader h = NewDocHeader();
    h.Warehouse.Set(warehouse);
    h.CostCentre.Set(centre);
    h.MovementKind.Set(kind);
    h.DocNo.Set(number);
    h.DocDate.Set(date);
    std::string padded = text;
    padded.resize(20, ' ');
    h.Text.Set(padded);
    h.DebitAccount.Set("131000");
    h.CreditAccount.Set("321000");
    h.FirstRow = firstRow;
    h.RowCount = rows;
    h.Seq = seq;
    return h;
}

tDocRow Row(uint16_t seq, const std::string& warehouse, const std::string& kind, const std::string& item, double quantity,
            double price, double amount) {
    tDocRow r{};
    r.HeaderSeq = seq;
    r.Warehouse.Set(warehouse);
    r.MovementKind.Set(kind);
    r.ItemNo.Set(item);
    r.Quantity = quantity;
    r.Price = price;
    r.Amount = amount;
    return r;
}

// The documents of a period: headers with their rows, the rows numbered on as they are added.
struct tDocuments {
    std::vector<tDocHeader> Headers;
    std::vector<tDocRow> Rows;
    // Links a header to its rows and sums their amounts. FirstRow counts from 0 and Seq from 1:
    // PR0001 gets row 0, five rows and Seq 1, and VY0001 then gets row 5, one row and Seq 2. The
    // reference points into Headers and may dangle after the next Add(), so finish with it before
    // adding another document.
    tDocHeader& Add(tDocHeader header, const std::vector<tDocRow>& rows) {
        header.FirstRow = static_cast<int32_t>(Rows.size());
        header.RowCount = static_cast<uint16_t>(rows.size());
        header.Seq = static_cast<uint16_t>(Headers.size() + 1);
        double amount = 0;
        // Taken by value, because the caller's rows are const and the copy needs its header's Seq.
        for (tDocRow row : rows) {
            row.HeaderSeq = header.Seq;
            amount += row.Amount;
            Rows.push_back(row);
        }
        header.Amount = amount;
        Headers.push_back(header);
        return Headers.back();
    }
};

// The order is part of the contract with the tests: the registers are walked by position among
// these seven documents, and one test finds VY0002 by its Seq 3. New documents would shift both.
tDocuments OpenPeriodDocuments() {
    tDocuments d;
    const std::string w = "00001";
    tDocHeader& receipt = d.Add(Header(w, "00001", "100", "PR0001", "020125", "Příjem za pevné ceny"_cp, 0, 0, 0),
                                {Row(0, w, "100", "000000120", 10, 2.5, 25), Row(0, w, "100", "000000130", 3, 1.333, 4),
                                 Row(0, w, "100", "000000200", 3, 0.835, 2.51), Row(0, w, "100", "000000210", 2, 4, 8),
                                 Row(0, w, "100", "000000125", 1, 11.5, 11.5)});
    receipt.PriceDeviation = 0.01;
    receipt.DeviationAccount.Set("384000");
    tDocHeader& issue1 = d.Add(Header(w, "00010", "200", "VY0001", "050125", "Výdej do dílny"_cp, 0, 0, 0),
                               {Row(0, w, "200", "000000121", 2, 5, 10)});
    issue1.Job.Set("ZAK0100001");
    tDocHeader& issue2 = d.Add(Header(w, "00020", "200", "VY0002", "100125", "Výdej na zakázku"_cp, 0, 0, 0),
                               {Row(0, w, "200", "000000120", 1, 2.5, 2.5), Row(0, w, "200", "000000200", 1, 0.835, 0.84)});
    issue2.Job.Set("ZAK0100002");
    d.Add(Header(w, "00001", "300", "PC0001", "110125", "Přecenění"_cp, 0, 0, 0),
          {Row(0, w, "300", "000000120", 1, 2.5, -1), Row(0, w, "300", "000000210", 1, 4, 0.5)});
    tDocHeader& excluded = d.Add(Header(w, "00001", "100", "PR0002", "120125", "Příjem vyřazený"_cp, 0, 0, 0),
                                 {Row(0, w, "100", "000000125", 5, 10, 50)});
    // The archive listing leaves out documents with this flag and those with the X below.
    excluded.Indicator.Set("V  ");
    tDocHeader& handed = d.Add(Header(w, "00010", "200", "VY0003", "130125", "Výdej předaný a vyřazený"_cp, 0, 0, 0),
                               {Row(0, w, "200", "000000050", 10, 12, 120)});
    handed.Indicator.Set("X  ");
    tDocHeader& accounted = d.Add(Header(w, "00001", "100", "PR0003", "140125", "Příjem předaný"_cp, 0, 0, 0),
                                  {Row(0, w, "100", "000000130", 1, 1, 1)});
    accounted.Indicator.Set("U  ");
    accounted.DebitAccount.Set("      ");
    return d;
}

// The counts come from the same tDocuments that is written to the header and row files, so the
// three files agree.
tWarehouseState State(const std::string& closing, const std::string& date, bool average, const tDocuments& d) {
    tWarehouseState state = NewWarehouseState();
    state.ClosingNo.Set(closing);
    state.ClosingDate.Set(date);
    state.Valuation.Set(average ? "A" : " ");
    state.DocCount = static_cast<int32_t>(d.Headers.size());
    state.RowCount = static_cast<int32_t>(d.Rows.size());
    return state;
}

// Writes the four files of one closing, with its number as their extension. Archives are at fixed
// prices, whatever the option for the open period says.
void WriteArchive(const fs::path& data, const std::string& closing, const std::string& closingDate,
                  const std::vector<tStockItem>& items, const tDocuments& d) {
    WriteBytes(data / ("skn3." + closing), Bytes(items));
    WriteBytes(data / ("skn1h." + closing), Bytes(d.Headers));
    WriteBytes(data / ("skn1r." + closing), Bytes(d.Rows));
    WriteBytes(data / ("sk02." + closing), RecordBytes(State(closing, closingDate, false, d)));
}

// One record of 69 bytes with three counted strings, each a length byte and its text: 1 + 5 bytes
// put the second at 6, and 1 + 9 more put the third at 16. The rest stays blank.
std::string ItemCode(const std::string& code, const std::string& number, const std::string& warehouse) {
    std::string bytes(69, ' ');
    PutCountedString(bytes.data(), 5, code);
    PutCountedString(bytes.data() + 6, 9, number);
    PutCountedString(bytes.data() + 16, 5, warehouse);
    return bytes;
}

tContractLimit Contract(const std::string& number, double limit) {
    tContractLimit c{};
    std::string padded = number;
    padded.resize(20, ' ');
    c.Contract.Set(padded);
    c.MaterialLimit = limit;
    c.WageLimit = 0.0;
    c.Reserve1 = 0.0;
    c.Reserve2 = 0.0;
    return c;
}

}  // namespace

// Positions matter: the first eight items are in order of warehouse and number, the last two are
// the appended ones, and the archives take their items by index. Several values sit on an edge,
// such as the quantity 0.00005 or the price 121.0005 just above 121.00.
std::vector<tStockItem> FixtureItems() {
    tStockItem screw = Item("00001", "000000120", "ŠROUB M 8 ZINK"_cp, 12, 2.5, 30, "ks", "2");
    screw.SalesPrice1 = 121.0;
    screw.SalesPrice2 = 121.0005;
    screw.MinQuantity = 10.0;
    screw.Name2.Set("Pozinkovaný šroub do dřeva      "_cp);
    screw.BarCode.Set("B1              ");
    tStockItem minus = Item("00001", "000000121", "Šroub M10"_cp, -1, 5, -5, "KS", "2");
    minus.LastReceipt.Set("      ");
    minus.BarCode.Set("B1              ");
    minus.SalesPrice1 = 7.26;
    tStockItem nut = Item("00001", "000000130", "Matice", 0, 1, 3, "ks", "1");
    nut.SalesPrice1 = 10.0;
    nut.LastReceipt.Set("101224");
    nut.LastIssue.Set("011224");
    tStockItem nail = Item("00001", "000000200", "Hřebík"_cp, 3, 0.835, 2.51, "kš"_cp, "1");
    tStockItem wire = Item("00001", "000000210", "Drát"_cp, 10.5, 4, 42, "ks", "1");
    wire.MaxQuantity = 5.0;
    wire.Group.Set("  2");
    wire.SalesPrice2 = 5.6;
    tStockItem screw2 = Item("00002", "000000120", "ŠROUB M 8 ZINK"_cp, 5, 2.4, 12, "ks", "2");
    screw2.SalesPrice1 = 121.0005;
    tStockItem dust = Item("00002", "000000300", "Prach", 0.00005, 100, 0.01, "Kč "_cp, "3");
    tStockItem grain = Item("00002", "000000310", "Zrnko", 0.0001, 10, 0, "ks", "1");
    grain.LastIssue.Set("      ");
    tStockItem washer = Item("00001", "000000125", "Podložka"_cp, 20, 11.5, 230, "ks", "2");
    washer.Group.Set("  2");
    tStockItem pin = Item("00001", "000000050", "Kolík"_cp, 5, 12, 60, "ks", "2");
    // 12.00 plus the 21 % of VAT code 2 is 14.52, so this sales price equals the stock price with
    // tax.
    pin.SalesPrice1 = 14.52;
    return {screw, minus, nut, nail, wire, screw2, dust, grain, washer, pin};
}

void WriteReportFolder(const fs::path& data, const tReportFolder& options) {
    std::vector<tStockItem> items = FixtureItems();
    WriteBytes(data / "sk03.dta", Bytes(items));
    // The number of items appended since the last sort; it has to match the unsorted tail of
    // FixtureItems().
    SetJobParamIn(DataPath(""), "SK03", "2");
    SetJobParamIn(DataPath(""), "UCDAT", "01");
    SetJobParamIn(DataPath(""), "UCROK", "2025");
    SetJobParamIn(DataPath(""), "ZAK1", "Ravoro");
    tDocuments open = OpenPeriodDocuments();
    WriteBytes(data / "sk01h.dta", Bytes(open.Headers));
    WriteBytes(data / "sk01r.dta", Bytes(open.Rows));
    WriteBytes(data / "sk02.dta", RecordBytes(State("007", "000000", options.AveragePrices, open)));
    WriteBytes(data / "CI30.DTA", Bytes(std::vector<tCostCentre>{Centre("00001", "Sklad materiálu"_cp, "131000"),
                                                                 Centre("00010", "Dílna"_cp, "      "),
                                                                 Centre("00020", "Montáž"_cp, "      ")}));
    WriteBytes(data / "DlSkup.DTA", Bytes(std::vector<tStockGroup>{Group("  1", "Spojovací materiál"_cp, true),
                                                                   Group("  2", "Drobný materiál"_cp, false)}));
    WriteBytes(data / "skkod.dta", ItemCode("K-120", "      120", "00001") + ItemCode("K-210", "      210", "00001"));
    WriteBytes(data / "zakmuv.dta", Bytes(std::vector<tContractLimit>{
                                        Contract("ZAK0100001", 1000), Contract("ZAK0300001", 3000), Contract("ZAK0100002", 2000)}));

    // The archives: closing 004 before the items last moved, closing 006 with a document of 2030.
    std::vector<tStockItem> old(items.begin(), items.begin() + 8);
    // One more of each item, 13 instead of 12 for the first, so that a report shows whether it
    // read the archive or the open stock.
    for (tStockItem& item : old) item.Quantity = static_cast<double>(item.Quantity) + 1;
    tDocuments d4;
    d4.Add(Header("00001", "00001", "100", "PR0001", "150924", "Příjem 004"_cp, 0, 0, 0),
           {Row(0, "00001", "100", "000000120", 1, 2.5, 2.5)});
    WriteArchive(data, "004", "240930", old, d4);
    tDocuments d6;
    d6.Add(Header("00001", "00010", "200", "VY0001", "010130", "Výdej s datem 2030"_cp, 0, 0, 0),
           {Row(0, "00001", "200", "000000200", 1, 0.835, 0.84)});
    // Indexes 5 to 7 are the three items of warehouse 00002. The item of this closing's document,
    // 000000200 in 00001, is not among them.
    WriteArchive(data, "006", "241231", std::vector<tStockItem>(items.begin() + 5, items.begin() + 8), d6);
}

void tReportTest::SetUp() {
    ShellTest::SetUp();
    Clock.SetNow(kFixtureDate);
    InstallReportFiles();
    InstallReportViewer();
    InstallStockRoutines();
}

// Takes back what SetUp() and UseFolder() installed globally, before the base class ends its part,
// so that the next test does not inherit it.
void tReportTest::TearDown() {
    CloseCodeLists();
    SetReportOutput(nullptr);
    SetReportViewer(nullptr);
    ::unsetenv("RAVORO_SETTINGS");
    ShellTest::TearDown();
}

void tReportTest::UseFolder(const tReportFolder& options) {
    WriteBytes(Root / "ravoro.conf", options.Settings);
    ::setenv("RAVORO_SETTINGS", (Root / "ravoro.conf").c_str(), 1);
    // Comes after the settings file and its variable are in place and before the globals below, so
    // that the reset cannot undo them.
    ResetGlobalSettings();
    gUserCode = "01";
    WriteReportFolder(Data, options);
    TallScreen();
    Ui().Clock.SetNow(kFixtureDate);
    gPageLines = 20;
    gVatRate1 = 12;
    gVatRate2 = 21;
    gVatRate3 = 0;
    gCurrency = "Kč "_cp;
    gFirmName = "Ravoro test s.r.o.      ";
}

void tReportTest::TakeLine(const std::string& button, int line) {
    Ui().Wait(200).Click(button).DblClick("Entry" + std::to_string(line));
}

void tReportTest::LeaveAndRun() {
    Ui().Key(vkEscape);
    Run();
}

std::string tReportTest::ReportText(const std::string& code) const { return ReadBytes(Start / (code + ".TXT")); }

bool tReportTest::SideFileLeft(const std::string& code) const { return fs::exists(Start / "XLS" / (code + ".CSV")); }

// Needs RAVORO_TEST_SOURCE, from which the golden folder is found.
void tReportTest::ExpectGolden(const std::string& text, const std::string& name) const {
    fs::path path = fs::path(std::getenv("RAVORO_TEST_SOURCE")) / "../golden/stockreports" / name;
    // The variable counts by being set, whatever its value, even 0. The golden is written before
    // it is read, so such a run compares the text with itself.
    if (std::getenv("RAVORO_UPDATE_GOLDEN")) WriteBytes(path, text);
    EXPECT_TRUE(SameBytes(text, ReadBytes(path))) << name;
}

// Keeps the focus in the field, so the caller adds the key that leaves it.
tHeadless& tReportTest::Type(const std::string& text) { return Ui().Key('A', ssCtrl).Text(text); }

// Looks for the text inside each logged entry, so a part of a message is enough and a prefix such
// as "warning: " does not matter.
bool tReportTest::Said(const std::string& text) const {
    for (const std::string& entry : Log.Log)
        if (entry.find(text) != std::string::npos) return true;
    return false;
}
