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
#include "runtime/import_fields.h"
#include "runtime/number_parse.h"
#include "stock/price_list_imports.h"
#include "tests/backup/toolbox/item_repairs_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// What an import made of a file of figures, one a line: the number stored of each, or the
// refusal it showed.
struct tOutcome {
    // Holds no value when the import refused the file, which keeps a refusal apart from a stored
    // 0. Otherwise it has one number for each figure, in the order of the file.
    std::optional<std::vector<double>> Stored;
    std::string Refusal;
};

class OutsideFiguresTest : public ItemRepairsTest {
protected:
    // The text imports look for their files on drive H, in vydejka and prijem, so both folders are
    // made under the test's own root and the drive is pointed there.
    void SetUp() override {
        ItemRepairsTest::SetUp();
        fs::create_directories(Root / "H" / "vydejka");
        fs::create_directories(Root / "H" / "prijem");
        SetDriveRoot('H', (Root / "H").string());
        Ui = std::make_unique<tHeadless>(132, 43);
    }
    void TearDown() override {
        // The screen goes before the base fixture is taken down, the reverse of the order in
        // SetUp.
        Ui.reset();
        ItemRepairsTest::TearDown();
    }

public:
    // Warning() searches both logs, so both are emptied together; a warning left in either would
    // pass for one of the next run.
    void ClearLogs() {
        Log.Log.clear();
        Ui->Log.clear();
    }
    fs::path Folder(const char* which) const { return std::string(which) == "H" ? Root / "H" : std::string(which) == "start" ? Start : Data; }
    static tStockItem Item(const std::string& warehouse, const std::string& itemNo) { return RepairItem(warehouse, itemNo); }
    // The warning the last run showed, '' when none.
    std::string Warning() const {
        // Log.Log is searched first and from its end, so its latest warning wins, and the screen's
        // own log counts only when the first holds none. The prefix cut off is nine characters
        // long. The cast gives both pointers one type, which the braced list needs, as the log
        // reached through Ui does not become const in a const method.
        for (const std::vector<std::string>* log : {&Log.Log, static_cast<const std::vector<std::string>*>(&Ui->Log)})
            for (auto entry = log->rbegin(); entry != log->rend(); ++entry)
                if (entry->starts_with("warning: ")) return entry->substr(9);
        return {};
    }
    std::unique_ptr<tHeadless> Ui;
};

using tFigures = std::vector<std::string>;
using tImport = std::function<tOutcome(OutsideFiguresTest&, const tFigures& figures)>;

// The fields a QRD line has after its twelfth, up to its warehouse (field 21).
const std::string kQrdWarehouse = ";;;;;;;;;1";

// Runs the build inside the try, so a refusal thrown at any depth becomes an outcome with its text
// and no numbers. Another kind of exception passes through and fails the test.
template <class Build>
tOutcome Delivered(Build build) {
    try {
        return {build(), ""};
    } catch (const tDeliveryRefused& refused) {
        return {std::nullopt, refused.Text};
    }
}

// The lines of a file, one for each figure: line(n, figure) with n from 1.
std::string Lines(const tFigures& figures, const std::function<std::string(int n, const std::string& figure)>& line) {
    std::string text;
    for (std::size_t n = 0; n < figures.size(); ++n) text += line(static_cast<int>(n) + 1, figures[n]) + "\r\n";
    return text;
}

// The figure of each line from the records that line n made under item number n; 0 for a line
// that made none.
template <class Record>
std::vector<double> ByItemNumber(const tFigures& figures, const std::vector<Record>& records, Real6 Record::*field) {
    // Starting from zeros keeps every figure in its own place: a line the import dropped shows as
    // a 0 where its figure was expected and does not shift the numbers after it.
    std::vector<double> stored(figures.size(), 0.0);
    for (const Record& record : records) {
        // The stored number is padded with zeros, and stoi reads it as decimal all the same:
        // 000000003 gives 3, which goes to index 2. A number outside the file's lines is left out,
        // so it cannot write past the vector.
        std::size_t n = static_cast<std::size_t>(std::stoi(record.ItemNo.Get()));
        if (n >= 1 && n <= stored.size()) stored[n - 1] = static_cast<double>(record.*field);
    }
    return stored;
}

// Takes the items by position, not by number, since some of these imports number their items in
// their own way. An item too many or too few shows in the size of the result.
std::vector<double> EachItem(const std::vector<tStockItem>& items, bool price) {
    std::vector<double> stored;
    for (const tStockItem& item : items) stored.push_back(static_cast<double>(price ? item.Price : item.Quantity));
    return stored;
}

tOutcome PriceListCsv(OutsideFiguresTest&, const tFigures& figures) {
    // The letters in the heading name the columns, and the last one is the price: C is the third
    // field, where the figure stands. Layouts with a name in the third field say D instead.
    auto line = [](int n, const std::string& f) { return "1;" + std::to_string(n) + ";" + f; };
    tParsedPriceCsv parsed = ParsePriceCsv("CENIK;5;A;B;C\r\n" + Lines(figures, line), "c.csv", "");
    if (!parsed.Error.empty()) return {std::nullopt, parsed.Error};
    // The parser hands its rows over as plain bytes, one record after another. They are copied
    // into real records before a field is read, and an empty result skips the copy, as an empty
    // vector may have no address to give.
    std::vector<tPriceListRow> rows(parsed.Rows.size() / sizeof(tPriceListRow));
    if (!rows.empty()) std::memcpy(rows.data(), parsed.Rows.data(), rows.size() * sizeof(tPriceListRow));
    return {ByItemNumber(figures, rows, &tPriceListRow::Price), ""};
}

