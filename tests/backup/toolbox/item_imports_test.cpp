/*
 * Checks the readers that turn delivered text files into stock items, item limits, French names
 * and price rows. Apart from the price-row test, which works in memory, each test writes its input
 * into the fixture's folders, runs one operation and compares keys, texts and figures. Refused
 * content comes back in two ways: too many variants fill an optional text, while the refusals tied
 * to a line throw tDeliveryRefused. A file that cannot be read throws tIoError instead. Refusal
 * texts are in code page 1250, so a UTF-8 expectation is converted before it is compared.
 */
#include "backup/toolbox/item_file_builds.h"
#include "backup/toolbox/price_list_takeovers.h"
#include "backup/toolbox/record_store.h"
#include "backup/toolbox/toolbox_kit.h"
#include "runtime/folders.h"
#include "tests/backup/toolbox/item_repairs_fixture.h"

namespace {

using Keys = std::vector<std::string>;

// Passed where a test does not watch the progress; being const, it can be shared by the tests.
const tBuildProgress kNoProgress;

// Puts a bar after each value, so that one comparison checks the count, the order and the padding:
// rates 02, 21 and 01 give 02|21|01|. A field getter must be a lambda without captures, because
// only that converts to the plain function pointer taken here.
std::string Names(const std::vector<tStockItem>& items, std::string (*field)(const tStockItem&)) {
    std::string all;
    for (const tStockItem& item : items) all += field(item) + "|";
    return all;
}

// Three lines of one delivered number and one of the next give the variants 0, 1, 2 and 0 after
// the number shifted left; a line whose quantity × price misses its total by 0.01 is marked.
TEST_F(ItemImportsTest, VariantCsvNumbersTheLinesOfOneItemAndMarksBadTotals) {
    // The line with an empty number gives no item and does not break the count: the line of
    // 12345678 after it still becomes variant 2. The last line has no line end and must be read
    // all the same.
    WriteBytes(Data / "sklad.csv",
               "cislo;nazev;mn;mj;cena;celkem\r\n"
               "12345678;Šroub;2;ks;1,5;3;;;;;;A1;B 2;C\r\n"
               "12345678;Šroub;1;ks;2;2\r\n"
               ";prázdné číslo;1;ks;1;1\r\n"
               "12345678;Šroub;3;ks;1;3,01\r\n"
               "555;Matice;1;ks;0,5;0,5");
    std::optional<std::string> refusal;
    std::vector<int64_t> progress;
    // Both callbacks write to one list, the size negated, so the sign tells which of them was
    // called. The checks below need the size first and the whole file read at the end.
    tBuildProgress seen{[&](int64_t size) { progress.push_back(-size); }, [&](int64_t read) { progress.push_back(read); }};
    std::vector<tStockItem> items = ItemsFromVariantCsv(DataPath("sklad.csv"), BlankStockItem(false), seen, refusal);
    ASSERT_FALSE(refusal);
    // A key is the warehouse in five places and the number in nine: 12345678 with variant 0 gives
    // 123456780, and 555 gives 000005550, both after 00092.
    EXPECT_EQ(RepairKeys(items), (Keys{"00092123456780", "00092123456781", "00092123456782", "00092000005550"}));
    // Only the third line is marked, with the letter A over all nine places, since 3 × 1 is not
    // 3.01. The others agree: 2 × 1.5 = 3, 1 × 2 = 2 and 1 × 0.5 = 0.5.
    EXPECT_EQ(Names(items, [](const tStockItem& i) { return i.Nomenclature.Get(); }), "A1       |         |AAAAAAAAA|         |");
    // The long name joins the three last fields with blanks and drops the blank inside "B 2"; the
    // designation keeps it.
    EXPECT_EQ(items[0].Name2.Get(), PadStr("A1 B2 C", "L", " ", 30));
    EXPECT_EQ(items[0].Designation.Get(), PadStr("B 2", "L", " ", 15));
    EXPECT_EQ(static_cast<double>(items[0].Value), 3.0);
    EXPECT_EQ(static_cast<double>(items[0].SalesPrice1), 1.5);
    EXPECT_EQ(items[0].VatRateNo.Get(), "02");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(-progress.front(), static_cast<int64_t>(fs::file_size(Data / "sklad.csv")));
    EXPECT_EQ(progress.back(), static_cast<int64_t>(fs::file_size(Data / "sklad.csv")));
}

TEST_F(ItemImportsTest, VariantsPastOneDigitRefuseTheWholeFile) {
    std::string lines = "heading\n";
    // Eleven lines need the variants 0 to 10, and 10 does not fit the single digit after the
    // number. The items already built are given up too, and the refusal names the number filled to
    // nine digits.
    for (int n = 0; n < 11; ++n) lines += "77;Item;1;ks;1;1\n";
    WriteBytes(Data / "sklad.csv", lines);
    std::optional<std::string> refusal;
    EXPECT_TRUE(ItemsFromVariantCsv(DataPath("sklad.csv"), BlankStockItem(false), kNoProgress, refusal).empty());
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("000000077"), std::string::npos);
}

