/*
 * Checks the pictures attached to records in a record window: attaching, showing, stepping
 * through, deleting and printing them. Each test opens the form on a record, queues keys on ui and
 * runs them with ShowModal, then looks at the files in doklady/ORG or at the logged print calls.
 * File names join the record's key and a two-digit picture number, as in 000012-00.jpg, and
 * numbering starts at 00.
 */
#include "framework/common_dialogs.h"
#include "framework/list_picture.h"
#include "framework/record_window.h"

#include "data_folder_fixture.h"
#include "platform/ui/headless.h"
#include "platform/ui/picture.h"
#include "record_form_fixture.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "tests/platform/ui/jpeg_sample.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The partner form's set-up: pictures on, folder ORG; the key may be record text.
class TfPictureForm : public TfTestForm {
public:
    // Left empty, the key comes from the base form, which gives 000012 for record 12.
    std::string Key;
    // Pictures are switched on only after Open has put the window on its record, so tests that
    // need the picture shown move to another record and back.
    void OpenWithPictures(int initialRecord) {
        Open("TEST.DTA", -1, false, initialRecord);
        PicturesOn = true;
        PictureFolder = "ORG";
    }
    std::string PictureKey(int n) override { return Key.empty() ? TfTestForm::PictureKey(n) : Key; }
};

// Takes the place of the common dialogs while it lives: it answers the printer dialog with Accept
// and keeps the rectangles it is asked to print into.
class tPrintCalls : public tCommonDialogs {
public:
    tPrintCalls() { SetCommonDialogs(this); }
    ~tPrintCalls() override { SetCommonDialogs(nullptr); }
    bool ChooseFileToOpen(std::string&) override { return false; }
    void PrintFormImage(tForm&) override {}
    void PrintFormControls(tForm&) override {}
    void ChoosePrinter() override {}
    bool ChoosePicturePrinter(double& scaleX, double& scaleY) override {
        ++Dialogs;
        // The fixed scale makes the printed size predictable: a picture of 40 by 30 comes out as
        // 160 by 120.
        scaleX = scaleY = 4.0;
        return Accept;
    }
    void PrintPicture(const tPicture& picture, const tPrintRect& rect) override {
        Printed.push_back(rect);
        PrintedWidth = picture.Width;
    }
    bool Accept = true;
    int Dialogs = 0, PrintedWidth = 0;
    std::vector<tPrintRect> Printed;
};

class DocumentPicturesTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        std::string records;
        // Twelve records let the tests open number 12 and still have a neighbour to move to. Their
        // codes run from 10001 to 10012, so a file name with 000012 shows that the record number
        // was used, not the code.
        for (int i = 1; i <= 12; ++i) records += RecordBytes(TestRecord(std::to_string(10000 + i), "Firma", 1));
        WriteBytes("TEST.DTA", records);
        std::filesystem::create_directories(Data("doklady/ORG"));
        std::filesystem::create_directories(folder / "foto");
        source = JpegText(40, 30);
        std::ofstream(folder / "foto" / "doklad.jpg", std::ios::binary) << source;
        // The picker starts in this folder; drive D maps to the temporary folder, so it finds the
        // one file written above.
        SetReg("par\\sys.par", "SlozkaObr", "D:\\foto\\");
    }
    // The switch and both hooks are global and would carry over into the next test; resetting them
    // here also covers a test that stopped at a failed assertion.
    void TearDown() override {
        gScrambleOutput = false;
        SetPictureScrambler(nullptr);
        SetPictureUnscrambler(nullptr);
        tDataFolderTest::TearDown();
    }
    std::string Picture(const std::string& name) const { return ReadBytes("doklady/ORG/" + name); }
    void PutPicture(const std::string& name, const std::string& bytes) const { WriteBytes("doklady/ORG/" + name, bytes); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Data("doklady/ORG/" + name)); }
    // F, then OK in the picture picker, which offers the one picture of D:\foto\.
    void Attach(TfPictureForm& form) {
        // The keys are queued first because ShowModal returns only when the final Esc closes the
        // window. CloseList afterwards lets the same form be opened again.
        ui.Key('F').ExpectTop("fFotoDialog").Click("Button2").Key(vkEscape);
        form.ShowModal();
        form.CloseList();
    }

    tHeadless ui;
    std::string source;
};

TEST_F(DocumentPicturesTest, AttachCopiesThePickedFileAsTheLowestFreeNumber) {
    TfPictureForm form;
    form.OpenWithPictures(12);
    Attach(form);
    EXPECT_EQ(Picture("000012-00.jpg"), source);
    EXPECT_EQ(GetReg("par\\sys.par", "SlozkaObr"), "D:\\foto\\");

    // A gap left outside the program is filled; the picture after it stays as it was.
    PutPicture("000012-02.jpg", "dva");
    // With 00 and 02 taken, the next free number is 01.
    form.OpenWithPictures(12);
    Attach(form);
    EXPECT_EQ(Picture("000012-01.jpg"), source);
    EXPECT_EQ(Picture("000012-02.jpg"), "dva");
}

