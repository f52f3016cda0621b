// The runs of the sales program from the menus: its arguments, the keys it is handed and the
// keys left afterwards. A shell script stands in for the program and notes what it saw.
#include "tests/shell/shell_fixture.h"

#include "runtime/master_job.h"
#include "shell/menus.h"
#include "shell/sales_program_calls.h"

namespace {

class SalesProgramTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        WriteBytes(Data / "sk03.dta", std::string(216, ' '));
        WriteBytes(Start / "prog.adr", "D:\\PROG\\\r\n");
        ResetFolderCaches();
        InstallSalesProgramCalls();
        gCurrentClosingNo = "007";
        gSelectedClosingNo = "007";
    }
    // The program: each run appends its arguments and the keys of master.job it finds to
    // runs.txt, then ends with the status given.
    void Program(int status) {
        fs::path file = Root / "PROG" / "dl" / "dl";
        fs::create_directories(file.parent_path());
        WriteBytes(file, "#!/bin/sh\necho \"$* keys: $(strings -n 3 ../DATA/master.job master.job 2>/dev/null | tr -s ' \\n' ' ')\" >> runs.txt\nexit " +
                             std::to_string(status) + "\n");
        fs::permissions(file, fs::perms::owner_all);
    }
    std::string Runs() { return ReadBytes(Start / "runs.txt"); }
    tHeadless& Take(int line) { return Ui().Click("Entry" + std::to_string(line)).Key(vkEnter); }
    // The keys of the hand-over are empty after the runs.
    void ExpectHandOverEmpty() {
        for (const char* key : {"FIRMA01", "DLDLS01Z", "DLOBS01Z", "DLPV01"}) EXPECT_EQ(GetJobParam(key), "") << key;
        EXPECT_FALSE(fs::exists(Start / "DLMF.wrk"));
    }
};

TEST_F(SalesProgramTest, DeliveryNotesHandOverAPastClosingAndRunAgainOnRequest) {
    Program(0);
    gSelectedClosingNo = "005";
    SetJobParam("FIRMA01", "X");
    WriteBytes(Start / "DLMF.wrk", "x");
    Take(7).ExpectTop("fDotaz").Key('A').ExpectTop("fDotaz").Key('N').Key(vkEscape);  // another note, then no more
    MenuSKDATA();
    std::string runs = Runs();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 2);
    EXPECT_EQ(runs.rfind("DLS ", 0), 0u) << runs;
    EXPECT_NE(runs.find("DLPV01 005"), std::string::npos) << runs;
    ExpectHandOverEmpty();
}

TEST_F(SalesProgramTest, TheRetailLinkPassesItsJobAndNoClosing) {
    Program(0);
    gSelectedClosingNo = "005";
    WriteBytes(Data / "skn1h.000", "xx");
    Take(2).Key(vkEnter).Key(vkEscape);
    MenuSKMOPR();
    std::string runs = Runs();
    EXPECT_EQ(runs.rfind("MPV ", 0), 0u) << runs;
    EXPECT_EQ(runs.find("DLPV01"), std::string::npos) << runs;
    ExpectHandOverEmpty();
}

TEST_F(SalesProgramTest, OrdersAndOffersMoveTheOrderKeyAndPassTheirArgument) {
    Program(0);
    struct Case {
        int entry;
        const char* argument;
        bool moves;
    };
    for (Case c : std::vector<Case>{{8, "OPS", true}, {9, "OVS", false}, {10, "NPS", true}}) {
        SCOPED_TRACE(c.argument);
        fs::remove(Start / "runs.txt");
        SetJobParamIn(DataPath(""), "SKOBJ", "12");
        SetJobParamIn(DataPath(""), "SKOBJP", "");
        Take(c.entry).Key(vkEnter).Key(vkEscape);
        MenuSKDATA();
        EXPECT_EQ(Runs().rfind(std::string(c.argument) + " ", 0), 0u) << Runs();
        EXPECT_EQ(GetJobParamIn(DataPath(""), "SKOBJP"), c.moves ? "12" : "");
        EXPECT_EQ(GetJobParamIn(DataPath(""), "SKOBJ"), c.moves ? "" : "12");
        ExpectHandOverEmpty();
    }
}

TEST_F(SalesProgramTest, AFailedOrMissingProgramEndsTheLoopWithoutTheQuestion) {
    Program(3);
    Take(7).Key(vkEscape);
    MenuSKDATA();
    EXPECT_TRUE(Logged("warning: D:\\PROG\\dl\\dl " + "skončil s chybou 3"_cp));
    fs::remove(Root / "PROG" / "dl" / "dl");
    Take(7).Key(vkEscape);
    MenuSKDATA();
    EXPECT_TRUE(Logged("warning: Nelze spustit D:\\PROG\\dl\\dl"));
    EXPECT_TRUE(Ui().ScriptDone());
    ExpectHandOverEmpty();
}

}  // namespace
