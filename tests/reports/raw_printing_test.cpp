/*
 * Checks the reports sent as raw bytes, with printer codes instead of laid-out pages. An
 * installation setting named after the port says where the bytes go: to a path, which the tests
 * read back as a file, or after "lp:" to a spooler queue. The job parameters pick port, printer
 * definition and extras, so they are set before the print. The last tests cover the single sends
 * to the port and the numbered files of the print folder, whose counter is shared between
 * workstations.
 */
#include "reports/raw_printing.h"

#include "print_fixture.h"
#include "runtime/czech_text.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "tests/runtime/workstations.h"

namespace {

class RawPrintingTest : public PrintTest {
protected:
    void SetPort(const std::string& port, const std::string& where) { SetInstallation(port, where); }
    // Evaluated when the test object is built, before SetUp runs, so Root must have its value by
    // then.
    fs::path Port = Root / "lpt1.out";
};

// Builds the string code by code so that a zero byte counts: {27, 0} gives two bytes, where a
// plain literal would end at the zero.
std::string Bytes(std::initializer_list<int> codes) {
    std::string bytes;
    for (int c : codes) bytes += static_cast<char>(c);
    return bytes;
}

}  // namespace

TEST(EscapeCodes, FollowTheDefinitionFilesSyntaxWithItsOddCorners) {
    struct Case {
        std::string code, bytes;
    };
    // Numbers are decimal, or hexadecimal after "$", so $4D is 77. Text in braces is skipped, and
    // a number too large for a byte wraps: 300 - 256 = 44.
    const std::vector<Case> cases = {
        {"#27 \"M\"", Bytes({27, 77})},
        {"#27\"M\"", Bytes({27, 0})},  // the quote right after the number clears the quote flag
        {"27,77", Bytes({27, 77})},
        {"$1B $4D", Bytes({27, 77})},
        {"27$1B", Bytes({27, 1})},  // "$" after a number ends it and loses its meaning
        {"{x}18", Bytes({18})},
        {"{reset} #27 #64", Bytes({27, 64})},
        {"300", Bytes({44})},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseEscapeCodes(c.code), c.bytes) << c.code;
}

TEST_F(RawPrintingTest, ReportGoesRawToThePortWithCodesMarginExtraFilesAndCopies) {
    SetPort("LPT1", Port.string());
    fs::create_directories(Start / "2");
    // Density 3 below selects COND, whose braces are skipped, so the report opens with 27 64 from
    // INIT and then 15.
    WriteBytes(Start / "2" / "EPS.dst", "INIT #27 \"@\"\r\nNORM 18\r\nELIT $1B $4D\r\nCOND {cond} 15\r\n");
    WriteBytes(Start / "suple.txt", "SUP");
    WriteBytes(Start / "smik.txt", "SM");
    SetJobParam("TISKARNA", "EPS");
    // In condensed print a margin of 2 comes out as four blanks.
    gLeftMargin = 2;
    SetJobParam("TOPLIST", "1");
    SetJobParam("F10FF", "A");
    SetReg("REGISTRY.DTA", "Hustota", "3");
    SetReg("REGISTRY.DTA", "OpakovatTisk", "1");
    tLineList lines({"ČáB\x0f" "CD  "_cp, "\x07X\x10", "\x0cPAGE2"});
    ASSERT_TRUE(PrintReportLpt(lines));
    // The first printing replaces byte 07 by suple.txt and byte 10 by smik.txt, both sent ahead of
    // the margin, giving SUP, SM, blanks, X. The copy lets these bytes through unchanged and puts
    // the margin before the last piece, after the 0f. Accents and trailing blanks are gone in
    // both.
    std::string expected = Bytes({27, 64, 15}) + "\r\n" +                    // INIT, density, TOPLIST
                           "    CaB\x0f" "CD\r\n" + "SUPSM    X\r\n" +        // margin of mode 15
                           "\x0c\r\n" + "CaB\x0f    CD\r\n" + "    \x07X\x10\r\n" +  // copy of page 1
                           "    \x0cPAGE2\r\n\r\n" +                          // FF, then TOPLIST
                           "    \x0cPAGE2\r\n" + "\x0c";                      // its copy, F10FF
    EXPECT_TRUE(SameBytes(ReadBytes(Port), expected));
}

TEST_F(RawPrintingTest, DefaultsWithoutDefinitionFileAndWithoutExtraFiles) {
    SetPort("LPT1", Port.string());
    SetJobParam("TISKARNA", "..\\EPS");  // not a plain name: the built-in codes
    SetReg("REGISTRY.DTA", "Hustota", "3");
    // Byte 0e leaves as the built-in code 27 77. The 07 is sent ahead of its line, so it comes
    // before the A it followed.
    tLineList lines({"A\x07\x0e" "B", "\x12" "C\x10"});
    ASSERT_TRUE(PrintReportLpt(lines));
    // The elite margin of a zero margin is empty; without suple.txt a BEL, without smik.txt nothing.
    EXPECT_TRUE(SameBytes(ReadBytes(Port), Bytes({15, 7}) + "A\x1BMB\r\n" + "\x12" "C\r\n"));
}

TEST_F(RawPrintingTest, RawQueueGetsTheSameBytesThroughTheSpooler) {
    SetPort("LPT2", "lp:q2");
    SetJobParam("LPT", "2");
    tLineList lines({"Řádek"_cp});
    ASSERT_TRUE(PrintReportLpt(lines));
    ASSERT_EQ(Jobs(), 1);
    std::vector<std::string> args = JobArgs(0);
    // The option raw makes the spooler pass the bytes on unfiltered, and the port's name serves as
    // the job title.
    EXPECT_EQ(args, (std::vector<std::string>{"-d", "q2", "-o", "raw", "-t", "LPT2"}));
    EXPECT_TRUE(SameBytes(ReadBytes(JobData(0)), Bytes({18}) + "Radek\r\n"));
}

