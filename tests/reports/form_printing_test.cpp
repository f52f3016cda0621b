/*
 * Checks printing at two levels: the texts and pictures laid out on pages in memory, and the jobs,
 * PDF files and window images that come out at the end. Expected positions are mostly written as
 * screen pixels times 6, the scale of a printer with 600 dots to an inch. Where a window is
 * involved, the keys are queued on ui first and are used up by the modal call that follows.
 * Finished PDFs are read back through outside programs, which have to be installed.
 */
#include "reports/form_printing.h"

#include "framework/pick_list.h"
#include "framework/vat_calculator.h"
#include "platform/ui/edit.h"
#include "print_fixture.h"
#include "reports/graphic_pages.h"
#include "reports/print_services.h"
#include "runtime/params.h"
#include "tests/framework/record_form_fixture.h"
#include "tests/platform/ui/jpeg_sample.h"

namespace {

class FormPrintingTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        InstallPrinting();
    }
    void TearDown() override {
        // The hooks are taken out before the base fixture is torn down, so that they do not reach
        // into the next test.
        SetCommonDialogs(nullptr);
        SetReportPrinting(nullptr);
        PrintTest::TearDown();
    }

    // Lays the report out into a recorder instead of a print job, so that a test can compare
    // single texts, fonts and positions.
    std::vector<tPrintPage> GraphicPages(std::vector<std::string> report) {
        tLineList lines(std::move(report));
        tPageRecorder recorder;
        PrintReportGraphicPages(lines, recorder);
        return recorder.Pages;
    }
};

// A 1-bit picture of width x height pixels, all black.
std::string OneBitBmp(int width, int height) {
    // Rows of a BMP are padded to whole 4 bytes: 40 pixels need 5 bytes and take 8.
    int stride = (width + 31) / 32 * 4;
    // The 62 bytes are the file header of 14, the picture header of 40 and two colours of 4 each.
    // The zero fill already makes each pixel colour 0 and colour 0 black.
    std::string b(62 + static_cast<std::size_t>(stride) * height, '\0');
    // Numbers in a BMP stand with the lowest byte first.
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 62);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 1;
    b[58] = b[59] = b[60] = '\xff';  // colour 1 white; the pixels are 0, black
    return b;
}

// The box, in pixels at 100 dpi, around the dark pixels of the PDF's first page.
struct tInkBox {
    // A box left at -1 means that no dark pixel was found.
    int Left = -1, Top = -1, Right = -1, Bottom = -1;
};
tInkBox InkOfFirstPage(const fs::path& pdf, const fs::path& work) {
    RunProgramOutput({"pdftoppm", "-r", "100", "-gray", "-singlefile", pdf.string(), (work / "ink").string()});
    std::string pgm = ReadBytes(work / "ink.pgm");
    int width = 0, height = 0, maxValue = 0, headerEnd = 0;
    // The pixels begin one byte after the header, hence the + 1 below. If the header cannot be
    // read, width and height stay 0 and the box stays empty.
    std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &maxValue, &headerEnd);
    tInkBox box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Greys above 200 count as paper, which keeps faint edges out of the box. The cast is
            // needed because a plain char may be negative.
            if (static_cast<unsigned char>(pgm[static_cast<std::size_t>(headerEnd + 1 + y * width + x)]) > 200) continue;
            if (box.Left < 0 || x < box.Left) box.Left = x;
            // Rows are read from the top, so the first dark pixel settles Top and the last dark
            // row is left in Bottom.
            if (box.Top < 0) box.Top = y;
            box.Right = std::max(box.Right, x);
            box.Bottom = y;
        }
    return box;
}

}  // namespace

