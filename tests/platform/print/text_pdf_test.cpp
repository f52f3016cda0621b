/*
 * Checks the two ways a print job makes a PDF: written directly when the job is declared to hold
 * text only and its fonts can be embedded, and drawn by cairo otherwise. Print() makes a file
 * either way, and its Producer entry tells which way was taken. The files are judged from outside:
 * Poppler's tools give text, fonts and pixels, and ExpectSoundStructure() follows the file's own
 * cross-reference table.
 */
#include "platform/print/print_job.h"
#include "tests/stream_bytes.h"

#include "platform/codepage.h"
#include "platform/process.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

tPrintFont Mono(int height, int width, bool bold = false) {
    tPrintFont font;
    font.Height = height;
    font.Width = width;
    font.Bold = bold;
    return font;
}

// The condensed font advances 28 dots a character; at 600 dots to the inch that is 28 × 72 / 600 =
// 3.36 points.
const tPrintFont kNorm = Mono(80, 0), kCond = Mono(50, 28);

std::string ReadFile(const fs::path& file) {
    return ::ReadBytes(file);
}

// Three pages: Czech letters, the characters a PDF string must escape, a control character,
// columns in the condensed font, an underlined run in colour, and a page without text.
std::vector<tPrintPage> ThreePages() {
    tPrintPage first, second, third;
    first.Texts.push_back({0, 0, kNorm, "Žluťoučký kůň úpěl ďábelské ódy"_cp});
    first.Texts.push_back({0, 80, kNorm, "(závorky) a \\ lomítko\x01konec"_cp});
    // A line of 132 columns, blank but for marks in the first, the eleventh and the last one;
    // ColumnsStayOnTheAdvance measures where they land.
    std::string columns(132, ' ');
    columns[0] = 'A';
    columns[10] = 'B';
    columns[131] = 'C';
    first.Texts.push_back({0, 160, kCond, columns});
    tPrintFont underlined = kNorm;
    underlined.Underline = true;
    underlined.Color = clRed;
    first.Texts.push_back({480, 240, underlined, "Součet"_cp});
    second.Texts.push_back({0, 0, kNorm, "Strana 2"});
    // A run of blanks only, which leaves no ink but must not upset the page.
    second.Texts.push_back({0, 80, kCond, "    "});
    return {first, second, third};
}

class TextPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ravoro_textpdf_XXXXXX";
        Root = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(Root); }

    // The pages as a PDF file; textOnly tells the job they hold text only.
    fs::path Print(const std::string& name, const std::vector<tPrintPage>& pages, bool textOnly,
                   std::vector<tPrintFont> fonts = {kNorm, kCond}) {
        fs::path file = Root / name;
        tPrintJob job({"", file.string(), name});
        // Declared before the first page is handed over. The default list holds the two fonts of
        // ThreePages() but not the underlined red variant, which does not keep the document from
        // being written directly.
        if (textOnly) job.DeclareTextPages(std::move(fonts));
        for (const tPrintPage& page : pages) job.PrintPage(page);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the path.
        EXPECT_TRUE(job.Finish().Done());
        return file;
    }

    // A tool that gives no result yields an empty string, so a search for expected text fails with
    // a message instead of an exception.
    static std::string Poppler(std::vector<std::string> argv) { return RunProgramOutput(argv).value_or(""); }
    static std::string Producer(const fs::path& pdf) {
        std::string info = Poppler({"pdfinfo", pdf.string()});
        std::size_t at = info.find("Producer:");
        if (at == std::string::npos) return "";
        // Skips the 9 characters of "Producer:" and the padding pdfinfo puts after it, then takes
        // the rest of the line.
        at = info.find_first_not_of(' ', at + 9);
        return info.substr(at, info.find('\n', at) - at);
    }
    // The page as grey pixels at 100 dpi.
    std::string Pixels(const fs::path& pdf, int page) {
        std::string prefix = (Root / (pdf.stem().string() + "-pixels")).string();
        // With -singlefile pdftoppm adds no page number to the name, so the picture is found at
        // the prefix plus ".pgm".
        Poppler({"pdftoppm", "-gray", "-r", "100", "-f", std::to_string(page), "-l", std::to_string(page),
                 "-singlefile", pdf.string(), prefix});
        return ReadFile(prefix + ".pgm");
    }

    fs::path Root;
};