TEST_F(ItemImportsTest, QrdFilesNumberTheirItemsFromOneEach) {
    auto line = [](const std::string& designation, const std::string& vat, const std::string& warehouse) {
        // Place 0 stays unused, so that f[n] is the nth field of the line counted from 1. The
        // joining loop therefore starts at 1 and writes 24 fields.
        std::vector<std::string> f(25, "");
        f[1] = designation, f[2] = "Název", f[3] = "x", f[4] = "ks", f[5] = "2,005", f[7] = "3", f[8] = "Dlouhý název",
        f[10] = "5.3.24", f[11] = "", f[21] = warehouse, f[23] = "8590000000001", f[24] = vat;
        std::string text;
        for (std::size_t n = 1; n < f.size(); ++n) text += f[n] + (n + 1 < f.size() ? ";" : "\r\n");
        return text;
    };
    WriteBytes(Start / "sklad2.csv", "a;b;c\r\n" + line("D1", "19", "1") + line("D2", "21", "12"));
    WriteBytes(Start / "sklad.csv", "a;b;c\r\n" + line("D3", "5", "1"));
    std::vector<tStockItem> items = ItemsFromQrdFiles({"sklad2.csv", "sklad.csv"}, BlankStockItem(false), "112300", kNoProgress);
    // D3, the only item of the second file, is number 1 again, so its key repeats that of D1;
    // callers cannot take the keys of several files as unique. Warehouse 1 is expected as 00100
    // and 12 as 00120.
    EXPECT_EQ(RepairKeys(items), (Keys{"00100000000001", "00120000000002", "00100000000001"}));
    // Rates 19 and 5 become the codes 02 and 01, while 21 stays as it is.
    EXPECT_EQ(Names(items, [](const tStockItem& i) { return i.VatRateNo.Get(); }), "02|21|01|");
    const tStockItem& item = items[0];
    // The price is rounded before it is multiplied: 2.005 becomes 2.01 and 3 × 2.01 = 6.03, where
    // 3 × 2.005 = 6.015 would round to 6.02. The expected figures pass through Real6 so that both
    // sides carry the same loss of precision.
    EXPECT_EQ(static_cast<double>(item.Price), static_cast<double>(Real6(2.01)));
    EXPECT_EQ(static_cast<double>(item.Value), static_cast<double>(Real6(6.03)));
    EXPECT_EQ(static_cast<double>(item.SalesPrice1), static_cast<double>(item.Price));
    // The date 5.3.24 is stored as day, month and year in two digits each; an empty date gives six
    // blanks.
    EXPECT_EQ(item.LastReceipt.Get(), "050324");
    EXPECT_EQ(item.LastIssue.Get(), "      ");
    EXPECT_EQ(item.Designation.Get(), PadStr("D1", "L", " ", 15));
    EXPECT_EQ(item.BarCode.Get(), "8590000000001   ");
    // The account is not in the file: it is the argument given to the reader.
    EXPECT_EQ(item.RevenueAccount.Get(), "112300");

    // A heading of two fields ends the data before they begin: the lines after it are not left out
    // unsaid.
    WriteBytes(Start / "sklad2.csv", "a;b\r\n" + line("D1", "19", "1"));
    try {
        ItemsFromQrdFiles({"sklad2.csv"}, BlankStockItem(false), "112300", kNoProgress);
        // Without this a reader that returned normally would pass, because the only check stands
        // in the handler.
        ADD_FAILURE() << "read without a refusal";
    } catch (const tDeliveryRefused& refused) {
        EXPECT_EQ(refused.Text, "Soubor sklad2.csv, řádek 1: chybí pole, další řádky by se nepřevzaly"_cp);
    }
}