TEST_F(FormPrintingTest, GraphicPagesHoldSeventyLinesAndEndAtAFormFeed) {
    std::vector<std::string> report;
    for (int i = 1; i <= 150; ++i) report.push_back("radek " + std::to_string(i) + "   ");
    std::vector<tPrintPage> pages = GraphicPages(report);
    ASSERT_EQ(pages.size(), 3u);
    // The 150 lines split into 70, 70 and 10.
    EXPECT_EQ(pages[0].Texts.size(), 70u);
    EXPECT_EQ(pages[1].Texts.size(), 70u);
    EXPECT_EQ(pages[2].Texts.size(), 10u);
    // The blanks at the end of the line are dropped.
    EXPECT_EQ(pages[0].Texts[0].Text, "radek 1");
    // Labels sit 12 pixels apart at the printer's scale, 20 pixels from the left.
    EXPECT_EQ(pages[0].Texts[0].X, 20 * 6 + 1);
    EXPECT_EQ(pages[0].Texts[1].Y - pages[0].Texts[0].Y, 12 * 6);

    // The line with the form feed ends the page and its own text is lost. The byte 0x0f turns
    // condensed print on and 0x12 turns it off again.
    pages = GraphicPages({"first", "\x0cnot printed", "\x0f" "second", "\x12" "third"});
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].Texts.size(), 1u);
    ASSERT_EQ(pages[1].Texts.size(), 2u);
    EXPECT_EQ(pages[1].Texts[0].Text, "second");
    EXPECT_EQ(pages[1].Texts[0].Font.Height, 7 * 600 / 72) << "condensed lines in 7 points";
    EXPECT_EQ(pages[1].Texts[1].Font.Height, 10 * 600 / 72);
    // The step between lines stays 12 pixels, whichever font the line has.
    EXPECT_EQ(pages[1].Texts[1].Y - pages[1].Texts[0].Y, 12 * 6);
}

TEST_F(FormPrintingTest, StampMarkPlacesThePictureAndDropsTheTextAfterIt) {
    std::string mark = "..... razítko ....."_cp;
    std::string line = std::string(29, 'x') + mark + " podpis";
    std::vector<tPrintPage> pages = GraphicPages({line});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].Pictures.empty());
    EXPECT_EQ(pages[0].Texts[0].Text, line) << "without podpis.bmp the mark is printed";

    // From here on the same line gives a picture in place of the mark, since the file now exists.
    WriteBytes(Start / "podpis.bmp", OneBitBmp(40, 20));
    pages = GraphicPages({"head", line, "after"});
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].Pictures.size(), 1u);
    const tPagePicture& stamp = pages[0].Pictures[0];
    EXPECT_EQ(stamp.X, 240 * 6 + 1);
    EXPECT_EQ(stamp.Y, (12 + 12) * 6 + 1);
    // One pixel of the picture becomes 6 dots, so 40 pixels are 240 dots wide.
    EXPECT_EQ(stamp.Width, 40 * 6);
    EXPECT_EQ(stamp.Picture.PixelColor(3, 3), clBlack);
    ASSERT_EQ(pages[0].Texts.size(), 3u);
    EXPECT_EQ(pages[0].Texts[1].Text, std::string(29, 'x'));
    // The stamp starts at 24 pixels and is 20 high; two steps of 12 more give 68 pixels, which is
    // 409 dots with the offset of 1.
    EXPECT_EQ(pages[0].Texts[2].Y, (12 + 12 + 20 + 12 + 12) * 6 + 1) << "the lines go on below the stamp";

    pages = GraphicPages({"\x0cnew page", "plain"});
    // A form feed before any printed line leaves no blank page behind.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].Pictures.empty()) << "a finished page hides the stamp";
}

