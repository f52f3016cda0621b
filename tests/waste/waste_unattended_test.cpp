// The annual waste report as cron makes it: `ravoro ODPADY` without a terminal on the demo
// installation with the waste folder's movements. The batch run's windows take what Enter takes,
// each named on stderr; a file that another workstation holds is waited for the wait's time and
// then given up, the holder on stderr.
#include "platform/process.h"
#include "tests/shell/demo_terminal_fixture.h"
#include "tests/runtime/other_holder.h"
#include "waste_fixture.h"

#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

namespace {

class WasteUnattendedTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ravoro_cron_XXXXXX";
        Root = mkdtemp(pattern);
        Demo = Root / "demo";
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        ASSERT_TRUE(RunProgramOutput({tDemoFolder::Program("app/ravoro-demo"), Demo.string()}).has_value());
        WriteWasteFolder(Demo / "data");
        WriteBytes(Demo / "data" / "ODPADY.TXT", "old");
    }
    void TearDown() override {
        if (!Root.empty()) RemoveProgramFolder(Root);
    }
    // ravoro ODPADY in the demo's start folder, stdin and stdout not a terminal: its status, and
    // what it wrote on stderr into Said.
    int RunBatch() {
        std::string command = "cd '" + (Demo / "start").string() + "' && RAVORO_DRIVES='" +
                              (Demo / "drives.conf").string() + "' RAVORO_SETTINGS='" + (Demo / "ravoro.conf").string() +
                              "' timeout 120 '" + tDemoFolder::Program("app/ravoro") + "' ODPADY </dev/null >/dev/null 2>'" +
                              (Root / "said").string() + "'; echo $?";
        std::optional<std::string> status = RunProgramOutput({"sh", "-c", command});
        Said = ReadBytes(Root / "said");
        return status ? std::atoi(status->c_str()) : -1;
    }
    std::vector<std::string> SaidLines() const {
        std::vector<std::string> lines;
        std::istringstream in(Said);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path Root, Demo;
    std::string Said;  // UTF-8
};

TEST_F(WasteUnattendedTest, TheBatchRunTakesWhatEnterTakesAndWritesTheReport) {
    EXPECT_EQ(RunBatch(), 0) << Said;
    ExpectGolden(ReadBytes(Demo / "data" / "ODPADY.TXT"), "waste/ODPADY.TXT");
    // The warehouse dialog, then the viewer of the missing delivery notes and of the report, each
    // named by its caption.
    std::vector<std::string> lines = SaidLines();
    ASSERT_EQ(lines.size(), 3u) << Said;
    EXPECT_EQ(lines[0], "Zadejte ravoro pro které udělat hlášení: Enter");
    for (auto [line, report] : {std::pair{1, "CHYBDL"}, {2, "SKODP"}}) {
        EXPECT_TRUE(lines[line].starts_with("Soubor: " + std::string(report) + ".txt")) << lines[line];
        EXPECT_TRUE(lines[line].ends_with(": Enter")) << lines[line];
    }
    EXPECT_NE(ReadBytes(Demo / "data" / "sk.par").find("DLSKV1 : 00090"), std::string::npos);  // as offered
}

// Another workstation (user 02) holds the item file that the period's snapshot writes.
TEST_F(WasteUnattendedTest, AFileHeldElsewhereEndsTheBatchRunWithSixAndItsHolder) {
    int status;
    {
        tDemoDataReach reach(Demo);
        tOtherHolder other("sk03.dta", "W");
        ASSERT_TRUE(other.Held);
        status = RunBatch();
    }
    EXPECT_EQ(status, 6) << Said;
    // The waiting window as it stood, its holder named; nothing after it.
    std::vector<std::string> lines = SaidLines();
    ASSERT_GE(lines.size(), 2u) << Said;
    EXPECT_EQ(lines[lines.size() - 2], "Počkejte na uvolnění !!!");
    EXPECT_EQ(lines.back(), "Soubor SK03.DTA     W užívá 02") << Said;
    EXPECT_EQ(ReadBytes(Demo / "data" / "ODPADY.TXT"), "old");
}

}  // namespace