// Every object the cross-reference table lists starts at its offset, every stream is as long as
// its dictionary says, and the trailer points at the table.
void ExpectSoundStructure(const std::string& pdf) {
    ASSERT_EQ(pdf.compare(0, 8, "%PDF-1.4"), 0);
    std::size_t start = pdf.rfind("startxref\n");
    ASSERT_NE(start, std::string::npos);
    // The number after "startxref" and its line end, 10 characters in all, is the byte offset of
    // the table.
    std::size_t table = std::stoul(pdf.substr(start + 10));
    ASSERT_EQ(pdf.compare(table, 7, "xref\n0 "), 0);
    std::size_t size = std::stoul(pdf.substr(table + 7));
    // The entries begin on the line after "0 " and the count. Each is exactly 20 bytes long, so
    // entry n lies at entries + 20 * n; entry 0 is the fixed head of the list of free objects.
    std::size_t entries = pdf.find('\n', table + 7) + 1;
    ASSERT_EQ(pdf.compare(entries, 20, "0000000000 65535 f \n"), 0);
    for (std::size_t object = 1; object < size; ++object) {
        std::string entry = pdf.substr(entries + 20 * object, 20);
        ASSERT_EQ(entry.substr(10), " 00000 n \n") << object;
        // The first 10 digits of an entry are the offset, where the object has to begin with its
        // own number.
        std::size_t offset = std::stoul(entry.substr(0, 10));
        std::string head = std::to_string(object) + " 0 obj\n";
        ASSERT_EQ(pdf.compare(offset, head.size(), head), 0) << "object " << object << " at " << offset;
        std::size_t end = pdf.find("endobj", offset);
        std::size_t stream = pdf.find(">>\nstream\n", offset);
        // A stream found beyond this object's end belongs to a later object, so this one has none
        // to measure.
        if (stream == std::string::npos || stream > end) continue;
        // Searched backwards from the stream; a hit before the object's start would be the length
        // of some earlier object, which the next line rules out.
        std::size_t length = pdf.rfind("/Length ", stream);
        ASSERT_GT(length, offset);
        std::size_t data = stream + 10;
        // Exactly as many bytes as /Length says after the data begins, the closing keyword must
        // follow; a length wrong by one already misses it.
        EXPECT_EQ(pdf.compare(data + std::stoul(pdf.substr(length + 8)), 11, "\nendstream\n"), 0) << object;
    }
    // The trailer has to follow the last entry directly and repeat the table's count.
    std::string trailer = "trailer\n<< /Size " + std::to_string(size) + " ";
    EXPECT_EQ(pdf.compare(entries + 20 * size, trailer.size(), trailer), 0);
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

}  // namespace

TEST_F(TextPdfTest, TextPagesAreWrittenDirectlyAsASoundPdfWithTheirCzechText) {
    fs::path pdf = Print("report.pdf", ThreePages(), true);
    EXPECT_EQ(Producer(pdf), "RAVORO") << "the document is written without cairo";
    ExpectSoundStructure(ReadFile(pdf));
    std::string info = Poppler({"pdfinfo", pdf.string()});
    // The blanks are part of pdfinfo's layout. The page without text counts as well.
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    std::string page1 = Poppler({"pdftotext", "-f", "1", "-l", "1", pdf.string(), "-"});
    // The control character in the second line of the page is expected to come out as a space.
    for (const char* text : {"Žluťoučký kůň úpěl ďábelské ódy", "(závorky) a \\ lomítko konec", "Součet"})
        EXPECT_NE(page1.find(text), std::string::npos) << text << " in\n" << page1;
    std::string page2 = Poppler({"pdftotext", "-f", "2", "-l", "2", pdf.string(), "-"});
    EXPECT_NE(page2.find("Strana 2"), std::string::npos) << page2;
    std::string fonts = Poppler({"pdffonts", pdf.string()});
    EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find(" yes "), std::string::npos) << "embedded:\n" << fonts;
}

// Each character advances exactly the font's width, as the report's columns need.
TEST_F(TextPdfTest, ColumnsStayOnTheAdvance) {
    fs::path pdf = Print("columns.pdf", ThreePages(), true);
    std::string boxes = Poppler({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
    // Where the word starts and ends, in points.
    auto word = [&](const std::string& text) {
        // The box stands in the attributes of the opening tag before the text, so the text is
        // found first and its "<word " searched for backwards.
        std::size_t end = boxes.find(">" + text + "</word>");
        EXPECT_NE(end, std::string::npos) << text << " in\n" << boxes;
        // Without this a missing word would make stod throw; a position of -1 just fails the
        // comparison.
        if (end == std::string::npos) return std::pair{-1.0, -1.0};
        std::size_t start = boxes.rfind("<word ", end);
        auto value = [&](const char* name) {
            return std::stod(boxes.substr(boxes.find(name, start) + std::string(name).size()));
        };
        return std::pair{value("xMin=\""), value("xMax=\"")};
    };
    // Dot 0 lies 14.16 points from the left edge. "B" in column 10 starts at 10 × 28 = 280 dots,
    // which is 33.6 points, so at 47.76.
    auto points = [](double dots) { return 14.16 + dots * 72 / 600; };
    EXPECT_NEAR(word("A").first, points(0), 0.01);
    EXPECT_NEAR(word("B").first, points(10 * 28), 0.01);
    EXPECT_NEAR(word("C").first, points(131 * 28), 0.01);
    // The right edge of the last column is checked too, so the width given to a character matches
    // the advance, not only its start.
    EXPECT_NEAR(word("C").second, points(132 * 28), 0.01);
    EXPECT_NEAR(word("Součet").first, points(480), 0.01);
}

// The same pages look the same whichever way the PDF was made.
TEST_F(TextPdfTest, LooksAsCairoDrawsIt) {
    std::vector<tPrintPage> pages = ThreePages();
    fs::path ours = Print("ours.pdf", pages, true), cairo = Print("cairo.pdf", pages, false);
    ASSERT_NE(Producer(cairo).find("cairo"), std::string::npos);
    // The third page has no text, so it would not reach the amount of ink asked for below.
    for (int page : {1, 2}) {
        std::string a = Pixels(ours, page), b = Pixels(cairo, page);
        ASSERT_EQ(a.size(), b.size()) << page;
        ASSERT_GT(a.size(), 1000u);
        int differing = 0, inked = 0;
        // The first 20 bytes are passed over, as the picture file begins with a short header that
        // is no pixels.
        for (std::size_t i = 20; i < a.size(); ++i) {
            if (static_cast<unsigned char>(b[i]) < 128) ++inked;
            // Small differences in grey come from smoothing the edges of letters, so only one of
            // more than 64 of the 255 levels counts.
            if (std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])) > 64) ++differing;
        }
        EXPECT_GT(inked, 100) << page;
        // At most one differing pixel for 50 inked ones: with 5000 inked pixels 100 may differ,
        // 101 may not.
        EXPECT_LT(differing, inked / 50 + 1) << "page " << page << ": " << differing << " of " << inked;
    }
}