TEST_F(ItemImportsTest, StockTextTakesTheLinesWithAPointInColumn54) {
    // The layout, counted from 1: designation 1-14, name 16-39, unit 41-42, quantity 44-57 and
    // price 59-69, with one blank between neighbours. The quantity stands right-aligned with three
    // decimals, which puts its point in column 54.
    std::string line = "ABC-1         " + std::string(1, ' ') + PadStr("Kladivo velké ocelové"_cp, "L", " ", 24) + " " + "ks" + " " +
                       PadStr("12.000", "P", " ", 14) + " " + PadStr("99.5", "P", " ", 11);
    ASSERT_EQ(line[53], '.');
    // The heading and the end line are too short to reach column 54, so they give no item; the
    // points in the heading's date do not count.
    WriteBytes(Data / "stav.txt", "Stav skladu k 31.12.\r\n" + line + "\r\n" + line + "\r\n---- konec ----\r\n");
    std::vector<tStockItem> items = ItemsFromStockText(DataPath("stav.txt"), BlankStockItem(false));
    // Two equal lines stay two items, numbered in the order they are read.
    EXPECT_EQ(RepairKeys(items), (Keys{"00091000000001", "00091000000002"}));
    // The name has 21 characters: the short name loses the last one and the long name keeps it.
    EXPECT_EQ(items[0].Name1.Get(), "Kladivo velké ocelov"_cp);
    EXPECT_EQ(items[0].Name2.Get(), PadStr("Kladivo velké ocelové"_cp, "L", " ", 30));
    EXPECT_EQ(items[0].Designation.Get(), "ABC-1          ");
    EXPECT_EQ(items[0].Unit.Get(), "ks  ");
    // 12 × 99.5 = 1194.
    EXPECT_EQ(static_cast<double>(items[0].Value), 1194.0);
}