// The lines a text import wrote, or nothing and the refusal it showed. The text imports ask for
// their date and drive: both as offered.
std::optional<std::vector<tIssueLine>> TextImportLines(OutsideFiguresTest& test, const std::string& path,
                                                       const std::string& text, bool receipt, std::string& refusal) {
    WriteBytes(test.Folder("H") / path, text);
    // A screen of its own: the Enter for a refusal stays unused when the import takes the line.
    test.Ui.reset();
    // The old screen is let go before the new one is made, so two never exist together. The new
    // one starts with no keys left from the run before.
    test.Ui = std::make_unique<tHeadless>(132, 43);
    test.ClearLogs();
    test.Ui->Key(vkF2);
    // The issue import asks one question more than the receipt import, so it gets a second F2. One
    // key too few or too many would shift the Enter meant for the refusal.
    if (!receipt) test.Ui->Key(vkF2);
    test.Ui->Key(vkEnter);
    bool done = receipt ? ImportReceiptLinesFromText() : ImportIssueLinesFromText();
    // Set on both paths, so a caller never sees the text of an earlier run after an import that
    // went through.
    refusal = done ? std::string() : test.Warning();
    if (!done) return std::nullopt;
    // The two imports leave their lines in different files, the receipt in kIssueLineFile and the
    // issue in kBreakdownLineFile, though the records have the same type. Read from the other
    // file, the lines would not be those of this run.
    return ReadRecords<tIssueLine>(DataPath(receipt ? kIssueLineFile : kBreakdownLineFile));
}

// The lines are matched to the figures by item number, so the callers must number their lines from
// 1 as Lines does.
tOutcome TextImport(OutsideFiguresTest& test, const std::string& path, const tFigures& figures, const std::string& text,
                    bool receipt) {
    std::string refusal;
    std::optional<std::vector<tIssueLine>> lines = TextImportLines(test, path, text, receipt, refusal);
    if (!lines) return {std::nullopt, refusal};
    return {ByItemNumber(figures, *lines, &tIssueLine::Quantity), ""};
}

tOutcome Consumption(OutsideFiguresTest& test, const tFigures& figures) {
    // The figure is the fourth field, after the warehouse, the item and a text left empty. The
    // fields are parted by tabs, so a comma or a blank inside a figure cannot split it.
    auto line = [](int n, const std::string& f) { return "00001\t" + std::to_string(n) + "\t\t" + f; };
    return TextImport(test, "vydejka/vydejka.txt", figures, Lines(figures, line), false);
}

tOutcome Receipt(OutsideFiguresTest& test, const tFigures& figures) {
    // Here the figure is the fifth field, after the delivery note, the text and the item, and a
    // tab closes the line behind it.
    auto line = [](int n, const std::string& f) { return "00001\tDL1\tText\t" + std::to_string(n) + "\t" + f + "\t"; };
    return TextImport(test, "prijem/prijem01.txt", figures, Lines(figures, line), true);
}

// One layout serves two cases: the figure goes into the sixth field as the price or the ninth as
// the quantity, and the other field gets a plain 1. A refusal can then come only from the column
// under test.
tOutcome Sorfa(OutsideFiguresTest& test, const tFigures& figures, bool price) {
    WriteBytes(test.Folder("data") / "sklad.csv", "cislo;nom;x;nazev;mj;cena;x;x;mn\r\n" + Lines(figures, [&](int n, const std::string& f) {
                                                      return "40" + std::to_string(n) + ";N;;Matice;ks;" + (price ? f : "1") + ";;;" + (price ? "1" : f);
                                                  }));
    return Delivered([&] { return EachItem(ItemsFromSorfaCsv(DataPath("sklad.csv"), BlankStockItem(false), {}), price); });
}

tOutcome Variant(OutsideFiguresTest& test, const tFigures& figures) {
    // The figure is the fifth field. The quantity and the total stay 1 whatever the price, so a
    // price worked out from those columns would not match the figure.
    WriteBytes(test.Folder("data") / "sklad.csv", "cislo;nazev;mn;mj;cena;celkem\r\n" + Lines(figures, [](int n, const std::string& f) {
                                                      return std::to_string(n) + ";Matice;1;ks;" + f + ";1";
                                                  }));
    std::optional<std::string> refusal;
    return Delivered([&] { return EachItem(ItemsFromVariantCsv(DataPath("sklad.csv"), BlankStockItem(false), {}, refusal), true); });
}

tOutcome Qrd(OutsideFiguresTest& test, const tFigures& figures) {
    // The date is field 10, the two semicolons after it open fields 11 and 12, and the nine in
    // kQrdWarehouse lead on to the warehouse in field 21. One separator fewer would put the
    // warehouse into the wrong field.
    WriteBytes(test.Folder("start") / "sklad.csv",
               "a;b;c\r\n" + Lines(figures, [](int, const std::string& f) { return "D1;Matice;x;ks;" + f + ";;1;;;05.03.24;;" + kQrdWarehouse; }));
    return Delivered([&] { return EachItem(ItemsFromQrdFiles({"sklad.csv"}, BlankStockItem(false), "112300", {}), true); });
}

