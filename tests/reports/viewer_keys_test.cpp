// The viewer's print keys and menu entries, each reached from the viewer as a user does.
#include "print_fixture.h"
#include "reports/print_services.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "tests/reports/viewer_fixture.h"

namespace {

constexpr int kWidth = 40;

std::vector<std::string> ThreePages() {
    return {"Čena celkem 100 Kč"_cp, "strana 1", "\fStrana 2", "radek", "\fStrana 3"};
}

class tViewerKeysTest : public tViewerTest, protected tFakeSpooler {
protected:
    // The settings file is written and named in the environment before the reset, and the reset
    // comes before tViewerTest::SetUp, which saves the key and then sets the fixed one. mkdtemp
    // fills in the name in place, so the pattern has to be a writable array.
    void SetUp() override {
        char pattern[] = "/tmp/ravoro_keys_XXXXXX";
        Root = mkdtemp(pattern);
        std::ofstream(Root / "ravoro.conf") << "LPT1=" << (Root / "lpt1").string() << "\n";
        setenv("RAVORO_SETTINGS", (Root / "ravoro.conf").c_str(), 1);
        ResetGlobalSettings();
        tViewerTest::SetUp();
        StartSpooler(Root);
        InstallPrinting();
        WriteHere("ZKUS.txt", Stored(ThreePages(), kWidth, false));
    }
    void TearDown() override {
        SetReportPrinting(nullptr);
        SetCommonDialogs(nullptr);
        StopSpooler();
        tViewerTest::TearDown();
        unsetenv("RAVORO_SETTINGS");
        ResetGlobalSettings();
        fs::remove_all(Root);
    }
    std::string Port() const { return ::ReadBytes(Root / "lpt1"); }

    fs::path Root;
};

}  // namespace

// Keys are queued on ui first and played while ShowReport runs; the closing Escape ends the viewer
// so that ShowReport returns. This holds for the other tests here too.
TEST_F(tViewerKeysTest, F10AndTiskPrintTheReportAsOneJobEach) {
    SetReg("sys.par", "TiskDefault", "q1");
    ui.Key(vkF10);
    RightClick();
    ui.Key(vkEnter).Key(vkEscape);  // "Tisk"
    ShowReport("ZKUS");
    ASSERT_EQ(Jobs(), 2);
    EXPECT_EQ(JobArgs(0), (std::vector<std::string>{"-d", "q1", "-t", "ZKUS.txt"}));
    EXPECT_EQ(PdfPages(JobData(0)), 3);
    EXPECT_NE(PdfText(JobData(0), 1).find("Čena celkem 100 Kč"), std::string::npos) << PdfText(JobData(0), 1);
    EXPECT_EQ(PdfPages(JobData(1)), 3);
}

TEST_F(tViewerKeysTest, PrinterChoiceOffersThePdfFile) {
    RightClick();
    ui.Key(vkDown).Key(vkEnter)                          // "Nastavení tiskárny"
        .ExpectTop("fPrintDialog").Key(vkDown).Key(vkDown).Key(vkEnter)  // "PDF soubor"
        .Key(vkF10).Key(vkEnter)                         // the message with the file
        .Key(vkEscape);
    ShowReport("ZKUS");
    // The choice is kept in the registry, and F10 then writes a PDF next to the report instead of
    // sending a job to the spooler.
    EXPECT_EQ(GetReg("sys.par", "TiskDefault"), "PDF soubor");
    EXPECT_EQ(Jobs(), 0);
    EXPECT_EQ(PdfPages(folder / "ZKUS.pdf"), 3);
}

TEST_F(tViewerKeysTest, F9PrintsTheMarkedLinesRawAndUnmarksThem) {
    ui.Key(vkDown).Key(vkInsert).Key(vkInsert)  // lines 2 and 3
        .Key(vkF9)
        .Do([&] {
            // The padding to 40 characters is gone from the printed lines, while the form feed
            // stays. Each print replaces the content of the port file, so it has to be read
            // between the keys, inside Do.
            EXPECT_EQ(Port(), "\x12" "strana 1\r\n\fStrana 2\r\n");
            EXPECT_EQ(fPozri().MarkedCount, 0);
        })
        .Key(vkF5, ssCtrl)
        .Do([&] { EXPECT_EQ(Port(), "\f"); })
        .Key(vkF5, ssAlt)
        .Do([&] { EXPECT_EQ(Port(), "\r\n"); })
        .Do([&] { gPrinterPort = 1; })
        .Key(vkF12)
        .Do([&] { EXPECT_EQ(Port(), "\x07"); })
        .Key(vkEscape);
    ShowReport("ZKUS");
}

TEST_F(tViewerKeysTest, AnUnsetPortKeepsTheMarks) {
    std::ofstream(Root / "ravoro.conf") << "\n";
    ResetGlobalSettings();
    // Set again after the reset, so that the viewer runs with the same fixed key as in the other
    // tests.
    gScrambleKey = "K7x2Lm9Qp4Rs8Tv1W";
    ui.Key(vkInsert).Key(vkF9)
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("LPT1")) << ui.Dump(); })
        .Key(vkEnter)
        .Do([&] { EXPECT_EQ(fPozri().MarkedCount, 1); })
        .Key(vkEscape);
    ShowReport("ZKUS");
}

TEST_F(tViewerKeysTest, AltF10WritesThePrintFolderAndShiftF10PrintsGraphicPages) {
    std::filesystem::create_directories(folder / "C" / "printer");
    SetDriveRoot('C', (folder / "C").string());
    SetReg("sys.par", "TiskDefault", "q2");
    ui.Key(vkDown).Key(vkDown).Key(vkDown).Key(vkF10, ssAlt).Key(vkF10, ssShift).Key(vkEscape);
    ShowReport("ZKUS");
    // Unlike the raw print, the folder file keeps the padding: 5 characters and 35 spaces make 40.
    // The form feed counts as one character of the width.
    EXPECT_EQ(::ReadBytes(folder / "C" / "printer" / "print001.txt"), "radek" + std::string(35, ' ') + "\r\n" +
                                                                        Padded("\fStrana 3", kWidth) + "\r\n");
    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(JobArgs(0)[1], "q2");
    EXPECT_EQ(PdfPages(JobData(0)), 1);
    EXPECT_NE(PdfText(JobData(0)).find("radek"), std::string::npos);
}

TEST_F(tViewerKeysTest, F2AndF5SetDensityAndCopies) {
    ui.Key(vkF2).ExpectTop("fVyber").Key(vkDown).Key(vkDown).Key(vkEnter)
        .Key(vkF5).Text("2").Key(vkEnter)
        .Key(vkEscape);
    ShowReport("ZKUS");
    // Two steps down from the first entry choose the third, stored as text with a leading space;
    // the copies are compared as a number, so their padding does not matter.
    EXPECT_EQ(GetReg("REGISTRY.DTA", "Hustota"), " 3");
    EXPECT_EQ(StrToInt0(GetReg("REGISTRY.DTA", "OpakovatTisk")), 2);
}