// A value that runs on past its column into the blank before the next is refused, not cut:
// figures stand right-aligned and run on to the left, texts to the right.
TEST_F(ItemImportsTest, StockTextRefusesAValueWiderThanItsColumn) {
    const std::string line = "ABC-1" + std::string(10, ' ') + PadStr("Kladivo", "L", " ", 24) + " ks " +
                             PadStr("12.000", "P", " ", 14) + " " + PadStr("99.5", "P", " ", 11);
    struct Case {
        const char* What;
        std::size_t At;      // from 1
        std::string Text;    // written over the line from At
        std::string Refusal;  // '' taken
        double Price = 0;     // as taken
    };
    // Both changed quantities keep their point in column 54: 12345678901.000 fills columns 43 to
    // 57 with eleven digits before the point. The line is thus still taken for an item line, and
    // what refuses it is the width or the value.
    const std::vector<Case> cases = {
        {"a price as wide as its column", 59, "12345678.50", "", 12345678.5},
        {"a price of 12 characters", 58, "123456789.50", "chybná cena"},
        {"a price run on to the right", 69, "55", "chybná cena"},
        {"a price that rounds to nothing", 59, "      0.004", "chybná cena"},
        {"a quantity of 15 characters", 43, "12345678901.000", "chybné množství"},
        {"a quantity that rounds to nothing", 44, "         0.004", "chybné množství"},
        {"a designation of 15 characters", 1, "ABCDEFGHIJKLMNO", "text přesahuje pozice 1-14"},
        {"a name of 25 characters", 16, std::string(25, 'x'), "text přesahuje pozice 16-39"},
        {"a unit of 3 characters", 41, "kus", "text přesahuje pozice 41-42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::string changed = line;
        // Overwrites as many characters as the line still has from that column. "55" at column 69
        // replaces one character and lengthens the line to 70, which is how a price runs on to the
        // right.
        changed.replace(c.At - 1, std::min(c.Text.size(), changed.size() - (c.At - 1)), c.Text);
        // Without the point the line would be passed over as no item line and the case would not
        // test its refusal.
        ASSERT_EQ(changed[53], '.');
        WriteBytes(Data / "stav.txt", "Stav skladu\r\n" + changed + "\r\n");
        try {
            std::vector<tStockItem> items = ItemsFromStockText(DataPath("stav.txt"), BlankStockItem(false));
            // Reached only when the file was taken, so a case that expects a refusal fails here.
            EXPECT_EQ(c.Refusal, "");
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(static_cast<double>(items[0].Price), static_cast<double>(Real6(c.Price)));
        } catch (const tDeliveryRefused& refused) {
            // The line is number 2 because the heading counts as the first.
            EXPECT_EQ(refused.Text, Utf8ToCp1250("Soubor stav.txt, řádek 2: " + c.Refusal));
        }
    }
}

// A UTF-8 stav.txt is read in the columns its writer counted, characters or bytes (a name with a
// Czech letter a byte longer than its text); the quantity's point in column 54 is the point of
// every figure of the file.
TEST_F(ItemImportsTest, StockTextColumnsInCharactersOrBytesAndItsPoint) {
    // A line of the layout; the name padded to 24 by characters, or by bytes when given in UTF-8.
    auto line = [](const std::string& name, const std::string& price, bool bytes = false) {
        // A name given in bytes must not be longer than 24: the subtraction is unsigned and would
        // wrap to a huge count of blanks.
        std::string padded = bytes ? name + std::string(24 - name.size(), ' ') : PadStr(name, "L", " ", 24);
        return "ABC-1" + std::string(10, ' ') + padded + " ks " + PadStr("12.000", "P", " ", 14) + " " +
               PadStr(price, "P", " ", 11);
    };
    const std::string utf8 = "\xC5\xA0roubek \xC5\xBElut\xC3\xBD";  // "Šroubek žlutý", 16 bytes
    struct Case {
        const char* What;
        std::string Bytes;
        std::vector<std::string> Names;  // cut to 20
        std::vector<double> Prices;
        std::string Refusal = "";
    };
    // The first two cases differ in where the quantity's point falls. Padded by bytes, the 16-byte
    // name gets 8 blanks, and the point is in byte 54 but character 51; padded by characters, it
    // is in character 54 but byte 57. "1,250" reads as 1250 because the point is already the
    // decimal sign, and "99,50" cannot be thousands. In the last case a two-byte letter lies over
    // columns 40 and 41, the blank and the start of the unit, so a cut by bytes would split it.
    const std::vector<Case> cases = {
        {"UTF-8 padded by bytes",
         "Stav skladu\n" + line(utf8, "99.5", true) + "\n" + line("Pila", "2") + "\n" + line(utf8, "3", true) + "\n",
         {"\x8Aroubek \x9Elut\xFD", "Pila", "\x8Aroubek \x9Elut\xFD"}, {99.5, 2, 3}},
        {"UTF-8 padded by characters", Cp1250ToUtf8(line("\x8Aroubek \x9Elut\xFD", "99.5") + "\n" + line("Pila", "2") + "\n"),
         {"\x8Aroubek \x9Elut\xFD", "Pila"}, {99.5, 2}},
        {"a thousands comma", line("Pila", "1,234.50") + "\r\n" + line("Pila", "1,250") + "\r\n", {"Pila", "Pila"}, {1234.5, 1250}},
        {"a decimal comma", "Stav\r\n" + line("Pila", "99,50") + "\r\n", {}, {},
         "Soubor stav.txt, řádek 2: desetinná čárka, na řádku 2 desetinná tečka"},
        {"a character the columns part", line(utf8, "1", true).replace(39, 2, "\xC5\xA0") + "\n", {}, {},
         "Soubor stav.txt, řádek 1: znak mimo kódovou stránku 1250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteBytes(Data / "stav.txt", c.Bytes);
        try {
            std::vector<tStockItem> items = ItemsFromStockText(DataPath("stav.txt"), BlankStockItem(false));
            EXPECT_EQ(c.Refusal, "");
            // Has to stop the test on a wrong count, because the loop indexes the expected names
            // and prices by item.
            ASSERT_EQ(items.size(), c.Names.size());
            for (std::size_t n = 0; n < items.size(); ++n) {
                EXPECT_EQ(items[n].Name1.Get(), PadStr(c.Names[n], "L", " ", 20)) << n;
                EXPECT_EQ(items[n].Unit.Get(), "ks  ") << n;
                EXPECT_EQ(static_cast<double>(items[n].Quantity), 12.0) << n;
                EXPECT_EQ(static_cast<double>(items[n].Price), c.Prices[n]) << n;
            }
        } catch (const tDeliveryRefused& refused) {
            // The expected texts of this table are UTF-8, so the refusal is converted back rather
            // than the expectation.
            EXPECT_EQ(Cp1250ToUtf8(refused.Text), c.Refusal);
        }
    }
}

TEST_F(ItemImportsTest, SorfaCsvKeepsTheDeliveredNumbers) {
    // The number 42 is only filled to nine digits, with no variant digit behind it, and the value
    // is 10 × 4 = 40. The line "0;nic" gives no item.
    WriteBytes(Data / "sklad.csv", "h\n42;NOM;x;Pila;ks;10;;;4\n0;nic\n");
    std::vector<tStockItem> items = ItemsFromSorfaCsv(DataPath("sklad.csv"), BlankStockItem(false), kNoProgress);
    ASSERT_EQ(RepairKeys(items), (Keys{"00092000000042"}));
    EXPECT_EQ(static_cast<double>(items[0].Value), 40.0);
    EXPECT_EQ(items[0].Nomenclature.Get(), "NOM      ");
}

// The new file is whole before it replaces the old one: an input that cannot be read, or a disk
// that fills up, leaves the old file and its counter.
TEST_F(ItemImportsTest, ANewItemFileReplacesTheOldOnlyWhenWhole) {
    const std::string old = RepairItemBytes({RepairItem("00100", "000000001", 1, 1)});
    WriteBytes(Data / "sk03.dta", old);
    // The counter says 4 although the file holds one item, so a counter worked out anew from the
    // old file would show as a change.
    SetJobParamIn("D:\\DATA\\", "SK03", "    4");
    std::optional<std::string> refusal;
    // This test has not written sklad.csv, so the reader fails on the file itself and throws,
    // rather than filling the refusal.
    EXPECT_THROW(ItemsFromVariantCsv(DataPath("sklad.csv"), BlankStockItem(false), kNoProgress, refusal), tIoError);

    std::vector<tStockItem> items(3000, RepairItem("00092", "000000001"));
    {
        // The 3000 items need more than this limit, so the write fails halfway. The limit lasts to
        // the end of the block; it must be gone before the write below that has to succeed.
        tFileSizeLimit full(200'000);
        EXPECT_NE(ReplaceItemFile(DataPath("sk03.dta"), items), 0);
    }
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), old));
    EXPECT_EQ(DataKey("SK03"), "    4");

    // Success sets the counter to the number of items, right-aligned in five places, in the same
    // call that replaces the file.
    ASSERT_EQ(ReplaceItemFile(DataPath("sk03.dta"), items), 0);
    EXPECT_EQ(fs::file_size(Data / "sk03.dta"), 3000u * sizeof(tStockItem));
    EXPECT_EQ(DataKey("SK03"), " 3000");
}