tOutcome Tavnier(OutsideFiguresTest& test, const tFigures& figures, bool price) {
    WriteBytes(test.Folder("data") / "tavn.csv", "CENIK;7;A;B;C\r\n" + Lines(figures, [&](int n, const std::string& f) {
                                                     return "00083;" + std::to_string(n) + ";" + (price ? f : "1") + ";" + (price ? "1" : f);
                                                 }));
    return Delivered([&] {
        tTavnierFile file = ReadTavnierFile(DataPath("tavn.csv"));
        std::vector<tStockItem> items;
        // SetTavnierLimits changes items that are already there, so each line first gets an item
        // of the same warehouse and number, 3 padded to 000000003.
        for (std::size_t n = 1; n <= figures.size(); ++n)
            items.push_back(OutsideFiguresTest::Item("00083", PadStr(std::to_string(n), "P", "0", 9)));
        SetTavnierLimits(items, file);
        std::vector<double> stored;
        // The file's price ends up in MaxQuantity and its minimum in MinQuantity, so these two
        // fields are read back and not the item's Price.
        for (const tStockItem& item : items) stored.push_back(static_cast<double>(price ? item.MaxQuantity : item.MinQuantity));
        return stored;
    });
}

// Pairs an import with the rounding of its field, so that one table of figures serves all the
// imports and the expected number is worked out for each.
struct tImportCase {
    const char* Name;
    tImport Run;
    std::function<double(double)> Round;  // as the import's field keeps a figure
    const char* Refusal;                  // the line's words for a figure refused, its first figure's line named
    bool NeedsFigure = false;             // an empty field is refused, not read as 0
};

// Through Real6, as the records keep them.
double Hundredths(double x) { return static_cast<double>(Real6(RoundedHundredths(x))); }
// The figure is turned into Currency first and rounded there, so the expected value takes its
// three decimals from RoundCurr3 and not from arithmetic on a double.
double Thousandths(double x) { return static_cast<double>(Real6(RoundCurr3(Currency::FromDouble(x)).ToDouble())); }
// Without rounding the figure still goes through Real6. A number that Real6 cannot hold exactly
// comes back a little changed, and the plain double would not equal what the record gives.
double AsIs(double x) { return static_cast<double>(Real6(x)); }

// Every import that reads figures, with the column it reads them from.
std::vector<tImportCase> FigureImports() {
    return {
        {"price-list CSV", PriceListCsv, AsIs, "Soubor c.csv, řádek 2: chybná cena"},
        {"vydejka.txt", Consumption, Thousandths, "Soubor vydejka.txt, řádek 1: chybné množství", true},
        {"prijem01.txt", Receipt, Thousandths, "Soubor prijem01.txt, řádek 1: chybné množství", true},
        {"bSorfaCSV price", [](OutsideFiguresTest& t, const tFigures& f) { return Sorfa(t, f, true); }, Hundredths,
         "Soubor sklad.csv, řádek 2: chybná cena"},
        {"bSorfaCSV quantity", [](OutsideFiguresTest& t, const tFigures& f) { return Sorfa(t, f, false); }, Hundredths,
         "Soubor sklad.csv, řádek 2: chybné množství"},
        {"Import CSV price", Variant, Hundredths, "Soubor sklad.csv, řádek 2: chybná cena"},
        {"QRD price", Qrd, Hundredths, "Soubor sklad.csv, řádek 2: chybná cena"},
        {"tavn.csv price", [](OutsideFiguresTest& t, const tFigures& f) { return Tavnier(t, f, true); }, AsIs,
         "Soubor tavn.csv, řádek 2: chybná cena"},
        {"tavn.csv minimum", [](OutsideFiguresTest& t, const tFigures& f) { return Tavnier(t, f, false); }, AsIs,
         "Soubor tavn.csv, řádek 2: chybné množství"},
    };
}

TEST_F(OutsideFiguresTest, EveryImportStoresWhatTheFigureSaysOrRefusesItsLine) {
    const std::vector<tImportCase> imports = FigureImports();
    struct Figure {
        std::string Text;
        std::optional<double> Value;  // none: refused
    };
    // Blanks, hard spaces, points and commas may part thousands, but 1 2345 is refused because its
    // last group has four digits. A minus counts in front and nowhere else, and a currency after
    // the figure is passed over. The literal with the hard space is cut in two because the digits
    // 234 would otherwise be read as part of its hexadecimal escape.
    const std::vector<Figure> figures = {
        {"12,50", 12.5},          {"12.50", 12.5},        {"1 234,50", 1234.5},        {"1\xA0" "234,50", 1234.5},
        {"1.234,50", 1234.5},     {"1,234.50", 1234.5},   {"-5", -5},                  {"5-", std::nullopt},
        {"12-5", std::nullopt},   {"0,1234", 0.1234},     {"1234567890123", std::nullopt},
        {"", 0},                  {"12,50 K\xE8", 12.5},  {"1 2345", std::nullopt},     {"0,004", 0.004},
        {"0,0004", 0.0004},       {"0,0005", 0.0005},     {"-0,004", -0.004},
    };
    for (const tImportCase& import : imports) {
        for (const Figure& figure : figures) {
            SCOPED_TRACE(std::string(import.Name) + " <" + Cp1250ToUtf8(figure.Text) + ">");
            // Each figure stands alone in its file, so no neighbour can set its decimal point and
            // one refusal cannot hide another.
            tOutcome outcome = import.Run(*this, {figure.Text});
            // Starts from the table's value and is withdrawn where this import has to refuse:
            // 0,004 stays for a field of thousandths and goes for one of hundredths. An empty
            // field is a true 0, so the test for a nonzero figure keeps it out of that rule and
            // leaves it to NeedsFigure.
            std::optional<double> expected = figure.Value;
            // A figure that rounds to nothing is refused rather than stored as 0.
            if (expected && *expected != 0 && import.Round(*expected) == 0) expected.reset();
            if (expected && figure.Text.empty() && import.NeedsFigure) expected.reset();
            if (!expected) {
                EXPECT_FALSE(outcome.Stored.has_value());
                EXPECT_EQ(Cp1250ToUtf8(outcome.Refusal), import.Refusal);
                continue;
            }
            // Stops the test before the result is opened, since reading an empty optional has no
            // defined outcome. The refusal is printed to show why the import turned the figure
            // down.
            ASSERT_TRUE(outcome.Stored.has_value()) << Cp1250ToUtf8(outcome.Refusal);
            ASSERT_EQ(outcome.Stored->size(), 1u);
            EXPECT_DOUBLE_EQ(outcome.Stored->front(), import.Round(*expected));
        }
    }
}

