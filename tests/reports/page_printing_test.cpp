/*
 * Prints small reports in two ways: through a recorder that keeps the laid-out pages, to check
 * fonts, positions and text runs exactly, and through the whole path to a PDF, which is read back
 * with the poppler tools from the fake spooler's job or from the start folder. The fixture writes
 * three font files first, since the expected heights and widths derive from them. Registry and job
 * settings choose queue, density, accents and copies, so each test sets them before it prints.
 */
#include "reports/page_printing.h"

#include "platform/codepage.h"
#include "print_fixture.h"
#include "runtime/master_job.h"
#include "runtime/params.h"

namespace {

class PagePrintingTest : public PrintTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: it makes the fresh start folder the font files are
        // written into.
        PrintTest::SetUp();
        // Long enough that the installation's copies are not fetched.
        std::string pad = "Escapement : 0\r\nOrientation : 0\r\nCharset : 238\r\nOutPrecision : 0\r\n"
                          "ClipPrecision : 0\r\nQuality : 0\r\nPitchAndFamily : 49\r\nWeight : 400\r\n"
                          "Italic : 0\r\nUnderline : 0\r\nStrikeOut : 0\r\n";
        WriteBytes(Start / "norm.fnt", "Height : -40\r\nWidth : 0\r\nFaceName : Courier New\r\n" + pad);
        WriteBytes(Start / "12zn.fnt", "Height : -33\r\nWidth : 20\r\nFaceName : Courier New\r\n" + pad);
        WriteBytes(Start / "cond.fnt", "Height : -25\r\nWidth : 14\r\nFaceName : Courier New\r\n" + pad);
    }

    // Three pages; page 1 carries the Czech letters.
    static std::vector<std::string> ThreePages() {
        // The two form feeds split the five lines into three pages: two lines, then two, then one.
        return {"Žluťoučký kůň úpěl"_cp, "strana 1", "\x0cStrana 2", "radek", "\x0cStrana 3"};
    }

    // Lays the report out without making a PDF. Line list and recorder are new for each call, so
    // settings changed between two calls show in the second result alone.
    std::vector<tPrintPage> Pages(std::vector<std::string> report) {
        tLineList lines(std::move(report));
        tPageRecorder recorder;
        PrintReportPages(lines, recorder);
        return recorder.Pages;
    }
};

}  // namespace

TEST_F(PagePrintingTest, OneJobToTheDefaultQueueWithEveryPage) {
    SetReg("sys.par", "TiskDefault", "q1");
    tLineList lines(ThreePages());
    ASSERT_TRUE(PrintReportWindows(lines, "SK41", "SK41.pdf"));
    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(JobArgs(0), (std::vector<std::string>{"-d", "q1", "-t", "SK41"}));
    EXPECT_EQ(PdfPages(JobData(0)), 3);
    std::string page1 = PdfText(JobData(0), 1);
    EXPECT_NE(page1.find("Žluťoučký kůň úpěl"), std::string::npos) << page1;
    EXPECT_NE(page1.find("strana 1"), std::string::npos);
    EXPECT_EQ(page1.find("Strana 2"), std::string::npos);
    EXPECT_TRUE(Said.Log.empty());
    // A pdfinfo that cannot be run gives an empty text, which fails the check below instead of
    // passing unnoticed.
    std::string info = RunProgramOutput({"pdfinfo", JobData(0).string()}).value_or("");
    EXPECT_NE(info.find("RAVORO"), std::string::npos) << "the text pages are written without cairo\n" << info;
}