// A quantity, price or value the program cannot hold (a field of 41 nines, 13 places before the
// point) refuses the whole file in the import's words, with the file and the line.
TEST_F(ItemImportsTest, AFigureTheProgramCannotHoldRefusesTheFileByItsLine) {
    const std::string nines(41, '9');
    std::optional<std::string> refusal;
    struct Case {
        const char* What;
        std::function<void()> Read;
        std::string Refusal;
    };
    const std::vector<Case> cases = {
        {"a variant's quantity",
         [&] {
             WriteBytes(Data / "sklad.csv", "h\n1;A;1;ks;1;1\n2;B;" + nines + ";ks;1;1\n");
             ItemsFromVariantCsv(DataPath("sklad.csv"), BlankStockItem(false), kNoProgress, refusal);
         },
         "Soubor sklad.csv, řádek 3: chybné množství"},
        {"a variant's line total",
         [&] {
             WriteBytes(Data / "sklad.csv", "h\n1;A;1;ks;1;" + nines + "\n");
             ItemsFromVariantCsv(DataPath("sklad.csv"), BlankStockItem(false), kNoProgress, refusal);
         },
         "Soubor sklad.csv, řádek 2: chybná cena"},
        {"a QRD price",
         [&] {
             WriteBytes(Start / "sklad2.csv", "a;b;c\nD1;N;x;ks;1000000000000;;3;;;;;;;;;;;;;;1\n");
             ItemsFromQrdFiles({"sklad2.csv"}, BlankStockItem(false), "112300", kNoProgress);
         },
         "Soubor sklad2.csv, řádek 2: chybná cena"},
        {"a Sorfa value",
         [&] {
             // Quantity and price are each accepted, but their product, 99999999 × 999999, has 14
             // places before the point, so it is the value that is refused.
             WriteBytes(Data / "sklad.csv", "h\n42;NOM;x;Pila;ks;99999999;;;999999\n");
             ItemsFromSorfaCsv(DataPath("sklad.csv"), BlankStockItem(false), kNoProgress);
         },
         "Soubor sklad.csv, řádek 2: chybná hodnota"},
        {"a stock text value",
         [&] {
             // Ten digits before the point fill columns 44 to 53 and keep the point in column 54,
             // and the price just fills its 11 columns. Both fit; their product of about 10 to the
             // 21st does not.
             std::string line = std::string(15, ' ') + PadStr("Kladivo", "L", " ", 24) + " ks " +
                                PadStr("9999999999.000", "P", " ", 14) + " " + PadStr("99999999999", "P", " ", 11);
             WriteBytes(Data / "stav.txt", "Stav\r\n" + line + "\r\n");
             ItemsFromStockText(DataPath("stav.txt"), BlankStockItem(false));
         },
         "Soubor stav.txt, řádek 2: chybná hodnota"},
        {"a Tavnier price",
         [&] {
             WriteBytes(Data / "tavn.csv", "CENIK;007;A;B;C\n00083;42;10;3\n00083;7;" + nines + ";0\n");
             ReadTavnierFile(DataPath("tavn.csv"));
         },
         "Soubor tavn.csv, řádek 3: chybná cena"},
        {"a Tavnier minimum",
         [&] {
             WriteBytes(Data / "tavn.csv", "CENIK;007;A;B;C\n00083;42;10;" + nines + "\n");
             // The list has to meet an item of its key, so that the minimum would really be set.
             std::vector<tStockItem> items{RepairItem("00083", "000000042")};
             SetTavnierLimits(items, ReadTavnierFile(DataPath("tavn.csv")));
         },
         "Soubor tavn.csv, řádek 2: chybné množství"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            c.Read();
            ADD_FAILURE() << "read without a refusal";
        } catch (const tDeliveryRefused& refused) {
            EXPECT_EQ(refused.Text, Utf8ToCp1250(c.Refusal));
        }
    }
}