// The figures of a file are read one way: a figure that shows the decimal point ("1.234,50",
// "1,250.00") sets it for every figure of the file, before it too, and a file whose figures show
// both points is refused by the first line that contradicts another.
TEST_F(OutsideFiguresTest, EveryImportReadsAFilesFiguresOneWay) {
    struct File {
        tFigures Figures;
        std::vector<double> Values;  // none: refused by the second line, which contradicts the first
    };
    // Once 1.234,50 has shown the comma as the decimal point, 1.234 after it is 1234. The later
    // 1,250.00 works backwards and makes the 1,250 before it 1250. In the last file 12,50 and 3.5
    // can each be read one way only, and the two ways differ.
    const std::vector<File> files = {
        {{"1.234,50", "1.234", "12.345"}, {1234.5, 1234, 12345}},
        {{"1,250", "1,250.00"}, {1250, 1250}},
        {{"1,234", "1.234"}, {1.234, 1.234}},  // nothing shown: each read alone, as ever
        {{"12,50", "3.5"}, {}},
    };
    for (const tImportCase& import : FigureImports()) {
        // The line of the first figure, as the single figure's refusal names it.
        const std::string refusal = import.Refusal;
        const std::size_t at = refusal.find(", řádek ") + std::string(", řádek ").size();
        const int first = std::stoi(refusal.substr(at));
        for (const File& file : files) {
            SCOPED_TRACE(std::string(import.Name) + " " + ::testing::PrintToString(file.Figures));
            tOutcome outcome = import.Run(*this, file.Figures);
            if (file.Values.empty()) {
                EXPECT_FALSE(outcome.Stored.has_value());
                EXPECT_EQ(Cp1250ToUtf8(outcome.Refusal), refusal.substr(0, at) + std::to_string(first + 1) +
                                                             ": desetinná tečka, na řádku " + std::to_string(first) +
                                                             " desetinná čárka");
                continue;
            }
            ASSERT_TRUE(outcome.Stored.has_value()) << Cp1250ToUtf8(outcome.Refusal);
            std::vector<double> expected;
            // The values pass through the same rounding as the stored ones: 1.234 is expected as
            // 1.23 from a price kept in hundredths and as 1.234 from a quantity kept in
            // thousandths.
            for (double value : file.Values) expected.push_back(import.Round(value));
            EXPECT_EQ(*outcome.Stored, expected);
        }
    }
}

// What an import made of a file of two lines: the names (or numbers) of the rows stored, or the
// refusal it showed.
struct tRows {
    // Left empty on a refusal, so a test can check that nothing was stored along with the message.
    std::vector<std::string> Names;
    std::string Refusal;
};

// Blanks at the end are cut, so a name read from a record field can be compared with the name as
// the file gave it.
std::string Trimmed(const std::string& text) { return TrimRightBlanks(text); }

// The counterpart of Delivered for imports judged by names or numbers of rows instead of figures.
template <class Build>
tRows DeliveredRows(Build build) {
    try {
        return {build(), ""};
    } catch (const tDeliveryRefused& refused) {
        return {{}, refused.Text};
    }
}

std::vector<std::string> ItemNames(const std::vector<tStockItem>& items) {
    std::vector<std::string> names;
    for (const tStockItem& item : items) names.push_back(Trimmed(item.Name1.Get()));
    return names;
}

// The item numbers of the rows a price-list CSV file gives, or its refusal.
tRows PriceListNumbers(const std::string& bytes, const std::string& fileName) {
    tParsedPriceCsv parsed = ParsePriceCsv(bytes, fileName, "");
    std::vector<std::string> numbers;
    // Steps through the bytes one record at a time. The bound takes in whole records only, so the
    // copy never reads past the end.
    for (std::size_t at = 0; at + sizeof(tPriceListRow) <= parsed.Rows.size(); at += sizeof(tPriceListRow)) {
        tPriceListRow row{};
        std::memcpy(&row, parsed.Rows.data() + at, sizeof row);
        numbers.push_back(row.ItemNo.Get());
    }
    // An error drops the numbers collected so far, which gives a refused file the same form here
    // as from the imports that throw.
    return tRows{parsed.Error.empty() ? numbers : std::vector<std::string>{}, parsed.Error};
}

// One file's lines for an import: the heading and one line per name, in the caller's line ends
// and code.
using tLayout = std::function<std::vector<std::string>(const std::vector<std::string>& names)>;
using tRead = std::function<tRows(OutsideFiguresTest&, const std::string& bytes)>;

struct tLineImport {
    const char* Name;
    // Gives the lines without their ends and in code page 1250. The tests add the ends and change
    // the code afterwards, so one layout serves every combination.
    tLayout Layout;
    tRead Read;
    bool NamesKept;  // the rows name what the file names, else they give their numbers
};

// The names are counted from 1 whether or not there is a heading, so an item number made from n
// does not depend on it.
std::vector<std::string> Numbered(const std::vector<std::string>& names, const std::string& heading,
                                  const std::function<std::string(int n, const std::string& name)>& line) {
    std::vector<std::string> lines;
    if (!heading.empty()) lines.push_back(heading);
    for (std::size_t n = 0; n < names.size(); ++n) lines.push_back(line(static_cast<int>(n) + 1, names[n]));
    return lines;
}

