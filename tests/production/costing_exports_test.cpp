// The exports for the outside costing system: the sheets of the period in both sheet files,
// byte for byte, and the stock movements summed per warehouse, item, date and kind.
#include "tests/production/sheet_fixture.h"
#include "tests/stream_bytes.h"

#include "closing/period_files.h"
#include "framework/shell_state.h"
#include "platform/ui/headless.h"
#include "production/costing_exports.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

namespace {

// Exports material sheets and stock movements into a VELM folder under the test's own folder and
// compares the text files with expected lines. SetUp writes sheets of the types L, Z and X, and
// the period form is then filled by keys queued before the export is called. Column cuts one field
// out of each exported line where a test needs no more than that. The stock tests build on the
// same folder but drop the headless screen, write the movements file themselves and read the
// messages from the log.
class CostingExportsTest : public tSheetTest {
protected:
    void SetUp() override {
        tSheetTest::SetUp();
        ui = std::make_unique<tHeadless>(132, 43);
        std::filesystem::create_directories(folder / "VELM");
        // The export takes its target from this setting. The D: path ends up in the VELM folder
        // created above, where Exported reads the results.
        SetReg("par\\sys.par", "Disk ExpVelm", "D:\\VELM\\");
        // Product 100 has an L sheet of two rows and a Z sheet of one, so the season chosen shows
        // in the number of lines. The L sheet of product 300, marked with the extra true, appears
        // in no expected output.
        WriteSheets({{"L", "000000100", {{"1", "000000002", 2}, {"1", "000000077", 1}}},
                     {"Z", "000000100", {{"1", "000000001", 1}}},
                     {"X", "000000200", {{"2", "000000005", 1, 0, "P"}}},
                     {"L", "000000300", {{"1", "000000002", 1}}, true}});
    }
    void TearDown() override {
        // The screen goes before the base fixture is torn down, the reverse of the order in SetUp.
        ui.reset();
        tSheetTest::TearDown();
    }
    std::string Exported(const std::string& name) const {
        return ::ReadBytes(folder / "VELM" / name);
    }
    // The five periods typed into the form, each over the blanks of its box.
    void ExportSheets(const std::vector<std::string>& periods) {
        // Ctrl+A selects the proposed text so that typing replaces it, and Down moves on to the
        // next box. The fourth period is stored as ZimNorDo and the fifth as AktObd.
        for (const std::string& period : periods) ui->Key('A', ssCtrl).Text(period).Key(vkDown);
        // F2 must be in the script before the export is called, since the form reads its keys
        // during that call.
        ui->Key(vkF2);
        ExportSheetsForCosting();
    }
    // Field k (from 1) of every line.
    static std::vector<std::string> Column(const std::string& text, std::size_t k) {
        // Lines are split at the line feed only, so the last field of a line keeps its carriage
        // return. A line with fewer than k fields gives "?", which keeps one value per line.
        std::vector<std::string> values;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
            values.push_back(k <= fields.size() ? fields[k - 1] : "?");
        }
        return values;
    }

    std::unique_ptr<tHeadless> ui;
};