TEST_F(TextPdfTest, PageWithoutTextAndBlankRunsStillMakeASoundDocument) {
    tPrintPage blank;
    // Blanks and control characters only, so fonts are declared but no visible character is ever
    // asked of them.
    blank.Texts.push_back({0, 0, kNorm, "   \x01\x02"});
    fs::path pdf = Print("blank.pdf", {blank, tPrintPage{}}, true);
    EXPECT_EQ(Producer(pdf), "RAVORO");
    ExpectSoundStructure(ReadFile(pdf));
    std::string info = Poppler({"pdfinfo", pdf.string()});
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    std::string text = Poppler({"pdftotext", pdf.string(), "-"});
    // pdftotext ends each page with a form feed, so that and line ends are allowed; anything else
    // would be text.
    EXPECT_EQ(text.find_first_not_of(" \n\f"), std::string::npos) << text;
}

// A monospace family without a bold face: fontconfig lets the renderer make up the bold, which an
// embedded font cannot carry, so cairo makes the document. Run in a child process, as
// fontconfig's configuration is the process's.
TEST_F(TextPdfTest, FaceThatCannotBeEmbeddedFallsBackToCairo) {
    const fs::path regular = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!fs::exists(regular)) GTEST_SKIP() << "no " << regular;
    fs::create_directories(Root / "fonts");
    // The folder named in the configuration below holds this one regular face, so a request for
    // bold finds no real bold face there.
    fs::copy_file(regular, Root / "fonts" / "mono.ttf");
    std::ofstream(Root / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << (Root / "fonts").string() << "</dir>\n"
        << "<cachedir>" << (Root / "cache").string() << "</cachedir>\n"
        << "<match target=\"font\"><test name=\"weight\" compare=\"less_eq\"><const>medium</const></test>"
           "<test target=\"pattern\" name=\"weight\" compare=\"more_eq\"><const>bold</const></test>"
           "<edit name=\"embolden\" mode=\"assign\"><bool>true</bool></edit></match>\n</fontconfig>\n";
    tPrintPage page;
    page.Texts.push_back({0, 0, Mono(80, 0, true), "Tučně"_cp});
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("FONTCONFIG_FILE", (Root / "fonts.conf").c_str(), 1);
        // Fontconfig may have been set up before the fork; only this call makes it read the file
        // named in the variable just set.
        FcInitReinitialize();
        tPrintJob bold({"", (Root / "bold.pdf").string(), "bold"});
        bold.DeclareTextPages({Mono(80, 0, true)});
        bold.PrintPage(page);
        tPrintJob plain({"", (Root / "plain.pdf").string(), "plain"});
        plain.DeclareTextPages({kNorm});
        // The same page is printed again in the regular font, so the second job differs from the
        // first in the weight alone.
        page.Texts[0].Font = kNorm;
        plain.PrintPage(page);
        // The exit status is the child's only report to the parent. _exit also skips TearDown,
        // which would delete the folder with both files before the parent has read them.
        _exit(bold.Finish().Done() && plain.Finish().Done() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The exit status means something only if the child ended by itself, so that is asked first; a
    // crash fails here as well.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(Producer(Root / "bold.pdf").find("cairo"), std::string::npos);
    EXPECT_NE(Poppler({"pdftotext", (Root / "bold.pdf").string(), "-"}).find("Tučně"), std::string::npos);
    // Shows that the special configuration alone does not lead to cairo; it takes the made-up
    // bold.
    EXPECT_EQ(Producer(Root / "plain.pdf"), "RAVORO") << "the regular face is there as it stands";
}