TEST_F(RawPrintingTest, FailuresAreShownAndTheReportCountsAsNotPrinted) {
    tLineList unset({"A"});
    EXPECT_FALSE(PrintReportLpt(unset));
    SetPort("LPT1", (Root / "missing" / "lpt").string());
    tLineList unwritable({"A"});
    EXPECT_FALSE(PrintReportLpt(unwritable));
    SetPort("LPT3", "lp:q3");
    SetJobParam("LPT", "3");
    // The fake lp stores the job and then fails, which is why one job is counted at the end
    // although nothing counts as printed.
    WriteBytes(Spool / "exit", "1");
    tLineList refused({"A"});
    EXPECT_FALSE(PrintReportLpt(refused));
    // lp would read a queue name starting with a dash as an option, so it has to be turned down
    // before lp is started.
    SetPort("LPT4", "lp:-d");
    SetJobParam("LPT", "4");
    tLineList optionLike({"A"});
    EXPECT_FALSE(PrintReportLpt(optionLike));
    ASSERT_EQ(Said.Log.size(), 4u) << ::testing::PrintToString(Said.Log);
    EXPECT_NE(Said.Log[0].find("LPT1"), std::string::npos) << Said.Log[0];
    EXPECT_NE(Said.Log[1].find("LPT1"), std::string::npos) << Said.Log[1];
    EXPECT_NE(Said.Log[2].find("LPT3"), std::string::npos) << Said.Log[2];
    EXPECT_NE(Said.Log[2].find("1"), std::string::npos);
    EXPECT_EQ(Jobs(), 1) << "the option-like queue never reaches lp";
}

TEST_F(RawPrintingTest, PortKeysSendFormFeedLineEndAndTheSetUpFile) {
    SetPort("LPT1", Port.string());
    SendFormFeed();
    EXPECT_EQ(ReadBytes(Port), "\x0c");
    SendLineFeed();
    // Each send opens the port afresh: the file holds the line end alone, not the form feed before
    // it.
    EXPECT_EQ(ReadBytes(Port), "\r\n");
    struct Case {
        std::string obPort;
        bool sends;
    };
    WriteBytes(Start / "suple.txt", "\x1b@SET");
    for (const Case& c : std::vector<Case>{{"1", true}, {"0", false}, {"5", false}}) {
        // Without the file left by the previous send, its existence shows whether this one wrote
        // anything.
        fs::remove(Port);
        gPrinterPort = std::stoi(c.obPort);
        SendPrinterInit();
        EXPECT_EQ(fs::exists(Port), c.sends) << c.obPort;
        if (c.sends) {
            EXPECT_EQ(ReadBytes(Port), "\x1b@SET");
        }
    }
}

TEST_F(RawPrintingTest, PrintFolderTakesTheNextNumberAndNeverOverwritesAFileNotYetTaken) {
    fs::create_directories(Root / "C" / "printer");
    SetDriveRoot('C', (Root / "C").string());
    // The counter has three digits, so 999 is followed by 000 and the file is print000.txt.
    SetJobParam("SPEEDPRN", "999");
    tLineList lines({"Účet"_cp, "x"});
    PrintToSpoolFolder(lines);
    EXPECT_EQ(GetJobParam("SPEEDPRN"), "000");
    fs::path first = Root / "C" / "printer" / "print000.txt";
    EXPECT_TRUE(SameBytes(ReadBytes(first), WinToKamenicky("Účet"_cp) + "\r\nx\r\n"));

    // Turning the counter back makes the next print want 000 again while that file still lies
    // there. The old text must survive, and the user gets a warning.
    SetJobParam("SPEEDPRN", "999");
    tLineList again({"new"});
    PrintToSpoolFolder(again);
    EXPECT_TRUE(SameBytes(ReadBytes(first), WinToKamenicky("Účet"_cp) + "\r\nx\r\n"));
    ASSERT_EQ(Said.Log.size(), 1u);
    EXPECT_EQ(Said.Log[0], "warning: " + "Predešlý tisk není hotový"_cp);
}

// Without a screen: a workstation waiting for the counter's lock must not wait for a key.
using PrintFolderWorkstationsTest = RuntimeTest;

TEST_F(PrintFolderWorkstationsTest, TwoWorkstationsNeverTakeOneNumber) {
    // Both processes must read the counter from the file; a cached value would give them the same
    // number.
    gJobCacheMode = 0;
    fs::create_directories(Root / "C" / "printer");
    SetDriveRoot('C', (Root / "C").string());
    SetJobParam("SPEEDPRN", "010");
    std::vector<pid_t> stations;
    for (const char* code : {"01", "02"})
        stations.push_back(StartWorkstation(code, [] {
            for (int i = 0; i < 5; ++i) {
                tLineList lines({"x"});
                PrintToSpoolFolder(lines);
            }
        }));
    // The files may be counted only after both stations have ended.
    for (pid_t pid : stations) EXPECT_TRUE(Finished(pid));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(Root / "C" / "printer")) files += entry.path().extension() == ".txt";
    // Two stations with five prints each take the numbers 011 to 020. A number taken twice would
    // leave fewer than ten files.
    EXPECT_EQ(files, 10);
    EXPECT_EQ(GetJobParam("SPEEDPRN"), "020");
}