TEST_F(FormPrintingTest, TagsAskForLetterSpacedText) {
    // Sets the global scale and the two letter steps that the drawing below relies on, so it must
    // come first.
    InitPrinterScale();
    EXPECT_EQ(gPrinterScaleX, 6.0);
    EXPECT_EQ(gPrintStepWide, 300);
    EXPECT_EQ(gPrintStepNarrow, 120);
    struct Case {
        int tag, step;
    };
    tForm form("fTagy");
    tLabel& label = form.Create<tLabel>("Label1");
    label.SetBounds(10, 20, 100, 13);
    label.Caption = "til";  // font size 8 (the pitch 00)
    for (const Case& c : std::vector<Case>{{3000010, 180}, {20, 300}, {30, 120}, {10, 48}, {0, 0}, {3000040, 0}}) {
        label.Tag = c.tag;
        tPrintPage page;
        DrawFormControls(form, page, 0, 0, 1.0, 1.0);
        // Without a step the caption is drawn whole, as one text; with one, each letter is a text
        // of its own.
        if (c.step == 0) {
            ASSERT_EQ(page.Texts.size(), 1u) << c.tag;
            EXPECT_EQ(page.Texts[0].Text, "til");
            continue;
        }
        ASSERT_EQ(page.Texts.size(), 3u) << c.tag;
        // The label's left edge of 10 pixels is 60 dots. With a step of 180 the three letters
        // stand at 120, 300 and 480.
        EXPECT_EQ(page.Texts[0].X, 60 + c.step / 3) << c.tag;  // "t" stands a third further right
        EXPECT_EQ(page.Texts[1].X, 60 + c.step + c.step / 3) << c.tag;
        EXPECT_EQ(page.Texts[2].X, 60 + 2 * c.step + c.step / 3) << c.tag;
        EXPECT_EQ(page.Texts[0].Y, 120);
    }
    label.Visible = false;
    tPrintPage page;
    DrawFormControls(form, page, 0, 0, 1.0, 1.0);
    EXPECT_TRUE(page.Texts.empty());
}

TEST_F(FormPrintingTest, VatCalculatorPrintsItsLabelsOnOnePage) {
    SetReg("sys.par", "TiskDefault", "q1");
    // The click prints and Escape then closes the calculator; no printer dialog is expected, as
    // the queue is already set.
    ui.Click("btisk").Key(vkEscape);
    fCalc().ShowModal();
    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(JobArgs(0)[1], "q1");
    EXPECT_EQ(PdfPages(JobData(0)), 1);
    EXPECT_NE(PdfText(JobData(0)).find("Základ daně"), std::string::npos) << PdfText(JobData(0));
}

TEST_F(FormPrintingTest, PickListF10PrintsTheWindowAndCancelSendsNothing) {
    const std::vector<std::string> menu = {"Stav skladu", "Pohyby"};
    // The first Escape cancels the dialog and the second leaves the list.
    ui.Key(vkF10).ExpectTop("fPrintDialog").Key(vkEscape).Key(vkEscape);
    PickFromList(5, 3, NoDialogCallback, "Menu skladu", menu);
    EXPECT_EQ(Jobs(), 0);

    // Down moves from the first queue to q2, which the job must then name.
    ui.Key(vkF10).ExpectTop("fPrintDialog").Key(vkDown).Key(vkEnter).Key(vkEscape);
    PickFromList(5, 3, NoDialogCallback, "Menu skladu", menu);
    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(JobArgs(0)[1], "q2");
    EXPECT_EQ(PdfPages(JobData(0)), 1);
    std::string images = RunProgramOutput({"pdfimages", "-list", JobData(0).string()}).value_or("");
    // The listing has two heading lines and one line for each picture, so three lines mean a
    // single picture.
    EXPECT_EQ(SplitLines(images).size(), 3u) << "one picture of the window\n" << images;
}

TEST_F(FormPrintingTest, PrinterChoiceKeepsTheQueueOrThePdfFile) {
    // Two steps down pass both queues and reach the entry for the PDF file.
    ui.Key(vkDown).Key(vkDown).Key(vkEnter);
    fCalc().bNastavT.Click();
    EXPECT_EQ(GetReg("sys.par", "TiskDefault"), "PDF soubor");
    tForm form("fFormular");
    form.Caption = "Formulář"_cp;
    form.Create<tLabel>("Label1").Caption = "Text formuláře"_cp;
    PrintFormControls(form, 0, 0, 1.0, 1.0);
    // With the PDF file chosen no job is sent; the output is a file named after the form.
    EXPECT_EQ(Jobs(), 0);
    EXPECT_EQ(PdfPages(Start / "fFormular.pdf"), 1);
    EXPECT_NE(PdfText(Start / "fFormular.pdf").find("Text formuláře"), std::string::npos);
}