TEST_F(PagePrintingTest, CopiesFollowEachPageWithTheTopLines) {
    // Two copies besides the original make 3 x (1 + 2) = 9 pages. They stay with their page: 1 to
    // 3 show the first page, 4 to 6 the second.
    SetReg("REGISTRY.DTA", "OpakovatTisk", "2");
    SetJobParam("TOPLIST", "2");
    tLineList lines(ThreePages());
    ASSERT_TRUE(PrintReportWindows(lines, "SK41", "SK41.pdf"));
    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(JobArgs(0), (std::vector<std::string>{"-t", "SK41"})) << "the spooler's default queue";
    EXPECT_EQ(PdfPages(JobData(0)), 9);
    for (int page : {1, 2, 3}) EXPECT_NE(PdfText(JobData(0), page).find("strana 1"), std::string::npos) << page;
    for (int page : {4, 5, 6}) EXPECT_NE(PdfText(JobData(0), page).find("Strana 2"), std::string::npos) << page;

    std::vector<tPrintPage> pages = Pages(ThreePages());
    ASSERT_EQ(pages.size(), 9u);
    // The copy of page 1 opens with the form feed line and the two top lines.
    const tPrintFont norm = CreatePrinterFont("norm");
    ASSERT_FALSE(pages[1].Texts.empty());
    EXPECT_EQ(pages[1].Texts[0].Y, 3 * norm.Height);
    EXPECT_EQ(pages[0].Texts[0].Y, 2 * norm.Height);
}

TEST_F(PagePrintingTest, MarginIsWrittenInNormalPrintBeforeTheLastPiece) {
    gLeftMargin = 4;
    // The literal is split because D is a hexadecimal digit and would otherwise be read as part of
    // the escape. The byte 0f switches to condensed print in mid-line.
    std::vector<tPrintPage> pages = Pages({"ABC\x0f" "DEF"});
    ASSERT_EQ(pages.size(), 1u);
    const tPrintFont norm = CreatePrinterFont("norm"), cond = CreatePrinterFont("cond");
    // Sizes from the font files come out doubled: height 40 gives 80, and the condensed width 14
    // gives 28.
    EXPECT_EQ(norm.Height, 80) << "a height of 40 at 300 dpi";
    EXPECT_EQ(cond.Width, 28);
    const std::vector<tTextRun>& runs = pages[0].Texts;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Text, "ABC");
    EXPECT_EQ(runs[0].Font, norm);
    EXPECT_EQ(runs[1].Text, "    ");
    EXPECT_EQ(runs[1].Font, norm);
    EXPECT_EQ(runs[1].X, 3 * CharAdvance(norm));
    EXPECT_EQ(runs[2].Text, "DEF");
    EXPECT_EQ(runs[2].Font, cond);
    // Three letters and four margin spaces, all advanced in the normal font, put the condensed
    // piece at 3 + 4 = 7 normal advances.
    EXPECT_EQ(runs[2].X, 7 * CharAdvance(norm));
}

TEST_F(PagePrintingTest, DensityAndAccentSettingsShapeThePrint) {
    struct Case {
        std::string density, accents;
        const char* font;
        std::string text;
    };
    // Density 3 starts in cond, 2 in 12zn and an empty one in norm. The accent switch N works with
    // blanks around it as well; an empty one keeps the accents.
    const std::vector<Case> cases = {
        {"3", "", "cond", "Čeština"_cp},
        {"2", " N ", "12zn", "Cestina"},
        {"", "N", "norm", "Cestina"},
    };
    for (const Case& c : cases) {
        // Both settings outlast a turn of the loop, so each case writes both, the empty ones
        // included.
        SetReg("REGISTRY.DTA", "Hustota", c.density);
        SetJobParam("DIAKTISK", c.accents);
        std::vector<tPrintPage> pages = Pages({"Čeština;"_cp});
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].Texts[0].Font, CreatePrinterFont(c.font)) << c.density;
        EXPECT_EQ(pages[0].Texts[0].Text, c.text + ";") << c.density;
    }
}

