/*
 * Writes CSV files into the test's data folder, runs the general import or the one for
 * tavnier.csv, and judges the run by three things: the rows of the list file, the messages in the
 * log and whether the CSV is still there. A large table sends one small file at a time through the
 * general import; the later tests put several files side by side, hold a list from elsewhere, or
 * use the fixed file name. The folder and the log carry over between runs inside a test, so a
 * second round has to clear them first.
 */
#include "stock/price_list_imports.h"

#include "tests/runtime/other_holder.h"
#include "price_list_fixture.h"
#include "runtime/settings.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Rows = std::vector<std::string>;

// Adds to the price list fixture what repeated imports in one test need: a way back to an empty
// folder and log, and the last message shown.
class PriceImportTest : public PriceListTest {
protected:
    // Takes away lists, CSV files and old messages but leaves the items in sk03.dta. Names are
    // matched by case: a list must start with lower-case skcn, and a CSV must contain .csv or
    // .CSV, so a new case with another spelling would stay for the next round. remove_all also
    // takes a folder that has such a name.
    void Clear() {
        for (const auto& entry : std::filesystem::directory_iterator(folder / "DATA")) {
            std::string name = entry.path().filename().string();
            if (name.rfind("skcn", 0) == 0 || name.find(".csv") != std::string::npos || name.find(".CSV") != std::string::npos)
                std::filesystem::remove_all(entry.path());
        }
        log.Log.clear();
    }
    // The text carries its kind in front, as in "message: Hotovo". With nothing logged the result
    // is an empty string, because back() on an empty vector is undefined.
    std::string Last() const { return log.Log.empty() ? std::string() : log.Log.back(); }
};

