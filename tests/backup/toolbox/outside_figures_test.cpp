// Every import of a file another program wrote, over the figures such programs write: each
// stores what the figure says, rounded as its field keeps it, or refuses the line by name. The
// toolbox tests link every subsystem, so the imports of all of them meet here.
#include "backup/toolbox/item_file_builds.h"
#include "backup/toolbox/price_list_takeovers.h"
#include "backup/toolbox/toolbox_kit.h"
#include "documents/issue_line.h"
#include "documents/text_imports.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "stock/price_list_imports.h"
#include "tests/backup/toolbox/item_repairs_fixture.h"

#include <functional>
#include <memory>
#include <optional>

namespace {

// What an import made of one figure: the number stored, or the refusal it showed.
struct tOutcome {
    std::optional<double> Stored;
    std::string Refusal;
};

class OutsideFiguresTest : public ItemRepairsTest {
protected:
    void SetUp() override {
        ItemRepairsTest::SetUp();
        fs::create_directories(Root / "H" / "vydejka");
        fs::create_directories(Root / "H" / "prijem");
        SetDriveRoot('H', (Root / "H").string());
        Ui = std::make_unique<tHeadless>(132, 43);
    }
    void TearDown() override {
        Ui.reset();
        ItemRepairsTest::TearDown();
    }

public:
    void ClearLogs() {
        Log.Log.clear();
        Ui->Log.clear();
    }
    fs::path Folder(const char* which) const { return std::string(which) == "H" ? Root / "H" : std::string(which) == "start" ? Start : Data; }
    static tStockItem Item(const std::string& warehouse, const std::string& itemNo) { return RepairItem(warehouse, itemNo); }
    // The warning the last run showed, '' when none.
    std::string Warning() const {
        for (const std::vector<std::string>* log : {&Log.Log, static_cast<const std::vector<std::string>*>(&Ui->Log)})
            for (auto entry = log->rbegin(); entry != log->rend(); ++entry)
                if (entry->starts_with("warning: ")) return entry->substr(9);
        return {};
    }
    std::unique_ptr<tHeadless> Ui;
};

using tImport = std::function<tOutcome(OutsideFiguresTest&, const std::string& figure)>;

template <class Build>
tOutcome Delivered(Build build) {
    try {
        return {build(), ""};
    } catch (const tDeliveryRefused& refused) {
        return {std::nullopt, refused.Text};
    }
}

double OnlyItem(const std::vector<tStockItem>& items, bool price) {
    return items.empty() ? 0.0 : static_cast<double>(price ? items[0].Price : items[0].Quantity);
}

tOutcome PriceListCsv(OutsideFiguresTest&, const std::string& figure) {
    tParsedPriceCsv parsed = ParsePriceCsv("CENIK;5;A;B;C\r\n1;7;" + figure + "\r\n", "c.csv", "");
    if (!parsed.Error.empty()) return {std::nullopt, parsed.Error};
    tPriceListRow row{};
    if (parsed.Rows.size() == sizeof row) std::memcpy(&row, parsed.Rows.data(), sizeof row);
    return {parsed.Rows.empty() ? 0.0 : static_cast<double>(row.Price), ""};
}

// The text imports ask for their date and drive: both as offered.
tOutcome TextImport(OutsideFiguresTest& test, const std::string& path, const std::string& text, bool receipt) {
    WriteBytes(test.Folder("H") / path, text);
    // A screen of its own: the Enter for a refusal stays unused when the import takes the line.
    test.Ui.reset();
    test.Ui = std::make_unique<tHeadless>(132, 43);
    test.ClearLogs();
    test.Ui->Key(vkF2);
    if (!receipt) test.Ui->Key(vkF2);
    test.Ui->Key(vkEnter);
    bool done = receipt ? ImportReceiptLinesFromText() : ImportIssueLinesFromText();
    if (!done) return {std::nullopt, test.Warning()};
    std::vector<tIssueLine> lines = ReadRecords<tIssueLine>(DataPath(receipt ? kIssueLineFile : kBreakdownLineFile));
    return {lines.empty() ? 0.0 : static_cast<double>(lines[0].Quantity), ""};
}

tOutcome Consumption(OutsideFiguresTest& test, const std::string& figure) {
    return TextImport(test, "vydejka/vydejka.txt", "00001\t1\t\t" + figure + "\r\n", false);
}

tOutcome Receipt(OutsideFiguresTest& test, const std::string& figure) {
    return TextImport(test, "prijem/prijem01.txt", "00001\tDL1\tText\t1\t" + figure + "\t\r\n", true);
}

tOutcome Sorfa(OutsideFiguresTest& test, const std::string& figure, bool price) {
    WriteBytes(test.Folder("data") / "sklad.csv", "cislo;nom;x;nazev;mj;cena;x;x;mn\r\n401;N;;Matice;ks;" +
                                                 (price ? figure : "1") + ";;;" + (price ? "1" : figure) + "\r\n");
    return Delivered([&] { return OnlyItem(ItemsFromSorfaCsv(DataPath("sklad.csv"), BlankStockItem(false), {}), price); });
}

tOutcome Variant(OutsideFiguresTest& test, const std::string& figure) {
    WriteBytes(test.Folder("data") / "sklad.csv", "cislo;nazev;mn;mj;cena;celkem\r\n5;Matice;1;ks;" + figure + ";1\r\n");
    std::optional<std::string> refusal;
    return Delivered([&] { return OnlyItem(ItemsFromVariantCsv(DataPath("sklad.csv"), BlankStockItem(false), {}, refusal), true); });
}

tOutcome Qrd(OutsideFiguresTest& test, const std::string& figure) {
    WriteBytes(test.Folder("start") / "sklad.csv", "a;b;c\r\nD1;Matice;x;ks;" + figure + ";;1;;;05.03.24;;\r\n");
    return Delivered([&] { return OnlyItem(ItemsFromQrdFiles({"sklad.csv"}, BlankStockItem(false), "112300", {}), true); });
}

tOutcome Tavnier(OutsideFiguresTest& test, const std::string& figure, bool price) {
    WriteBytes(test.Folder("data") / "tavn.csv", "CENIK;7;A;B;C\r\n00083;42;" + (price ? figure : "1") + ";" +
                                                (price ? "1" : figure) + "\r\n");
    return Delivered([&] {
        tTavnierFile file = ReadTavnierFile(DataPath("tavn.csv"));
        std::vector<tStockItem> items{OutsideFiguresTest::Item("00083", "000000042")};
        SetTavnierLimits(items, file);
        return static_cast<double>(price ? items[0].MaxQuantity : items[0].MinQuantity);
    });
}

struct tImportCase {
    const char* Name;
    tImport Run;
    std::function<double(double)> Round;  // as the import's field keeps a figure
    const char* Refusal;                  // the line's words for a figure refused
};

// Through Real6, as the records keep them.
double Hundredths(double x) { return static_cast<double>(Real6(RoundedHundredths(x))); }
double Thousandths(double x) { return static_cast<double>(Real6(RoundCurr3(Currency::FromDouble(x)).ToDouble())); }
double AsIs(double x) { return static_cast<double>(Real6(x)); }

TEST_F(OutsideFiguresTest, EveryImportStoresWhatTheFigureSaysOrRefusesItsLine) {
    const std::vector<tImportCase> imports = {
        {"price-list CSV", PriceListCsv, AsIs, "Soubor c.csv, řádek 2: chybná cena"},
        {"vydejka.txt", Consumption, Thousandths, "Soubor vydejka.txt, řádek 1: chybné množství"},
        {"prijem01.txt", Receipt, Thousandths, "Soubor prijem01.txt, řádek 1: chybné množství"},
        {"bSorfaCSV price", [](OutsideFiguresTest& t, const std::string& f) { return Sorfa(t, f, true); }, Hundredths,
         "Soubor sklad.csv, řádek 2: chybná cena"},
        {"bSorfaCSV quantity", [](OutsideFiguresTest& t, const std::string& f) { return Sorfa(t, f, false); }, Hundredths,
         "Soubor sklad.csv, řádek 2: chybné množství"},
        {"Import CSV price", Variant, Hundredths, "Soubor sklad.csv, řádek 2: chybná cena"},
        {"QRD price", Qrd, Hundredths, "Soubor sklad.csv, řádek 2: chybná cena"},
        {"tavn.csv price", [](OutsideFiguresTest& t, const std::string& f) { return Tavnier(t, f, true); }, AsIs,
         "Soubor tavn.csv, řádek 2: chybná cena"},
        {"tavn.csv minimum", [](OutsideFiguresTest& t, const std::string& f) { return Tavnier(t, f, false); }, AsIs,
         "Soubor tavn.csv, řádek 2: chybné množství"},
    };
    struct Figure {
        std::string Text;
        std::optional<double> Value;  // none: refused
    };
    const std::vector<Figure> figures = {
        {"12,50", 12.5},          {"12.50", 12.5},        {"1 234,50", 1234.5},        {"1\xA0" "234,50", 1234.5},
        {"1.234,50", 1234.5},     {"1,234.50", 1234.5},   {"-5", -5},                  {"5-", std::nullopt},
        {"12-5", std::nullopt},   {"0,1234", 0.1234},     {"1234567890123", std::nullopt},
        {"", 0},                  {"12,50 K\xE8", 12.5},  {"1 2345", std::nullopt},
    };
    for (const tImportCase& import : imports) {
        for (const Figure& figure : figures) {
            SCOPED_TRACE(std::string(import.Name) + " <" + Cp1250ToUtf8(figure.Text) + ">");
            tOutcome outcome = import.Run(*this, figure.Text);
            if (!figure.Value) {
                EXPECT_FALSE(outcome.Stored.has_value());
                EXPECT_EQ(Cp1250ToUtf8(outcome.Refusal), import.Refusal);
                continue;
            }
            ASSERT_TRUE(outcome.Stored.has_value()) << Cp1250ToUtf8(outcome.Refusal);
            EXPECT_DOUBLE_EQ(*outcome.Stored, import.Round(*figure.Value));
        }
    }
}

}  // namespace