TEST_F(OutsideFiguresTest, EveryImportReadsEveryLineEndCodeAndQuoteAsWritten) {
    const std::vector<tLineImport> imports = {
        {"price-list CSV",
         [](const std::vector<std::string>& names) {
             // The name lies between the columns the heading gives, B for the item and D for the
             // price. The rows do not return it, so this import is judged by its numbers, here 301
             // and 302.
             return Numbered(names, "CENIK;73;A;B;D", [](int n, const std::string& name) { return "1;30" + std::to_string(n) + ";" + name + ";12,50"; });
         },
         [](OutsideFiguresTest&, const std::string& bytes) { return PriceListNumbers(bytes, "c3.csv"); },
         false},
        {"bSorfaCSV",
         [](const std::vector<std::string>& names) {
             return Numbered(names, "cislo;nom;x;nazev;mj;cena;x;x;mn",
                             [](int n, const std::string& name) { return "40" + std::to_string(n) + ";N;;" + name + ";ks;12,50;;;2"; });
         },
         [](OutsideFiguresTest& test, const std::string& bytes) {
             WriteBytes(test.Folder("data") / "sklad.csv", bytes);
             return DeliveredRows([] { return ItemNames(ItemsFromSorfaCsv(DataPath("sklad.csv"), BlankStockItem(false), {})); });
         },
         true},
        {"Import CSV",
         [](const std::vector<std::string>& names) {
             return Numbered(names, "cislo;nazev;mn;mj;cena;celkem",
                             [](int n, const std::string& name) { return std::to_string(n) + ";" + name + ";1;ks;12,50;12,50"; });
         },
         [](OutsideFiguresTest& test, const std::string& bytes) {
             WriteBytes(test.Folder("data") / "sklad.csv", bytes);
             std::optional<std::string> refusal;
             return DeliveredRows([&] { return ItemNames(ItemsFromVariantCsv(DataPath("sklad.csv"), BlankStockItem(false), {}, refusal)); });
         },
         true},
        {"QRD",
         [](const std::vector<std::string>& names) {
             return Numbered(names, "a;b;c", [](int, const std::string& name) { return "D1;" + name + ";x;ks;12,50;;1;;;05.03.2024;;" + kQrdWarehouse; });
         },
         [](OutsideFiguresTest& test, const std::string& bytes) {
             WriteBytes(test.Folder("start") / "sklad.csv", bytes);
             return DeliveredRows([] { return ItemNames(ItemsFromQrdFiles({"sklad.csv"}, BlankStockItem(false), "112300", {})); });
         },
         true},
        {"tavn.csv",
         [](const std::vector<std::string>& names) {
             return Numbered(names, "CENIK;7;A;B;D", [](int n, const std::string& name) { return "00083;4" + std::to_string(n) + ";" + name + ";12,50"; });
         },
         [](OutsideFiguresTest& test, const std::string& bytes) {
             WriteBytes(test.Folder("data") / "tavn.csv", bytes);
             return DeliveredRows([] {
                 std::vector<std::string> numbers;
                 for (const tTavnierFile::tLine& line : ReadTavnierFile(DataPath("tavn.csv")).Lines) numbers.push_back(line.ItemNo);
                 return numbers;
             });
         },
         false},
        {"stav.txt",
         [](const std::vector<std::string>& names) {
             // The fields of stav.txt are cut by width and not by a separator. "Matice čís" has 10
             // characters but 12 bytes in UTF-8, so cutting before the text is back in code page
             // 1250 would move the columns after the name by two.
             return Numbered(names, "Stav skladu", [](int, const std::string& name) {
                 return PadStr("ABC-1", "L", " ", 15) + PadStr(name, "L", " ", 24) + " ks " + PadStr("12.000", "P", " ", 14) + " " +
                        PadStr("99.5", "P", " ", 11);
             });
         },
         [](OutsideFiguresTest& test, const std::string& bytes) {
             WriteBytes(test.Folder("data") / "stav.txt", bytes);
             return DeliveredRows([] { return ItemNames(ItemsFromStockText(DataPath("stav.txt"), BlankStockItem(false))); });
         },
         true},
    };
    // The first name ends in an inch mark, which has to stay a character as it does not open the
    // field. The second has letters that differ between the code page and UTF-8.
    const std::vector<std::string> names = {"Trubka 1/2\"", "Matice čís"_cp};
    struct tCoding {
        const char* Name;
        std::function<std::string(const std::string&)> Encode;
    };
    // UTF-8 whose first 64 KiB are ASCII: blanks that no layout reads end the heading.
    auto late = [](const std::string& text) {
        std::string padded = text;
        // 70,000 blanks are more than the 65,536 bytes of 64 KiB, so the first accented letter
        // comes after that much plain ASCII. They go in before the first line end, which leaves
        // the number of lines as it was.
        padded.insert(padded.find_first_of("\r\n"), std::string(70'000, ' '));
        return padded;
    };
    const std::vector<tCoding> codings = {
        {"1250", [](const std::string& text) { return text; }},
        {"UTF-8", [](const std::string& text) { return Cp1250ToUtf8(text); }},
        {"UTF-8 with its mark", [](const std::string& text) { return "\xEF\xBB\xBF" + Cp1250ToUtf8(text); }},
        {"UTF-8 after 64 KiB", [&](const std::string& text) { return Cp1250ToUtf8(late(text)); }},
    };
    for (const tLineImport& import : imports) {
        std::vector<std::string> expected;
        for (const std::string& name : names) expected.push_back(name);
        if (!import.NamesKept) expected.clear();
        for (const tCoding& coding : codings) {
            for (const char* end : {"\r\n", "\n", "\r"}) {
                // A lone LF is known by its first character. CR LF and CR begin alike and are told
                // apart by the second, which in the short one is the closing zero.
                SCOPED_TRACE(std::string(import.Name) + ", " + coding.Name + ", end " + (end[0] == '\n' ? "LF" : end[1] ? "CR LF" : "CR"));
                std::string text;
                for (const std::string& line : import.Layout(names)) text += line + end;
                tRows rows = import.Read(*this, coding.Encode(text));
                EXPECT_EQ(rows.Refusal, "");
                // Imports that give numbers are checked by count alone: two names must make two
                // rows, so a line end not recognised, or counted twice, shows there.
                if (import.NamesKept) EXPECT_EQ(rows.Names, expected);
                else EXPECT_EQ(rows.Names.size(), names.size());
            }
        }
        SCOPED_TRACE(import.Name);
        auto text = [&](const std::vector<std::string>& names) {
            std::string bytes;
            for (const std::string& line : import.Layout(names)) bytes += line + "\r\n";
            return bytes;
        };
        // Code page 1250 whose only letters pair as UTF-8 does ("MÍŠA": U+034A) stays in its code.
        tRows chance = import.Read(*this, text({"Trubka", "M\xCD\x8A" "A"}));
        EXPECT_EQ(chance.Refusal, "");
        if (import.NamesKept) {
            EXPECT_EQ(chance.Names, (std::vector<std::string>{"Trubka", "M\xCD\x8A" "A"}));
        }
        // A character the code page lacks, after 64 KiB of ASCII, is refused by its line.
        std::string chinese = Cp1250ToUtf8(late(text({"Matice čís"_cp, "ZZZ"})));
        chinese.replace(chinese.find("ZZZ"), 3, "\xE4\xB8\xAD");
        tRows lacking = import.Read(*this, chinese);
        EXPECT_TRUE(lacking.Names.empty());
        EXPECT_NE(lacking.Refusal.find(", řádek 3: znak mimo kódovou stránku 1250"_cp), std::string::npos)
            << Cp1250ToUtf8(lacking.Refusal);
        // A quoted field that does not close on its line is refused by that line, the rows after
        // it never read into it.
        if (std::string(import.Name) == "stav.txt") continue;
        // Here the quote stands at the start of the field and opens it, unlike the inch mark at
        // the end of a name above. The layout of fixed widths has no quoted fields and was passed
        // over.
        tRows rows = import.Read(*this, text({"\"Trubka 1/2", "Matice"}));
        EXPECT_TRUE(rows.Names.empty());
        EXPECT_NE(rows.Refusal.find(", řádek 2: neukončené uvozovky"_cp), std::string::npos) << Cp1250ToUtf8(rows.Refusal);
    }
}

// The item numbers an import stored (for the layouts that number their items, those numbers),
// or the refusal it showed.
tRows StoredNumbers(const std::function<std::vector<std::string>()>& read) { return DeliveredRows(read); }

std::vector<std::string> ItemNumbers(const std::vector<tStockItem>& items) {
    std::vector<std::string> numbers;
    for (const tStockItem& item : items) numbers.push_back(item.ItemNo.Get());
    return numbers;
}

// Gives the text imports the same result as the thrown refusals give elsewhere, so that they fit
// the table of layouts: numbers on success, the warning's text and no numbers otherwise.
tRows TextImportNumbers(OutsideFiguresTest& test, const std::string& bytes, bool receipt) {
    std::string refusal;
    std::optional<std::vector<tIssueLine>> lines =
        TextImportLines(test, receipt ? "prijem/prijem01.txt" : "vydejka/vydejka.txt", bytes, receipt, refusal);
    if (!lines) return {{}, refusal};
    std::vector<std::string> numbers;
    for (const tIssueLine& line : *lines) numbers.push_back(line.ItemNo.Get());
    return {numbers, ""};
}

// One delimited layout as the tests of its lines need it.
struct tDelimitedLayout {
    const char* Name;
    const char* File;
    std::string Heading;  // '' none
    std::function<std::string(const std::string& item, const std::string& text)> Line;  // one data line
    char Separator;
    int TextField;            // a text field of the line and the width it goes into (0: none)
    std::size_t TextWidth;
    tRead Read;
    const char* ShortRefusal;  // for a line of its first field only
    bool ItemColumn = true;      // false: the items are numbered, not read
    bool EightDigits = false;    // the delivered number gives way to a variant digit
    bool NoItemSkipped = false;  // a line that names no item is left out, not refused
};

TEST_F(OutsideFiguresTest, EveryImportRefusesALineOutsideItsLayoutAndSkipsEmptyLines) {
    // PolFranc.csv adds names to items that are already there, so the items its lines name have to
    // exist first: 401, 402 and the longest number tried.
    const std::vector<std::string> frenchItems = {"000000401", "000000402", "123456789"};
    const std::vector<tDelimitedLayout> layouts = {
        {"price-list CSV", "c.csv", "CENIK;7;A;B;D", [](const std::string& item, const std::string&) { return "1;" + item + ";x;5"; }, ';', 0,
         0,
         [](OutsideFiguresTest&, const std::string& bytes) { return PriceListNumbers(bytes, "c.csv"); },
         "chybí pole"},
        {"bSorfaCSV", "sklad.csv", "cislo;nom;x;nazev;mj;cena;x;x;mn",
         [](const std::string& item, const std::string& text) { return item + ";N;;" + text + ";ks;12,50;;;2"; }, ';', 4, 20,
         [](OutsideFiguresTest& test, const std::string& bytes) {
             WriteBytes(test.Folder("data") / "sklad.csv", bytes);
             return StoredNumbers([] { return ItemNumbers(ItemsFromSorfaCsv(DataPath("sklad.csv"), BlankStockItem(false), {})); });
         },
         "chybí pole", true, false, true},
        {"Import CSV", "sklad.csv", "cislo;nazev;mn;mj;cena;celkem",
         [](const std::string& item, const std::string& text) { return item + ";" + text + ";1;ks;12,50;12,50"; }, ';', 2, 20,
         [](OutsideFiguresTest& test, const std::string& bytes) {
             WriteBytes(test.Folder("data") / "sklad.csv", bytes);
             std::optional<std::string> refusal;
             return StoredNumbers([&] {
                 // The delivered number, from the stored one shifted left and followed by its variant.
                 std::vector<std::string> numbers;
                 // For a delivered 401 the stored number is 00000401 and a variant digit. Its
                 // first eight digits with a zero in front give 000000401 again, which lets this
                 // layout share the expected numbers of the others.
                 for (const tStockItem& item : ItemsFromVariantCsv(DataPath("sklad.csv"), BlankStockItem(false), {}, refusal))
                     numbers.push_back("0" + item.ItemNo.Get().substr(0, 8));
                 return numbers;
             });
         },
         "chybí pole", true, true, true},
        {"QRD", "sklad.csv", "a;b;c",
         [](const std::string&, const std::string& text) { return "D1;" + text + ";x;ks;12,50;;1;;;05.03.2024;;" + kQrdWarehouse; }, ';',
         2, 20,
         [](OutsideFiguresTest& test, const std::string& bytes) {
             WriteBytes(test.Folder("start") / "sklad.csv", bytes);
             return StoredNumbers([] { return ItemNumbers(ItemsFromQrdFiles({"sklad.csv"}, BlankStockItem(false), "112300", {})); });
         },
         "chybí pole, další řádky by se nepřevzaly", false},
        {"tavn.csv", "tavn.csv", "CENIK;7;A;B;D", [](const std::string& item, const std::string&) { return "00083;" + item + ";x;12,50"; },
         ';', 0, 0,
         [](OutsideFiguresTest& test, const std::string& bytes) {
             WriteBytes(test.Folder("data") / "tavn.csv", bytes);
             return StoredNumbers([] {
                 std::vector<std::string> numbers;
                 // The numbers are taken from the price rows made of the file and not from its
                 // lines, so the check covers that step too.
                 for (const tPriceListRow& row : TavnierPriceRows(ReadTavnierFile(DataPath("tavn.csv")))) numbers.push_back(row.ItemNo.Get());
                 return numbers;
             });
         },
         "chybí pole"},
        {"PolFranc.csv", "PolFranc.csv", "cislo;nazev", [](const std::string& item, const std::string& text) { return item + ";" + text; }, ';',
         2, 26,
         [&](OutsideFiguresTest& test, const std::string& bytes) {
             WriteBytes(test.Folder("start") / "PolFranc.csv", bytes);
             return StoredNumbers([&] {
                 std::vector<tStockItem> items;
                 for (const std::string& number : frenchItems) items.push_back(OutsideFiguresTest::Item("30093", number));
                 // The call gives back no list of what it changed. An item counts as taken when
                 // its second name now begins with "FR: ".
                 SetFrenchNames(items, "PolFranc.csv");
                 std::vector<std::string> numbers;
                 for (const tStockItem& item : items)
                     if (item.Name2.Get().starts_with("FR: ")) numbers.push_back(item.ItemNo.Get());
                 return numbers;
             });
         },
         "chybí pole"},
        {"vydejka.txt", "vydejka.txt", "", [](const std::string& item, const std::string& text) { return "00001\t" + item + "\t" + text + "\t2"; },
         '\t', 3, 5, [](OutsideFiguresTest& test, const std::string& bytes) { return TextImportNumbers(test, bytes, false); },
         "chybný sklad"},
        {"prijem01.txt", "prijem01.txt", "",
         [](const std::string& item, const std::string& text) { return "00001\tDL1\t" + text + "\t" + item + "\t2\t"; }, '\t', 3, 20,
         [](OutsideFiguresTest& test, const std::string& bytes) { return TextImportNumbers(test, bytes, true); }, "chybný sklad"},
    };
    struct Case {
        std::string What;
        std::vector<std::string> Lines;  // the data lines after the heading
        std::vector<std::string> Stored;  // none: refused
        std::string Refusal;              // for line 2 (line 1 without a heading)
    };
    for (const tDelimitedLayout& layout : layouts) {
        auto line = [&](const std::string& item, const std::string& text = "T") { return layout.Line(item, text); };
        const std::string good = line("401");
        std::string foreign = good;
        // With no separator of its own left, the whole line is one field, so it meets the same
        // refusal as a line cut after its first field.
        std::replace(foreign.begin(), foreign.end(), layout.Separator, ',');
        // The faulty line comes first and a good one follows, so an import that left the bad line
        // out and kept the rest would be caught by the rows it stored.
        std::vector<Case> cases = {
            {"empty lines", {good, "", std::string(3, layout.Separator), "  ", line("402")}, {"000000401", "000000402"}, ""},
            {"a line of its first field only", {good.substr(0, good.find(layout.Separator)), good}, {}, layout.ShortRefusal},
            {"a line of another separator", {foreign, good}, {}, layout.ShortRefusal},
        };
        // Tries both sides of the limit: a text of 20 in a field of 20 is kept whole, and one of
        // 21 is refused, not cut short.
        if (layout.TextField != 0) {
            cases.push_back({"a text as wide as its field", {line("401", std::string(layout.TextWidth, 'x'))}, {"000000401"}, ""});
            cases.push_back({"a text wider than its field", {line("401", std::string(layout.TextWidth + 1, 'x'))}, {},
                             Cp1250ToUtf8(FieldTooLongText(layout.TextField, layout.TextWidth))});
        }
        if (layout.ItemColumn) {
            for (const char* number : {"1234567890", "12A", "4.01", "-401"})
                cases.push_back({std::string("item ") + number, {line(number), good}, {}, "chybné číslo položky"});
            // Item 0 names no item. Some layouts leave such a line out and store the good one
            // after it, the others refuse the file.
            if (layout.NoItemSkipped) cases.push_back({"item 0", {line("0"), good}, {"000000401"}, ""});
            else cases.push_back({"item 0", {line("0"), good}, {}, "chybné číslo položky"});
            cases.push_back({"item  4 01 ", {line(" 4 01 ")}, {"000000401"}, ""});
            cases.push_back({"item 123456789", {line("123456789")}, {"123456789"}, ""});
            // Replaces the case added just before it, so the two lines have to stay together. Nine
            // digits leave no room for the variant digit, and the number is refused here instead
            // of losing one.
            if (layout.EightDigits) cases.back() = {"item 123456789", {line("123456789")}, {}, "chybné číslo položky"};
        }
        for (Case& c : cases) {
            SCOPED_TRACE(std::string(layout.Name) + ": " + c.What);
            std::string text = layout.Heading.empty() ? "" : layout.Heading + "\r\n";
            for (const std::string& data : c.Lines) text += data + "\r\n";
            tRows rows = layout.Read(*this, Utf8ToCp1250(text));
            // QRD brings no item numbers, and the import counts its items from 1. The expected
            // numbers are rewritten by position, so 000000401 and 000000402 become 000000001 and
            // 000000002.
            if (!layout.ItemColumn)
                for (std::size_t n = 0; n < c.Stored.size(); ++n) c.Stored[n] = PadStr(std::to_string(n + 1), "P", "0", 9);
            EXPECT_EQ(rows.Names, c.Stored);
            if (c.Refusal.empty()) {
                EXPECT_EQ(rows.Refusal, "");
                continue;
            }
            int lineNo = layout.Heading.empty() ? 1 : 2;
            EXPECT_EQ(Cp1250ToUtf8(rows.Refusal), std::string("Soubor ") + layout.File + ", řádek " + std::to_string(lineNo) + ": " + c.Refusal);
        }
    }
}

// A delivered date is stored as it reads or its line refused; none is stored blank unsaid.
TEST_F(OutsideFiguresTest, QrdDatesThatDoNotExistRefuseTheirLine) {
    struct Case {
        std::string Date;
        // Six blanks are what an empty date is stored as, and they are not the same as the empty
        // text that stands for a refusal.
        std::string Stored;  // '' refused
    };
    // 29.02 is taken in 2024 and refused in 2027, which has no such day, and 31.04 exists in no
    // year. A date written year first and one of zeros are refused as well, not stored blank.
    const std::vector<Case> cases = {{"05.03.2024", "050324"}, {"5.3.24", "050324"}, {"", "      "},
                                     {"29.02.27", ""},         {"31.04.24", ""},      {"2024-03-05", ""},
                                     {"00000000", ""},         {"29.02.24", "290224"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Date);
        // The same date goes into fields 10 and 11, which are read back as the last receipt and
        // the last issue, so 5.3.24 is expected as 050324/050324.
        WriteBytes(Start / "sklad.csv", "a;b;c\r\nD1;Matice;x;ks;1;;1;;;" + c.Date + ";" + c.Date + ";" + kQrdWarehouse + "\r\n");
        tRows rows = DeliveredRows([] {
            std::vector<std::string> dates;
            for (const tStockItem& item : ItemsFromQrdFiles({"sklad.csv"}, BlankStockItem(false), "112300", {}))
                dates.push_back(item.LastReceipt.Get() + "/" + item.LastIssue.Get());
            return dates;
        });
        if (c.Stored.empty()) {
            EXPECT_EQ(rows.Refusal, "Soubor sklad.csv, řádek 2: chybné datum"_cp);
        } else {
            EXPECT_EQ(rows.Names, std::vector<std::string>{c.Stored + "/" + c.Stored});
        }
    }
}

// QRD data end at a line of fewer than three fields: lines after it refuse the file by that line
// rather than being left out unsaid. Empty lines are skipped, within the data and after it.
TEST_F(OutsideFiguresTest, QrdLinesAfterTheEndOfItsDataAreNotLostUnsaid) {
    const std::string line = "D1;Matice;x;ks;1;;1;;;;;" + kQrdWarehouse + "\r\n";
    auto read = [] { return DeliveredRows([] { return ItemNames(ItemsFromQrdFiles({"sklad.csv"}, BlankStockItem(false), "112300", {})); }); };
    WriteBytes(Start / "sklad.csv", "a;b;c\r\n" + line + "Celkem;2\r\n" + line);
    EXPECT_EQ(read().Refusal, "Soubor sklad.csv, řádek 3: chybí pole, další řádky by se nepřevzaly"_cp);
    // The line of two semicolons has three fields, all empty, so it is skipped and does not end
    // the data. "Celkem" does end them, but nothing except an empty line follows, and both items
    // are kept.
    WriteBytes(Start / "sklad.csv", "a;b;c\r\n" + line + "\r\n;;\r\n" + line + "Celkem\r\n\r\n");
    tRows rows = read();
    EXPECT_EQ(rows.Refusal, "");
    EXPECT_EQ(rows.Names, (std::vector<std::string>{"Matice", "Matice"}));
}

}  // namespace