TEST_F(PriceImportTest, EachFileIsImportedWholeOrRefusedWithItsLine) {
    // The list a refused import must leave alone. In the table a row ending in /0/99 therefore
    // means that skcn010.dta was not touched.
    const std::string existing = RowsBytes({PriceRow("00001", "000000001", 0, 99)});
    struct Case {
        std::string Name, Content;
        // Follows from the code in the heading: 07 is padded and gives skcn007.dta, while the
        // single character 5 gives skcn5.dta.
        std::string List;      // the list file to look at
        // Rows come back sorted by warehouse and item, whatever their order in the CSV: lf.csv has
        // item 2 before item 1 and is expected as 1, 2. Empty when no list may come into being.
        Rows Expected;         // its rows afterwards
        std::string Message;   // part of a message shown ('' none besides the count)
        // False where the import took the file in, since it then deletes the CSV; true where it
        // refused it.
        bool CsvKept;
    };
    const std::vector<Case> cases = {
        // The columns A, B and D; a quoted ";" in column C; a line before the header, an empty
        // warehouse, a warehouse 0 and a price 0 are skipped; CR LF ends lines.
        {"a.csv",
         "x;y\r\nCENIK;007;A;B;D\r\n83;12 34;x;12,50\r\n83;1;\"1;2\";10\r\n;5;;3\r\n0;5;;3\r\n83;6;;0\r\n", "skcn007.dta",
         {"00083/000000001/0/10", "00083/000001234/0/12.5"}, "Naimportováno   1 ceníků", false},
        {"lf.csv", "CENIK;5;A;B;C\n1;2;3\n1;1;2\n", "skcn5.dta", {"00001/000000001/0/2", "00001/000000002/0/3"}, "", false},
        {"b.csv", "CENIK;07;a;b;c\r\n1;1;1 234,50\r\n", "skcn007.dta", {"00001/000000001/0/1234.5"}, "", false},
        {"bom.csv", "\xEF\xBB\xBF" "CENIK;010;A;B;C\r\n1;1;2\r\n", "skcn010.dta", {"00001/000000001/0/2"},
         "Naimportováno   1 ceníků", false},
        {"up.csv", "CENIK;\\..\\x;A;B;C\r\n1;1;2\r\n", "skcn010.dta", {"00001/000000001/0/99"},
         "Soubor up.csv, řádek 1: chybné číslo ceníku", true},
        {"big.csv", "CENIK;1000;A;B;C\r\n1;1;2\r\n", "skcn100.dta", {}, "řádek 1: chybné číslo ceníku", true},
        {"s.csv", "CENIK;S;A;B;C\r\n1;1;2\r\n", "skcnS.dta", {}, "řádek 1: chybné číslo ceníku", true},
        {"e.csv", "CENIK;;A;B;C\r\n1;1;2\r\n", "skcn010.dta", {"00001/000000001/0/99"}, "řádek 1: chybné číslo ceníku", true},
        {"col.csv", "CENIK;010;A;1;C\r\n1;1;2\r\n", "skcn010.dta", {"00001/000000001/0/99"},
         "řádek 1: chybné písmeno sloupce", true},
        {"w.csv", "CENIK;010;A;B;C\r\n1;1;2\r\n123456;1;2\r\n", "skcn010.dta", {"00001/000000001/0/99"},
         "Soubor w.csv, řádek 3: chybný sklad", true},
        {"i.csv", "CENIK;010;A;B;C\r\n1;12a;2\r\n", "skcn010.dta", {"00001/000000001/0/99"},
         "řádek 2: chybné číslo položky", true},
        // A line that leaves the first column empty is read by the columns the heading names; a
        // line of another separator is refused, not read as a line without a price.
        {"b2.csv", "CENIK;011;B;C;D\r\n;1;5;2,5\r\n", "skcn011.dta", {"00001/000000005/0/2.5"}, "Naimportováno   1 ceníků",
         false},
        {"sep.csv", "CENIK;010;A;B;C\r\n1;1;2\r\n1,2,3\r\n", "skcn010.dta", {"00001/000000001/0/99"},
         "Soubor sep.csv, řádek 3: chybí pole", true},
        {"p.csv", "CENIK;010;A;B;C\r\n1;1;1.234,50\r\n", "skcn010.dta", {"00001/000000001/0/1234.5"}, "", false},
        {"p2.csv", "CENIK;010;A;B;C\r\n1;1;12-5\r\n", "skcn010.dta", {"00001/000000001/0/99"}, "řádek 2: chybná cena",
         true},
        {"q.csv", "CENIK;010;A;B;C\r\n1;1;abc\r\n", "skcn010.dta", {"00001/000000001/0/99"}, "řádek 2: chybná cena", true},
        // A price the program cannot hold: a field of 41 nines, 13 places before the point.
        {"nines.csv", "CENIK;010;A;B;C\r\n1;1;2\r\n1;2;" + std::string(41, '9') + "\r\n", "skcn010.dta",
         {"00001/000000001/0/99"}, "Soubor nines.csv, řádek 3: chybná cena", true},
        {"tera.csv", "CENIK;010;A;B;C\r\n1;1;-1000000000000\r\n", "skcn010.dta", {"00001/000000001/0/99"},
         "řádek 2: chybná cena", true},
        {"u.csv", "CENIK;010;A;B;C\r\n1;1;2\r\n1;\"2;3\r\n", "skcn010.dta", {"00001/000000001/0/99"},
         "řádek 3: neukončené uvozovky", true},
        // An inch mark in a name is a plain character: no row is lost to a quote carried on.
        {"c3.csv", "CENIK;73;A;B;D\r\n1;301;Trubka 1/2\";12,50\r\n1;302;Trubka 3/4\";13,50\r\n1;303;Matice;14,00\r\n",
         "skcn073.dta", {"00001/000000301/0/12.5", "00001/000000302/0/13.5", "00001/000000303/0/14"}, "", false},
        {"nbsp.csv", "CENIK;010;A;B;C\r1;1;1\xA0" "234,50 K\xE8\r", "skcn010.dta", {"00001/000000001/0/1234.5"}, "", false},
        {"n.csv", "CENIK;010;A;B;C\r\n0;1;2\r\n", "skcn010.dta", {"00001/000000001/0/99"},
         "Soubor n.csv neobsahuje žádnou položku", true},
        {"X.CSV", "CENIK;010;A;B;C\r\n2;1;2\r\n", "skcn010.dta", {"00002/000000001/0/2"}, "Naimportováno   1 ceníků", false},
    };
    for (const Case& c : cases) {
        Clear();
        // Written anew for every case, also for those that import another list, so that both a
        // replacement and a refusal of list 010 start from the same row.
        WriteBytes("skcn010.dta", existing);
        WriteBytes(c.Name, c.Content);
        ImportCsvPriceLists();
        EXPECT_EQ(Listed(c.List), c.Expected) << c.Name;
        // Cases without a text are judged by their rows and the fate of the CSV alone.
        if (!c.Message.empty()) {
            EXPECT_TRUE(Logged(Utf8ToCp1250(c.Message))) << c.Name << ": " << ::testing::PrintToString(log.Log);
        }
        EXPECT_EQ(std::filesystem::exists(Data(c.Name)), c.CsvKept) << c.Name;
        // No order file may stay beside the list, whether the case was imported or refused.
        EXPECT_FALSE(std::filesystem::exists(Data("skcn010.idx")));
    }
}