TEST_F(FormPrintingTest, WindowPictureHoldsTheWholeContent) {
    tForm form("fFoto");
    form.SetBounds(0, 0, 640, 400);
    tLabel& bottom = form.Create<tLabel>("Dole");
    bottom.SetBounds(10, 880, 200, 20);
    bottom.Caption = "Dole";
    SaveWindowImage(form, "foto.jpg", 0);
    tPicture picture = LoadPicture((Start / "foto.jpg").string());
    EXPECT_EQ(picture.Width, 800);
    // The label ends at 880 + 20 = 900, far below the form's own height of 400, and the picture
    // reaches down to it.
    EXPECT_EQ(picture.Height, 900);
    ASSERT_EQ(Said.Log.size(), 1u);

    bottom.Visible = false;
    // Both the hidden label and the last argument differ from the first call, so the size of 640 x
    // 600 belongs to the two together.
    SaveWindowImage(form, "mala.jpg", 1);
    picture = LoadPicture((Start / "mala.jpg").string());
    EXPECT_EQ(picture.Width, 640);
    EXPECT_EQ(picture.Height, 600);
}

TEST_F(FormPrintingTest, PictureKeyTPrintsTheDocumentPictureIntoTheMarginRectangle) {
    WriteBytes(Data / "TEST.DTA", RecordBytes(TestRecord("10001", "Bez obrázku"_cp, 1)) +
                                      RecordBytes(TestRecord("10002", "Firma", 1)));
    fs::create_directories(Data / "doklady" / "ORG");
    // A picture of 40 x 30 pixels is 240 x 180 dots. With the edges at 120 and 60 it is drawn into
    // the rectangle from (120, 60) to (240, 180), so it is squeezed to 120 x 120.
    WriteBytes(Data / "doklady" / "ORG" / "000002-00.jpg", JpegText(40, 30));
    // Left edge 120 dots, top 60; right and bottom are the picture's size at 6 dots a pixel.
    WriteBytes(Start / "OF.PAR", "Horni okraj : 120\r\nLevy okraj : 60\r\n");
    SetReg("sys.par", "TiskDefault", "q1");
    TfTestForm form;
    form.Open("TEST.DTA", -1, false, 1);
    form.PicturesOn = true;
    form.PictureFolder = "ORG";
    // The first T opens no dialog, so Down goes to the form and moves to the second record. There
    // T is cancelled once and confirmed once, which leaves one job.
    ui.Key('T').Key(vkDown)  // no picture on the first record: nothing to print
        .Key('T').ExpectTop("fPrintDialog").Key(vkEscape)
        .Key('T').ExpectTop("fPrintDialog").Key(vkEnter)
        .Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    ASSERT_EQ(Jobs(), 1) << "Cancel prints nothing";
    EXPECT_EQ(JobArgs(0)[1], "q1");
    EXPECT_EQ(PdfPages(JobData(0)), 1);
    // At 100 dpi a dot is 1/6 pixel; the page keeps a 5 mm margin (118 dots).
    tInkBox ink = InkOfFirstPage(JobData(0), Root);
    // With the margin the left edge is 238 dots, about 39 pixels at 100 dpi; the tolerance of 2
    // allows for rounding and soft edges in the rendered page.
    EXPECT_NEAR(ink.Left, (118 + 120) / 6, 2);
    EXPECT_NEAR(ink.Top, (118 + 60) / 6, 2);
    EXPECT_NEAR(ink.Right, (118 + 240) / 6, 2);
    EXPECT_NEAR(ink.Bottom, (118 + 180) / 6, 2);
}

RAVORO_FONTCONFIG_LIVES_ON