TEST_F(DocumentPicturesTest, UnderTheScrambleSwitchTheCopyIsScrambledAndStillShows) {
    gScrambleOutput = true;
    // The same function is set for both directions, so the test relies on Flip undoing itself.
    SetPictureScrambler(Flip);
    SetPictureUnscrambler(Flip);
    TfPictureForm form;
    form.OpenWithPictures(12);
    bool shown = false;
    // The state is taken while the window is still open and checked after it has closed.
    ui.Key('F').Click("Button2").Do([&] { shown = form.Panel.Visible && form.Image.Picture.Width == 40; }).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    EXPECT_EQ(Picture("000012-00.jpg"), Flip(source));
    EXPECT_TRUE(shown);

    // A plain picture stored before the switch was set shows as well.
    PutPicture("000012-00.jpg", JpegText(50, 20));
    form.OpenWithPictures(12);
    // Going up and back down makes the window load record 12's picture anew, now the plain one 50
    // wide.
    ui.Key(vkUp).Key(vkDown).Do([&] { EXPECT_EQ(form.Image.Picture.Width, 50); }).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
}

TEST_F(DocumentPicturesTest, DoubleClickShowsTheNextPictureAndDeleteClosesTheGap) {
    PutPicture("000012-00.jpg", JpegText(40, 30));
    PutPicture("000012-01.jpg", JpegText(50, 30));
    PutPicture("000012-02.jpg", JpegText(60, 30));
    // Kept to recognise the third picture after it has been renamed.
    std::string third = Picture("000012-02.jpg");
    TfPictureForm form;
    form.OpenWithPictures(12);
    std::vector<int> widths;
    auto width = [&] { widths.push_back(form.Image.Picture.Width); };
    form.Panel.SetBounds(80, 20, 160, 120);  // inside the window, where a click reaches it
    ui.Key(vkUp).Key(vkDown).Do(width).DblClick("Image").Do(width).DblClick("Image").Do(width).DblClick("Image").Do(width);
    // This fifth double click in the script moves on from 00 to 01, so Delete removes 01, and 02
    // is renamed to 01 to close the gap.
    ui.DblClick("Image").Key(vkDelete).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    EXPECT_EQ(widths, (std::vector<int>{40, 50, 60, 40})) << "past the last picture comes 00 again";
    EXPECT_EQ(form.Panel.Width, 56) << "the panel takes the picture's size";
    EXPECT_TRUE(Exists("000012-00.jpg"));
    EXPECT_EQ(Picture("000012-01.jpg"), third);
    EXPECT_FALSE(Exists("000012-02.jpg"));
}

TEST_F(DocumentPicturesTest, PrintOnlyAfterTheDialogWasAcceptedIntoTheMarginRectangle) {
    tPrintCalls printer;
    // The path leads out of DATA into the current folder.
    WriteBytes("../OF.PAR", "Horni okraj : 120\r\nLevy okraj : 80\r\n");
    TfPictureForm form;
    form.OpenWithPictures(11);  // no picture: the panel is hidden
    // T is pressed three times: on record 11 without a picture no dialog comes, on record 12 the
    // first dialog is refused and the second accepted. That makes two dialogs and one print.
    ui.Key('T').Key(vkDown).Do([&] { printer.Accept = false; }).Key('T');
    ui.Do([&] { printer.Accept = true; }).Key('T').Key(vkEscape);
    // Still in time, as the queued keys run only in ShowModal below.
    PutPicture("000012-00.jpg", source);
    form.ShowModal();
    form.CloseList();
    EXPECT_EQ(printer.Dialogs, 2);
    // The margins 120 and 80 are taken as they are, while the picture's 40 by 30 is multiplied by
    // the dialog's scale of 4.
    EXPECT_EQ(printer.Printed, (std::vector<tPrintRect>{{120, 80, 160, 120}}));
    EXPECT_EQ(printer.PrintedWidth, 40);
}

TEST_F(DocumentPicturesTest, AKeyFromRecordTextStaysInsideThePictureFolder) {
    PutPicture("000012-00.jpg", source);
    TfPictureForm form;
    // The slashes and the star each become an underscore and the dots stay, so the name can't lead
    // into another folder or act as a wildcard when deleting.
    form.Key = "1/../x*";
    form.OpenWithPictures(12);
    Attach(form);
    EXPECT_EQ(Picture("1_.._x_-00.jpg"), source);
    form.OpenWithPictures(12);
    ui.Key(vkDelete).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    EXPECT_FALSE(Exists("1_.._x_-00.jpg"));
    EXPECT_TRUE(Exists("000012-00.jpg")) << "the delete mask reaches no other record's picture";
}

}  // namespace