// A file refused for its line stays, and the files after it go in as usual.
TEST_F(PriceImportTest, AFileRefusedForALineLeavesTheOthersToGoIn) {
    WriteBytes("a.csv", "CENIK;015;A;B;C\r\n1;1;" + std::string(41, '9') + "\r\n");
    WriteBytes("b.csv", "CENIK;016;A;B;C\r\n1;1;5\r\n");
    ImportCsvPriceLists();
    EXPECT_TRUE(Logged("warning: "_cp + "Soubor a.csv, řádek 2: chybná cena"_cp)) << ::testing::PrintToString(log.Log);
    // The count comes after the refusals and covers just the files taken in, here b.csv.
    EXPECT_EQ(Last(), "warning: " + "Naimportováno   1 ceníků"_cp);
    EXPECT_FALSE(std::filesystem::exists(Data("skcn015.dta")));
    EXPECT_TRUE(std::filesystem::exists(Data("a.csv")));
    EXPECT_EQ(Listed("skcn016.dta"), Rows{"00001/000000001/0/5"});
    // a.csv is still in the folder after its refusal, and the log holds the first round's
    // messages.
    Clear();
    WriteBytes("tavnier.csv", "CENIK;017;A;B;C\r\n0;1;5\r\n0;2;" + std::string(41, '9') + "\r\n");
    ImportTavnierPriceList();
    EXPECT_EQ(Last(), "warning: " + "Soubor tavnier.csv, řádek 3: chybná cena"_cp);
    EXPECT_FALSE(std::filesystem::exists(Data("skcn017.dta")));
}

TEST_F(PriceImportTest, FoldersLinksAndSecondFilesOfOneNumber) {
    std::filesystem::create_directories(Data("x.csv"));
    WriteBytes("elsewhere.txt", "CENIK;011;A;B;C\r\n1;1;5\r\n");
    // The link leads to a valid list 011, so following it would show as skcn011.dta.
    std::filesystem::create_symlink(Data("elsewhere.txt"), Data("l.csv"));
    WriteBytes("a.csv", "CENIK;012;A;B;C\r\n1;1;5\r\n");
    WriteBytes("b.csv", "CENIK;012;A;B;C\r\n1;2;6\r\n");
    // A name whose backslash would lead the read and the delete to the folder above.
    WriteBytes("..\\out.csv", "not read");
    // A valid list 014 one folder up: had the import read it, skcn014.dta would exist, and had it
    // deleted it, out.csv would be gone.
    std::ofstream(folder / "out.csv", std::ios::binary) << "CENIK;014;A;B;C\r\n1;1;5\r\n";
    ImportCsvPriceLists();
    // Counts files, not lists: a.csv and b.csv both write list 012.
    EXPECT_TRUE(Logged("Naimportováno   2 ceníků"_cp));
    EXPECT_TRUE(std::filesystem::exists(folder / "out.csv"));
    EXPECT_FALSE(std::filesystem::exists(Data("skcn014.dta")));
    // Item 1 from a.csv is gone, so the second file replaces the list and does not add to it.
    EXPECT_EQ(Listed("skcn012.dta"), Rows{"00001/000000002/0/6"}) << "the file read last wins";
    EXPECT_TRUE(std::filesystem::is_directory(Data("x.csv")));
    EXPECT_TRUE(std::filesystem::is_symlink(Data("l.csv")));
    EXPECT_FALSE(std::filesystem::exists(Data("skcn011.dta")));
}

TEST_F(PriceImportTest, AListHeldElsewhereIsNotReplaced) {
    WriteList("skcn013.dta", {PriceRow("00001", "000000001", 0, 99)});
    WriteBytes("a.csv", "CENIK;013;A;B;C\r\n1;1;5\r\n");
    // Must be taken before the import starts, and lives to the end of the test, so the list is
    // held during the whole run.
    tOtherHolder other("skcn013.dta");
    ASSERT_TRUE(other.Held);
    ImportCsvPriceLists();
    EXPECT_TRUE(Logged("Se souborem se pracuje"_cp));
    EXPECT_EQ(Listed("skcn013.dta"), Rows{"00001/000000001/0/99"});
    EXPECT_TRUE(std::filesystem::exists(Data("a.csv")));
}

TEST_F(PriceImportTest, TavnierTakesTheFixedWarehouseAndKeepsItsFile) {
    ImportTavnierPriceList();
    EXPECT_EQ(Last(), "warning: " + "Soubor tavnier.csv nenalezen"_cp);
    // The first column is passed over here: warehouses 0 and 9 both end up as 00083, though the
    // general import skips a line with warehouse 0. Item 2 drops out because its price is 0.
    WriteBytes("tavnier.csv", "CENIK;014;A;B;C\r\n0;1;5\r\n7;2;0\r\n9;3;2,5\r\n");
    ImportTavnierPriceList();
    EXPECT_EQ(Last(), "message: Hotovo");
    EXPECT_EQ(Listed("skcn014.dta"), (Rows{"00083/000000001/0/5", "00083/000000003/0/2.5"}));
    EXPECT_TRUE(std::filesystem::exists(Data("tavnier.csv")));
}

}  // namespace