TEST_F(PagePrintingTest, FontFilesComeFromTheInstallationWhenTheWorkstationHasNone) {
    fs::remove(Start / "norm.fnt");
    fs::create_directories(Start / "2");
    // The trailing blanks bring this copy to a length like that of the files in SetUp; a short
    // file would count as one still to be fetched.
    WriteBytes(Start / "2" / "norm.fnt", "Height : -50\r\nWidth : 30\r\nFaceName : Courier New\r\n" + std::string(200, ' '));
    EXPECT_EQ(CreatePrinterFont("norm").Height, 100);
    EXPECT_EQ(CreatePrinterFont("norm").Width, 60);
    // The file is copied to the workstation, not just read from the installation folder.
    EXPECT_TRUE(fs::exists(Start / "norm.fnt"));
}

TEST_F(PagePrintingTest, RefusedJobIsShownAndPdfFileChoiceWritesBesideTheReport) {
    WriteBytes(Spool / "exit", "1");
    SetReg("sys.par", "TiskDefault", "q1");
    tLineList refused(ThreePages());
    EXPECT_FALSE(PrintReportWindows(refused, "SK41", "SK41.pdf"));
    ASSERT_EQ(Said.Log.size(), 1u);
    EXPECT_NE(Said.Log[0].find("q1"), std::string::npos) << Said.Log[0];

    SetReg("sys.par", "TiskDefault", "PDF soubor");
    tLineList toFile(ThreePages());
    EXPECT_TRUE(PrintReportWindows(toFile, "SK41", "SK41.pdf"));
    EXPECT_EQ(PdfPages(Start / "SK41.pdf"), 3);
    // Still one job: the fake lp stores its files before it exits with 1, so the refused print
    // counts, while the print to a file adds none.
    EXPECT_EQ(Jobs(), 1);
    ASSERT_EQ(Said.Log.size(), 2u);
    EXPECT_EQ(Said.Log[1], "message: " + "Tisk je v souboru "_cp + (Start / "SK41.pdf").string()) << "the folder named";

    fs::remove(Spool / "bin" / "lp");
    SetReg("sys.par", "TiskDefault", "q1");
    tLineList noSpooler(ThreePages());
    EXPECT_FALSE(PrintReportWindows(noSpooler, "SK41", "SK41.pdf"));
    EXPECT_NE(Said.Log.back().find("lp"), std::string::npos) << Said.Log.back();
}

TEST_F(PagePrintingTest, EmptyReportPrintsNothing) {
    tLineList lines({});
    // Unlike a refused job, an empty report gives false without a message.
    EXPECT_FALSE(PrintReportWindows(lines, "SK41", "SK41.pdf"));
    EXPECT_EQ(Jobs(), 0);
    tLineList blank({"", "   ", "\x0c", ""});
    PrintReportWindows(blank, "SK41", "SK41.pdf");
    EXPECT_EQ(Jobs(), 0) << "lines without text put nothing on a page";
    EXPECT_TRUE(Said.Log.empty());
}


