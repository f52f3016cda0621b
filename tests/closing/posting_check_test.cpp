// The check of the posting over a range of closings: sums against header amounts, headers
// pointing past their rows, closings without a row file.
#include "closing/posting_check.h"

#include "closing_fixture.h"
#include "framework/report_output.h"
#include "platform/io_error.h"
#include "reports/report_files.h"
#include "runtime/protocol.h"
#include "runtime/settings.h"
#include "tests/golden_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class PostingCheckTest : public tClosingTest {
protected:
    void SetUp() override {
        tClosingTest::SetUp();
        InstallReportFiles();
        gFirmName = "Firma";
        // 005: 100.40 against 101.00 (whole numbers differ, amounts by 0.60), 100.00 against
        // 101.50, and a document without rows.
        WriteDocuments({{"00001", "00050", "100", "PR0001", "020124", " ", 101.00, {Row("000000001", 1, 100.4, 100.4)}},
                        {"00001", "00050", "100", "PR0002", "020124", " ", 101.50,
                         {Row("000000001", 1, 60, 60), Row("000000002", 1, 40, 40)}},
                        {"00001", "00050", "100", "PR0003", "020124", " ", 50, {}}},
                       "skn1h.005", "skn1r.005");
        // 006: the first header's rows end past the row file; the wrong one after it goes unseen.
        WriteDocuments({{"00001", "00050", "100", "PR0004", "020124", " ", 10, {Row("000000001", 1, 10, 10)}},
                        {"00001", "00050", "100", "PR0005", "020124", " ", 99, {Row("000000001", 1, 10, 10)}}},
                       "skn1h.006", "skn1r.006");
        WriteBytes("skn1r.006", "");
        // 007: headers with rows and no row file.
        WriteDocuments({{"00001", "00050", "200", "VY0001", "020124", " ", 10, {Row("000000001", 1, 10, 10)}}},
                       "skn1h.007", "skn1r.007");
        std::filesystem::remove(folder / "DATA" / "skn1r.007");
        WriteDocuments({{"00001", "00050", "100", "PR0006", "020124", " ", 10, {Row("000000001", 1, 10, 10)}}},
                       "skn1h.008", "skn1r.008");
        // 009: only documents without rows and no row file: nothing to say.
        WriteDocuments({{"00001", "00050", "100", "PR0007", "020124", " ", 0, {}}}, "skn1h.009", "skn1r.009");
        std::filesystem::remove(folder / "DATA" / "skn1r.009");
    }
    void TearDown() override {
        SetReportOutput(nullptr);
        tClosingTest::TearDown();
    }
};

TEST_F(PostingCheckTest, ARangeOfClosings) {
    CheckDocumentIntegrity("009005");
    ExpectGolden(Local("SKKONT.TXT"), "closing/SKKONT.TXT");
    std::string report = Unpadded(Local("SKKONT.TXT"));
    std::string dashes(102, '-');
    EXPECT_NE(report.find("   Číslo uzávěrky: 005-009\r\n"_cp), std::string::npos) << report;
    EXPECT_NE(report.find("Uzávěrka: 005\r\n"
                          "    2 PR0002 00001 00050 100  Text PR0002           ZAK1                     "
                          "    100.00        101.50\r\n"
                          "Uzávěrka: 005  počet chybných P-V:        1\r\n"_cp +
                          dashes),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("PR0001"), std::string::npos);
    EXPECT_EQ(report.find("PR0003"), std::string::npos);
    EXPECT_NE(report.find("Uzávěrka: 006  poškozená data - NEZAPISOVAT DALŠÍ P-V  !!!!\r\n"_cp), std::string::npos);
    EXPECT_EQ(report.find("PR0005"), std::string::npos) << "the scan of 006 stops at the damage";
    EXPECT_NE(report.find("Uzávěrka: 007  poškozená data - NEZAPISOVAT DALŠÍ P-V  !!!!\r\n"_cp), std::string::npos);
    EXPECT_NE(report.find("Uzávěrka: 008  počet chybných P-V:        0\r\n"_cp), std::string::npos);
    EXPECT_EQ(report.find("Uzávěrka: 009"_cp), std::string::npos);
    EXPECT_TRUE(gProtocolOn);
}

TEST_F(PostingCheckTest, TheFirstAboveTheLastChecksNothing) {
    CheckDocumentIntegrity("005009");
    EXPECT_EQ(Local("SKKONT.TXT").find("Uzávěrka"_cp), std::string::npos);
}

// A header or row file whose length is no whole number of records is named and reported as
// damage of its closing, whatever its sums; the closings before it are checked as ever. One
// end-of-file byte 0x1A after the records is no damage.
TEST_F(PostingCheckTest, AFileOfAWrongLengthIsDamageOfItsClosing) {
    std::string damaged = "Uzávěrka: 008  poškozená data - NEZAPISOVAT DALŠÍ P-V  !!!!\r\n"_cp;
    std::string checked = "Uzávěrka: 008  počet chybných P-V:        0\r\n"_cp;
    struct Case {
        std::string File, Tail;  // appended to the file, or with Cut its last byte taken off
        bool Cut, Whole;
    };
    for (const Case& c : std::vector<Case>{{"skn1h.008", "", true, false},
                                           {"skn1h.008", "x", false, false},
                                           {"skn1r.008", "", true, false},
                                           {"skn1r.008", "INSERT!", false, false},
                                           {"skn1h.008", "\x1a", false, true}}) {
        SCOPED_TRACE(c.File + (c.Cut ? " cut" : " + " + c.Tail));
        std::string good = ReadBytes(c.File);
        WriteBytes(c.File, c.Cut ? good.substr(0, good.size() - 1) : good + c.Tail);
        log.Log.clear();
        CheckDocumentIntegrity("008005");
        std::string report = Unpadded(Local("SKKONT.TXT"));
        EXPECT_EQ(Logged("Chybná délka souboru "_cp + c.File), !c.Whole) << ::testing::PrintToString(log.Log);
        EXPECT_NE(report.find(c.Whole ? checked : damaged), std::string::npos) << report;
        EXPECT_NE(report.find("Uzávěrka: 005  počet chybných P-V:        1\r\n"_cp), std::string::npos);
        WriteBytes(c.File, good);
    }
}

// A report output that fails on its third line, as a full disk would.
class tFailingOutput : public tReportOutput {
public:
    void OpenReport(const std::string&, int) override {}
    void PrintLine(std::string_view) override {
        if (++Lines == 3) throw tIoError(101, "SKKONT.TXT");
    }
    void PrintCsvLine(const std::string&) override {}
    void CloseReport() override {}
    int Lines = 0;
};

TEST_F(PostingCheckTest, AnErrorMidRunLeavesTheProtocolOn) {
    tFailingOutput failing;
    SetReportOutput(&failing);
    EXPECT_THROW(CheckDocumentIntegrity("008005"), tIoError);
    EXPECT_TRUE(gProtocolOn);
    std::string before = ReadBytes("PROTOKOL.PRT");
    tRecFile f;
    OpenRecFile(f, "skn1h.008", "i", sizeof(tDocHeader));
    CloseRecFile(f);
    EXPECT_GT(ReadBytes("PROTOKOL.PRT").size(), before.size());
}

}  // namespace