TEST_F(CostingExportsTest, BothSheetFilesHoldTheRowsOfThePeriodsSheets) {
    // The current period 202605 lies between 202604 and 202609 and outside 202610 to 202703, so
    // the Z sheet is left out.
    ExportSheets({"202604", "202609", "202610", "202703", "202605"});

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(log.Log, std::vector<std::string>{});
    std::string product = "\t    1000000100\tVýrobek 100         \tLinka 1             \t      120,00\t"_cp;
    // Quantities here are without loss: 2 kg of sugar for 40,00. Item numbers gain a leading 1, as
    // 000000077 becomes 1000000077, and that item has blanks for its name, unit and value.
    EXPECT_EQ(Exported("kalk_cista.txt"),
              "2026/05\tL" + product + "    1000000002\tCukr                \t    2,000000\tkg  \t 40,00000000\t \r\n" +
                  "2026/05\tL" + product + "    1000000077\t" + Spaces(20) + "\t    1,000000\t    \t" + Spaces(12) + "\t \r\n" +
                  "2026/05\tX\t    1000000200\tVýrobek 200         \tLinka 1             \t      120,00\t"_cp +
                  "    1000000005\tKrabice             \t    1,000000\tks  \t  3,00000000\tP\r\n");
    // This file has no type column but a percentage, which raises quantity and value: at 5,000 the
    // sugar goes from 2 to 2,1 and from 40 to 42. A row with a blank percentage, such as the box,
    // keeps its plain figures.
    EXPECT_EQ(Exported("kalk.txt"),
              "2026/05" + product + " 5,000\t    1000000002\tCukr                \t    2,100000\tkg  \t 42,00000000\t \r\n" +
                  "2026/05" + product + Spaces(6) + "\t    1000000077\t" + Spaces(20) + "\t" + Spaces(12) + "\t    \t" +
                  Spaces(12) + "\t \r\n" + "2026/05\t    1000000200\tVýrobek 200         \tLinka 1             \t      120,00\t"_cp +
                  Spaces(6) + "\t    1000000005\tKrabice             \t    1,000000\tks  \t  3,00000000\tP\r\n");
    EXPECT_EQ(GetReg(DataPath("VELM.PAR"), "AktObd"), "202605");
    EXPECT_EQ(GetReg(DataPath("VELM.PAR"), "ZimNorDo"), "202703");
}

// Periods compare as text; the spans given as stored in VELM.PAR, which the form proposes.
TEST_F(CostingExportsTest, TheCurrentPeriodChoosesTheSeasons) {
    struct Case {
        const char* Current;
        std::vector<std::string> Types;
    };
    // The L sheet has two rows and so gives two lines, while X belongs to no season and stays in
    // every case. A current period inside one span removes the other season's sheets. For 202607
    // summer ends and winter starts in that same month, so each span removes the other's and only
    // X is left.
    const Case cases[] = {
        {"202605", {"L", "L", "X"}},            // summer: no winter sheet
        {"202612", {"Z", "X"}},                 // winter: no summer sheet
        {"202608", {"L", "L", "Z", "X"}},       // neither span
        {"202607", {"X"}},                      // both spans
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Current);
        // All four bounds are set again in each round, because the form stores its periods and the
        // cases move two of them.
        SetReg(DataPath("VELM.PAR"), "LetNorOd", "202604");
        SetReg(DataPath("VELM.PAR"), "LetNorDo", c.Current == std::string("202608") ? "202606" : "202607");
        SetReg(DataPath("VELM.PAR"), "ZimNorOd", c.Current == std::string("202607") ? "202607" : "202610");
        SetReg(DataPath("VELM.PAR"), "ZimNorDo", "202703");
        // Up from the first box reaches the last, the current period, so the four proposed bounds
        // stay untouched.
        ui->Key(vkUp).Key('A', ssCtrl).Text(c.Current).Key(vkF2);
        ExportSheetsForCosting();
        EXPECT_EQ(Column(Exported("kalk_cista.txt"), 2), c.Types);
        EXPECT_EQ(Column(Exported("kalk.txt"), 1).size(), c.Types.size());
    }
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
}

class StockExportTest : public CostingExportsTest {
protected:
    void SetUp() override {
        CostingExportsTest::SetUp();
        ui.reset();  // no form to fill: the messages go to the log
        SetMessageSink(&log);
        WriteItems({Item("000000002", "Cukr", "0500", "kg  ", 20, "17019910"), Item("000000007", "Doprava", "", "Kč  "_cp, 1, "99999999")});
    }
    // Warehouse, document, row and cost centre are the same for all entries, so only item, date
    // and kind can separate two lines.
    static tStockCardEntry Entry(const std::string& item, const std::string& date, const std::string& kind, double quantity,
                                 double amount) {
        tStockCardEntry entry{};
        entry.Warehouse.Set("00001");
        entry.ItemNo.Set(item);
        entry.DocNo.Set("000001");
        entry.RowNo.Set(" 1");
        entry.CostCentre.Set("00000");
        entry.DocDate.Set(date);
        entry.MovementKind.Set(kind);
        entry.Quantity = quantity;
        entry.Amount = amount;
        return entry;
    }
    std::map<std::string, std::string> FilesButLocks() const {
        std::map<std::string, std::string> files = DataFiles();
        std::erase_if(files, [](const auto& file) { return file.first.starts_with("FOT."); });
        return files;
    }
    void WriteMovements(const std::vector<tStockCardEntry>& entries) const {
        // The temporary stream is closed at the end of the statement, so the records are on disk
        // before an export reads them.
        std::ofstream(folder / "skvelm.wrk", std::ios::binary) << Bytes(entries);
    }
};