TEST_F(ItemImportsTest, TavnierLinesSetLimitsOfTheFirstItemAndMakeAPriceList) {
    // The line before the CENIK heading is not data, and the list number is the heading's second
    // field. In the lines below it the third field serves twice, as the maximum quantity and as
    // the price; the fourth is the minimum.
    WriteBytes(Data / "tavn.csv",
               "před sloupci;1;2;3;4\n"
               "CENIK;007;A;B;C\n"
               "00083;42;10,5;3\n"
               "00083;7;2;0\n"
               "00083;8;0;5\n");
    tTavnierFile file = ReadTavnierFile(DataPath("tavn.csv"));
    ASSERT_TRUE(file.HasColumns);
    EXPECT_EQ(file.ListNo, "007");
    std::vector<tStockItem> items{RepairItem("00083", "000000042"), RepairItem("00083", "000000042"),
                                  RepairItem("00083", "000000007"), RepairItem("00083", "000000008")};
    EXPECT_EQ(SetTavnierLimits(items, file), 2);
    EXPECT_EQ(static_cast<double>(items[0].MinQuantity), 3.0);
    EXPECT_EQ(static_cast<double>(items[0].MaxQuantity), 10.5);
    // The second item with the key of the first stays unchanged: a line reaches one item only.
    EXPECT_EQ(static_cast<double>(items[1].MinQuantity), 0.0);
    EXPECT_EQ(static_cast<double>(items[2].MinQuantity), 0.0);  // x of 0: no change
    EXPECT_EQ(static_cast<double>(items[3].MaxQuantity), 0.0);

    // Item 8 has 0 in the third field and gets no price row. Item 7 gets one, although its 0 in
    // the fourth field kept its limits from changing.
    std::vector<tPriceListRow> rows = TavnierPriceRows(file);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Warehouse.Get() + rows[1].ItemNo.Get(), "00083000000007");
    EXPECT_EQ(static_cast<double>(rows[1].Price), 2.0);
}