namespace {

// A report whose lines are all width characters: a rule, a row of digits and a heading.
std::vector<std::string> ReportOfWidth(std::size_t width) {
    // Fills up with the digits 0 to 9 over and over and cuts what is too long: at width 80 an
    // empty start gives 0123456789 eight times. A character lost or moved by the print then shows
    // in the comparison.
    auto filled = [width](std::string text) {
        for (char c = '0'; text.size() < width; c = c == '9' ? '0' : static_cast<char>(c + 1)) text += c;
        return text.substr(0, width);
    };
    // The heading is converted before it is measured: in the code page a letter is one byte, so
    // size() counts characters, which UTF-8 would not give.
    return {std::string(width, '='), filled(""), filled("Čís.pol. Název skladové položky "_cp)};
}

// Makes lines comparable whatever spacing pdftotext chose: form feeds, leading and trailing blanks
// go, and a run of blanks becomes one, so "  a   b " gives "a b".
std::string Collapsed(const std::string& line) {
    std::string out;
    for (char c : line)
        if (c != '\f' && (c != ' ' || (!out.empty() && out.back() != ' '))) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

TEST_F(PagePrintingTest, ReportLinesAreNeverBroken) {
    struct Case {
        bool fontFiles;
        std::size_t width;
        const char* density;
        const char* font;  // the font the print starts in; nullptr: condensed, made smaller
    };
    // A line too wide for the chosen density moves on to the next narrower font. Without font
    // files 85 exceeds the 80 of norm and takes 12zn, 111 exceeds its 100 and takes cond, and 160
    // exceeds even 130, so cond shrinks. The font files are narrower: there 85 still fits norm and
    // 160 fits cond.
    const std::vector<Case> cases = {
        {false, 80, "1", "norm"},  {false, 85, "1", "12zn"}, {false, 111, "", "cond"},
        {false, 111, "3", "cond"}, {false, 160, "1", nullptr}, {true, 85, "1", "norm"},
        {true, 111, "1", "12zn"},  {true, 111, "3", "cond"},  {true, 160, "2", "cond"},
    };
    // Kept in memory because the loop deletes the files and puts them back only for the cases that
    // want them.
    const std::string norm = ReadBytes(Start / "norm.fnt"), elite = ReadBytes(Start / "12zn.fnt"),
                      cond = ReadBytes(Start / "cond.fnt");
    SetReg("sys.par", "TiskDefault", "PDF soubor");
    for (const Case& c : cases) {
        std::string label = std::to_string(c.width) + (c.fontFiles ? " with" : " without") + " font files";
        for (const char* name : {"norm.fnt", "12zn.fnt", "cond.fnt"}) fs::remove(Start / name);
        if (c.fontFiles) {
            WriteBytes(Start / "norm.fnt", norm);
            WriteBytes(Start / "12zn.fnt", elite);
            WriteBytes(Start / "cond.fnt", cond);
        }
        SetReg("REGISTRY.DTA", "Hustota", c.density);
        std::vector<std::string> report = ReportOfWidth(c.width);

        std::vector<tPrintPage> pages = Pages(report);
        ASSERT_EQ(pages.size(), 1u) << label;
        // One run for each line is the proof that nothing was broken; a continued line would add a
        // run.
        ASSERT_EQ(pages[0].Texts.size(), report.size()) << label << ": a line went on in a second run";
        tPrintFont font = pages[0].Texts[0].Font;
        if (c.font) {
            EXPECT_EQ(font, CreatePrinterFont(c.font)) << label;
        } else {
            EXPECT_LT(font.Width, CreatePrinterFont("cond").Width) << label;
            EXPECT_LT(font.Height, CreatePrinterFont("cond").Height) << label;
        }
        // The full width in the font really used must fit the page, whichever font was picked.
        EXPECT_LE(static_cast<int>(c.width) * CharAdvance(font), kPrintPageWidth) << label;

        tLineList lines(report);
        ASSERT_TRUE(PrintReportWindows(lines, "SK19", "SK19.pdf")) << label;
        std::vector<std::string> printed;
        for (const std::string& line : SplitLines(PdfText(Start / "SK19.pdf")))
            if (!Collapsed(line).empty()) printed.push_back(Collapsed(line));
        std::vector<std::string> expected;
        // pdftotext answers in UTF-8, so the code page lines are converted before they are
        // compared.
        for (const std::string& line : report) expected.push_back(Collapsed(Cp1250ToUtf8(line)));
        EXPECT_EQ(printed, expected) << label;
    }
    // Without font files the three densities hold 80, 100 and 130 characters a line.
    for (const char* name : {"norm.fnt", "12zn.fnt", "cond.fnt"}) fs::remove(Start / name);
    EXPECT_LE(80 * CharAdvance(CreatePrinterFont("norm")), kPrintPageWidth);
    // One character more must not fit, which pins the limit of norm at exactly 80.
    EXPECT_GT(81 * CharAdvance(CreatePrinterFont("norm")), kPrintPageWidth);
    EXPECT_LE(100 * CharAdvance(CreatePrinterFont("12zn")), kPrintPageWidth);
    EXPECT_LE(130 * CharAdvance(CreatePrinterFont("cond")), kPrintPageWidth);
}