// The main form's progress bar: what it was shown with, and whether it is still up.
class tRecordedProgress : public tMainFormControls {
public:
    std::vector<std::string> Shown;
    bool Up = false;
    // Entries are added and never cleared, so the test sees the order of the calls too. A text
    // ending in 6 with a maximum of 6 is kept as "6 / 6".
    void ShowProgress(const std::string& text, int maximum) override {
        Shown.push_back(text + " / " + std::to_string(maximum));
        Up = true;
    }
    void HideProgress() override { Up = false; }
    void SetProgress(int) override {}
    void SetClosingLabel(const std::string&) override {}
    void SetNormsLabel(const std::string&) override {}
    void EnableButton(const std::string&, bool) override {}
};

TEST_F(StockExportTest, MovementsOfOneKeyMakeOneLine) {
    tRecordedProgress progress;
    // The program keeps a pointer to this local object, so it must be taken back before the test
    // returns.
    SetMainFormControls(&progress);
    // The three movements of item 2 on 260501 with kind 200 stand second, fourth and sixth, so
    // they meet only after sorting. Their quantities make one line: 1 + 2 + 0,5 = 3,5.
    WriteMovements({Entry("000000002", "260502", "200", 3, 30), Entry("000000002", "260501", "200", 1, 10),
                    Entry("000000007", "260501", "100", 5, 500), Entry("000000002", "260501", "200", 2, 20),
                    Entry("000000002", "O60501", "100", 4, 40), Entry("000000002", "260501", "200", 0.5, 5)});
    ExportStockForCosting();
    SetMainFormControls(nullptr);

    EXPECT_EQ(progress.Shown, (std::vector<std::string>{"Vstup do třízení   počet položek:       6 / 6"_cp,
                                                        "Výstup ze třízení   počet položek:       6 / 6"_cp}));
    EXPECT_FALSE(progress.Up);
    EXPECT_EQ(log.Log, std::vector<std::string>{"message: Export zásob pro VELM je hotov"_cp});
    // Lines run by item, then date. The stored date O60501 comes out as 20060501 yet follows the
    // 2026 dates, because the letter sorts after the digits. Kinds 200 and 100 are written as 2
    // and 1.
    EXPECT_EQ(Exported("zasoby.txt"),
              "20260501\t        2\t    1\t2\t        3,500\t       10,00\t17019910 \r\n"
              "20260502\t        2\t    1\t2\t        3,000\t       30,00\t17019910 \r\n"
              "20060501\t        2\t    1\t1\t        4,000\t       40,00\t17019910 \r\n"
              "20260501\t        7\t    1\t1\t" + Spaces(13) + "\t      500,00\t99999999 \r\n");
}

// The archive's items only for the digits of an archive that exists; nothing is created.
TEST_F(StockExportTest, TheBranchNamesOnlyAnExistingArchive) {
    // Written once for all four cases, so an export must leave the movements usable for the next
    // one.
    WriteMovements({Entry("000000002", "260501", "200", 1, 10)});
    tStockItem archived = Item("000000002", "Cukr", "", "kg  ", 20, "ARCHIV");
    WriteItems({archived}, "skn3.005");
    struct Case {
        const char* Branch;
        const char* Nomenclature;
    };
    const Case cases[] = {{"005", "ARCHIV   "}, {"../x", "17019910 "}, {"1234", "17019910 "}, {"006", "17019910 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Branch);
        // Taken anew for each case, so a file created or changed by a single branch value is
        // noticed under that value's trace.
        std::map<std::string, std::string> before = FilesButLocks();
        ExportStockForCosting(c.Branch);
        // Field 7 is the last of the line, hence the carriage return that Column leaves on it.
        EXPECT_EQ(Column(Exported("zasoby.txt"), 7), std::vector<std::string>{std::string(c.Nomenclature) + "\r"});
        EXPECT_EQ(FilesButLocks(), before);
    }
}

}  // namespace
