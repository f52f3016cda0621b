// The price lists as the main form's SKCN menu starts them.
#include "tests/shell/shell_fixture.h"

#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/host_file.h"
#include "shell/stock_routines.h"
#include "stock/price_list.h"
#include "stock/price_list_imports.h"
#include "stock_items.h"
#include "tests/runtime/other_holder.h"
#include "tests/runtime/workstations.h"

#include <csignal>

namespace {

// Drives the price lists through the main form. The calls on Ui() only queue clicks, keys and
// checks; Run() plays them, so results are looked at after it, or inside Do() when they matter
// halfway.
class PriceListMenusTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        WriteState("001", " ");
        WriteBytes(Data / "sk03.dta", ItemsBytes({TestItem("00100", "000000001", "Hřebík"_cp, 5)}));
        InstallStockRoutines();
    }
    void TakeLine(int line) { Ui().Wait(200).Click("SKCN").DblClick("Entry" + std::to_string(line)); }
    // Ctrl+A first, so that the text replaces what the field already holds.
    tHeadless& Type(const std::string& text) { return Ui().Key('A', ssCtrl).Text(text); }
    // Looks for a part of a line, since logged lines have their kind in front of the text.
    bool LoggedPart(const std::string& text) const {
        for (const std::string& line : Log.Log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// Adds the row for quantity 2 before the row for quantity 0, and expects them the other way round
// in the file, so the order cannot come from the order of typing.
TEST_F(PriceListMenusTest, ANewGeneralListIsEditedAndLeftSortedWithoutItsOrderFile) {
    TakeLine(1);
    Ui().ExpectTop("fCnDen").Click("bObecny").ExpectTop("fSKCNCr").Key(vkF4);
    Type("5").Key(vkEnter);
    // Checked in the middle of the script: the file has to exist as soon as its number is
    // confirmed, before any row is entered. The typed 5 has become 005 by then.
    Ui().Do([&] { EXPECT_TRUE(fs::exists(Data / "SKCN005.dta")); }).Key(vkEnter).ExpectTop("fSKCN").Key(vkF4);
    Type("00100").Key(vkDown);
    Type("1").Key(vkDown);
    Type("2").Key(vkDown);
    Type("7.5").Key(vkF2).Key(vkF4);
    Type("00100").Key(vkDown);
    Type("1").Key(vkDown);
    Type("0").Key(vkDown);
    Type("8").Key(vkF2).Key(vkEscape);
    // Back in the directory, then the window, then the menu.
    Ui().ExpectTop("fSKCNCr").Key(vkEscape).ExpectTop("fCnDen").Key(vkEscape).Key(vkEscape);
    Run();
    std::string bytes = ReadBytes(Data / "SKCN005.dta");
    ASSERT_EQ(bytes.size(), 2 * sizeof(tPriceListRow)) << ::testing::PrintToString(Log.Log);
    tPriceListRow first = PriceRowFromBytes(bytes.data()), second = PriceRowFromBytes(bytes.data() + sizeof(tPriceListRow));
    EXPECT_EQ(static_cast<double>(first.FromQuantity), 0);
    EXPECT_EQ(static_cast<double>(first.Price), 8);
    EXPECT_EQ(static_cast<double>(second.FromQuantity), 2);
    EXPECT_EQ(static_cast<double>(second.Price), 7.5);
    EXPECT_FALSE(fs::exists(Data / "skcn005.idx"));
    // Leaving the list must also clear its job entry and its lock, or it would go on looking busy
    // to others.
    EXPECT_EQ(GetJobParamIn(DataPath(""), "SKCN005"), "");
    EXPECT_EQ(LockHolder(DataPath("skcn005.dta")), "");
}

TEST_F(PriceListMenusTest, TheSelectionLinesRunTheItemSelection) {
    TakeLine(3);
    Type("005").Key(vkEnter);
    Type("1.1").Key(vkEnter);
    Ui().Key(vkEscape);  // no rounding
    // Expecting fSKVK on top is the proof that the selection's own window came up; the log is
    // checked below for the message that there is no selection.
    Ui().ExpectTop("fSKVK").Key(vkEscape);  // the criteria as they are
    Ui().Key(vkEscape);  // the code question again: leave
    Ui().Key(vkEscape);
    Run();
    EXPECT_FALSE(LoggedPart("Výběr položek není k dispozici"_cp));
}

TEST_F(PriceListMenusTest, TheImportLinesRun) {
    WriteBytes(Data / "a.csv", "CENIK;020;A;B;C\r\n100;1;3\r\n");
    TakeLine(6);
    Ui().DblClick("Entry7").Key(vkEscape);
    Run();
    EXPECT_TRUE(LoggedPart("Naimportováno   1 ceníků"_cp));
    EXPECT_TRUE(LoggedPart("Soubor tavnier.csv nenalezen"_cp));
    // One data line in a.csv, so exactly one row in the list.
    EXPECT_EQ(ReadBytes(Data / "skcn020.dta").size(), sizeof(tPriceListRow));
}

// An import killed after writing its list's temporary, before the rename, leaves the list as it
// was and the temporary beside it; the next start removes it, and keeps the temporaries of a
// list another workstation holds: a rewrite of it may be under way there.
TEST_F(PriceListMenusTest, TheStartRemovesTheTemporaryOfAKilledImport) {
    WriteBytes(Data / "skcn013.dta", "old rows");
    WriteBytes(Data / "a.csv", "CENIK;013;A;B;C\r\n100;1;3\r\n");
    // A process of its own, because the kill must end the import without any clean-up code and
    // leave the test running.
    pid_t importer = StartWorkstation("02", [] {
        SetReplacementHook([](const std::string& target) {
            // Other files may be replaced on the way; the kill waits for the list itself.
            if (target.ends_with("skcn013.dta")) ::kill(::getpid(), SIGKILL);
        });
        ImportCsvPriceLists();
    });
    int status = 0;
    ASSERT_EQ(::waitpid(importer, &status, 0), importer);
    // Shows that the child died by a signal and did not simply finish the import, which would make
    // the checks below pointless.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadBytes(Data / "skcn013.dta"), "old rows");
    std::vector<std::string> left = ReplacementTemporaries(Root);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with("DATA/.ravoro-skcn013.dta-" + std::to_string(importer) + "-")) << left[0];
    // The temporary already holds its full row, so the kill came after the writing and before the
    // rename.
    EXPECT_EQ(fs::file_size(Root / left[0]), sizeof(tPriceListRow));
    // Carries the same process number as the temporary above. What sets the two apart is that list
    // 014 is held, so that alone must save this one.
    const std::string held = "DATA/.ravoro-skcn014.dta-" + std::to_string(importer) + "-1.tmp";
    WriteBytes(Root / held, "half");
    tOtherHolder other("skcn014.dta");
    ASSERT_TRUE(other.Held);
    // This run is the next start of the program, which does the removing.
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_EQ(ReplacementTemporaries(Root), std::vector<std::string>{held});
}

}  // namespace