TEST_F(ItemImportsTest, FrenchNamesGoToItemsOf30093) {
    WriteBytes(Start / "PolFranc.csv", "cislo;nazev\n42;Marteau\n43;Scie\n");
    std::vector<tStockItem> items{RepairItem("30000", "000000042"), RepairItem("30093", "000000042"), RepairItem("30093", "000000042")};
    // Number 42 also exists in warehouse 30000 and twice in 30093; only the first item of 30093
    // takes the name, with "FR: " before it. Number 43 has no item and is not counted.
    EXPECT_EQ(SetFrenchNames(items, "PolFranc.csv"), 1);
    EXPECT_EQ(items[1].Name2.Get(), PadStr("FR: Marteau", "L", " ", 30));
    EXPECT_EQ(items[0].Name2.Get(), std::string(30, ' '));
    EXPECT_EQ(items[2].Name2.Get(), std::string(30, ' '));
    EXPECT_THROW(SetFrenchNames(items, "chybi.csv"), tIoError);
}

TEST_F(ItemImportsTest, PriceRowsAreCopiedForEveryWarehouseOfTheItem) {
    std::vector<tPriceListRow> rows{PriceRow("00100", "000000042", 0, 10), PriceRow("00100", "000000042", 5, 9),
                                    PriceRow("00100", "000000007", 0, 3)};
    std::vector<tStockItem> items{RepairItem("00100", "000000042"), RepairItem("00200", "000000042"),
                                  RepairItem("00300", "000000042"), RepairItem("00300", "000000099")};
    // Item 42 is held in three warehouses and gets one row for each, made from its row with price
    // 10; the row with price 9 is not copied. Item 7 has a price but no stock item, and 99 a stock
    // item but no price, so neither adds a row.
    std::vector<tPriceListRow> added = RowsForEveryWarehouse(rows, items);
    ASSERT_EQ(added.size(), 3u);
    for (std::size_t n = 0; n < added.size(); ++n) {
        // Comparing by the same index works because the three items of number 42 stand first, in
        // the order of the added rows.
        EXPECT_EQ(added[n].Warehouse.Get(), items[n].Warehouse.Get());
        EXPECT_EQ(static_cast<double>(added[n].Price), 10.0);
    }
    EXPECT_EQ(RowsOf30093(rows).size(), 0u);
    rows.push_back(PriceRow("30093", "000000001", 0, 1));
    EXPECT_EQ(RowsOf30093(rows).size(), 1u);
}

}  // namespace
