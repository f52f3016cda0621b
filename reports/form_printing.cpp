/*
 * Puts forms on paper in two ways. The first walks the control tree and places texts and pictures
 * on a page in printer dots; the second paints the form on a private screen, turns that into a
 * picture and prints it stretched or saves it as a JPEG. Both ways of printing use the global
 * scale, which InitPrinterScale must set before a position or size is converted. Finished pages go
 * through a print target and a job, which FinishPrintJob ends.
 */
#include "reports/form_printing.h"

#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "platform/print/screen_picture.h"
#include "platform/ui/application.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "reports/print_settings.h"
#include "reports/text_scrambler.h"
#include "runtime/host_file.h"
#include "runtime/settings.h"

#include <algorithm>
#include <cmath>

// Starting values only; at 600 dpi InitPrinterScale replaces them with 6.0, 6.0, 300 and 120.
double gPrinterScaleX = 4.0, gPrinterScaleY = 4.0;
int gPrintStepWide = 200, gPrintStepNarrow = 80;

namespace {

constexpr int kFormDpi = 100;
// Memo lines stand this far apart whatever the size of the memo's font.
constexpr int kMemoLinePixels = 20;

tPrintFont FontOfControl(const tFont& font) {
    tPrintFont printed;
    printed.Face = font.Name;
    // Points to dots: size 10 at 600 dpi gives 10 * 600 / 72 = 83. A size of zero or less counts
    // as one point.
    printed.Height = std::max(1, font.Size) * kPrintDpi / 72;
    printed.Bold = (font.Style & fsBold) != 0;
    printed.Italic = (font.Style & fsItalic) != 0;
    printed.Underline = (font.Style & fsUnderline) != 0;
    printed.Color = font.Color;
    printed.Monospace = IsMonospaceFace(font.Name);
    return printed;
}

// The control's Tag decides between one whole text and single spaced characters. In mode 1 a pitch
// of 10 at scale 6.0 and factor 1.0 gives a step of 60 dots; modes 2 and 3 take the fixed steps.
// Another mode, or a step that comes out as 0, prints the text in one piece.
void DrawText(tPrintPage& page, const tControl& control, const std::string& text, int x, int y, double factorX) {
    tPrintFont font = FontOfControl(control.Font);
    tPrintTag tag = DecodePrintTag(control.Tag);
    int pitch = tag.Pitch == 0 ? control.Font.Size : tag.Pitch;
    int step = 0;
    if (tag.Mode == 1) step = static_cast<int>(pitch * gPrinterScaleX * factorX);
    else if (tag.Mode == 2) step = static_cast<int>(gPrintStepWide * factorX);
    else if (tag.Mode == 3) step = static_cast<int>(gPrintStepNarrow * factorX);
    if (step > 0) PrintTextSpaced(page, font, x, y, step, text);
    else page.Texts.push_back({x, y, font, text});
}

// Converts form pixels to page dots. The offset is added after scaling, so it is not multiplied:
// left 20 at scale 6.0, factor 1.0 and offset 1 gives 121.
struct tPlacing {
    int OffsetX, OffsetY;
    double FactorX, FactorY;
    int X(int left) const { return static_cast<int>(left * gPrinterScaleX * FactorX) + OffsetX; }
    int Y(int top) const { return static_cast<int>(top * gPrinterScaleY * FactorY) + OffsetY; }
};

// Recurses through the tree with left and top as the parent's position in form pixels; summing
// before the conversion keeps rounding errors from adding up with depth. An invisible control
// hides its whole subtree.
void DrawControls(const tControl& parent, tPrintPage& page, const tPlacing& at, int left, int top) {
    for (tControl* control : parent.Controls()) {
        if (!control->Visible) continue;
        int l = left + control->Left, t = top + control->Top;
        int x = at.X(l), y = at.Y(t);
        if (auto* image = dynamic_cast<tImage*>(control)) {
            const tPicture& picture = image->Picture;
            // The size is the distance between two converted edges, so the right edge is rounded
            // just as a neighbour starting there would be. The picture's own size counts, not the
            // control's.
            StretchDrawDib(page, {x, y, at.X(l + picture.Width) - x, at.Y(t + picture.Height) - y}, picture);
        } else if (auto* label = dynamic_cast<tLabel*>(control)) {
            DrawText(page, *label, label->Caption, x, y, at.FactorX);
        } else if (auto* edit = dynamic_cast<tEdit*>(control)) {
            DrawText(page, *edit, edit->Text(), x, y, at.FactorX);
        } else if (auto* memo = dynamic_cast<tMemo*>(control)) {
            for (std::size_t k = 0; k < memo->Lines.size(); ++k)
                page.Texts.push_back({x, at.Y(t + kMemoLinePixels * static_cast<int>(k)), FontOfControl(memo->Font),
                                      memo->Lines[k]});
        } else {
            // Any other control draws nothing itself, neither frame nor caption; only its children
            // are looked at.
            DrawControls(*control, page, at, l, t);
        }
    }
}

// Lays the form out over a screen of its own, shown or not, as large as its content.
tPicture PaintForm(tForm& form, int width, int height) {
    // Rounded up to whole character cells, so the painted picture can exceed the request: with
    // cells 8 pixels wide, 801 pixels take 101 columns. Cropped cuts off the surplus.
    int columns = (width + gCharWidth - 1) / gCharWidth;
    int rows = (height + gRowHeight - 1) / gRowHeight;
    tScreen screen(columns, rows);
    screen.Clear(clBtnFace);
    bool visible = form.Visible;
    // Shown just for the painting; the saved state is put back below.
    form.Visible = true;
    form.Layout({0, 0, columns, rows});
    form.PaintAll(screen);
    form.Visible = visible;
    return PaintScreenPicture(screen);
}

// Cuts from the top left corner and never enlarges. Rows are packed with three bytes a pixel and
// no padding, hence the separate row offsets for source and target.
tPicture Cropped(const tPicture& picture, int width, int height) {
    tPicture cut;
    cut.Width = std::min(width, picture.Width);
    cut.Height = std::min(height, picture.Height);
    cut.Rgb.resize(static_cast<std::size_t>(cut.Width) * cut.Height * 3);
    for (int y = 0; y < cut.Height; ++y)
        std::copy_n(&picture.Rgb[static_cast<std::size_t>(y) * picture.Width * 3], cut.Width * 3,
                    &cut.Rgb[static_cast<std::size_t>(y) * cut.Width * 3]);
    return cut;
}

// Looks at direct children only, since their Top is relative to the form; 0 when none is visible.
int ContentBottom(const tForm& form) {
    int bottom = 0;
    for (const tControl* control : form.Controls())
        if (control->Visible) bottom = std::max(bottom, control->Top + control->Height);
    return bottom;
}

}  // namespace

void InitPrinterScale() {
    int dpiX = std::max(kPrintDpi, 72), dpiY = std::max(kPrintDpi, 72);
    gPrinterScaleX = static_cast<double>(dpiX) / kFormDpi;
    gPrinterScaleY = static_cast<double>(dpiY) / kFormDpi;
    gPrintStepWide = static_cast<int>(gPrinterScaleX * 50);
    gPrintStepNarrow = static_cast<int>(gPrinterScaleX * 20);
}

// Picks decimal digits and ignores the sign: 1200030 gives mode 3 (tens digit) and pitch 12.
tPrintTag DecodePrintTag(int tag) {
    tag = std::abs(tag);
    return {tag / 10 % 10, tag / 100000 % 100};
}

// Every byte becomes a text of its own, so the text must be in the single-byte code page. With
// step 60 the fourth character stands at x + 180, or at x + 200 when it is a narrow one.
void PrintTextSpaced(tPrintPage& page, const tPrintFont& font, int x, int y, int step, const std::string& text) {
    static const std::string narrow = "iíIÍjltf"_cp;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int shift = narrow.find(text[i]) != std::string::npos ? step / 3 : 0;
        page.Texts.push_back({x + static_cast<int>(i) * step + shift, y, font, std::string(1, text[i])});
    }
}

bool StretchDrawDib(tPrintPage& page, const tRect& dots, const tPicture& picture) {
    if (picture.Empty()) return false;
    page.Pictures.push_back({dots.X, dots.Y, dots.W, dots.H, picture});
    return true;
}

void DrawFormControls(tForm& form, tPrintPage& page, int offsetX, int offsetY, double factorX, double factorY) {
    // The placing reads the global scale on each conversion, so it has to be set first.
    InitPrinterScale();
    DrawControls(form, page, {offsetX, offsetY, factorX, factorY}, 0, 0);
}

void PrintFormControls(tForm& form, int offsetX, int offsetY, double factorX, double factorY) {
    tPrintPage page;
    DrawFormControls(form, page, offsetX, offsetY, factorX, factorY);
    tPrintTarget target = PrintTargetFor(DefaultPrinter(), form.Caption, form.Name + ".pdf");
    tPrintJob job(target);
    job.PrintPage(page);
    FinishPrintJob(job, target);
}

tPicture FormPicture(tForm& form, int width, int height) {
    return Cropped(PaintForm(form, width, height), width, height);
}

// The whole content is painted at once, so no screen parts need stitching.
void SaveWindowImage(tForm& form, const std::string& file, int mode) {
    int height = std::max(form.Height, ContentBottom(form));
    if (mode == 1) height = std::max(height, 600);
    // A form taller than 600 pixels is saved 800 wide. Mode 1 alone raises a low form to exactly
    // 600, which still keeps the form's own width.
    int width = height > 600 ? 800 : form.Width;
    std::vector<uint8_t> jpeg = EncodeJpeg(FormPicture(form, width, height));
    int error = WriteFileAtomically(file, std::string(jpeg.begin(), jpeg.end()));
    if (error != 0) {
        Messages().ShowMessage("Snímek nelze zapsat: "_cp + file);
        return;
    }
    // Works on the file already written, so it must come after the error check.
    if (gScrambleOutput) ScrambleFile(file);
    Messages().ShowMessage("Snímek je hotov"_cp);
}

// On cancel the caller's printer name stays unchanged.
bool ChoosePrintTarget(std::string& printer) {
    tPrintDialog dialog;
    dialog.Extra = {PdfFileChoice()};
    dialog.PrinterName = DefaultPrinter();
    if (!dialog.Execute()) return false;
    printer = dialog.PrinterName;
    return true;
}

void PrintPictureInto(const tPicture& picture, const tRect& dots, const std::string& printer, const std::string& title,
                      const std::string& pdfFile) {
    tPrintPage page;
    StretchDrawDib(page, dots, picture);
    tPrintTarget target = PrintTargetFor(printer, title, pdfFile);
    tPrintJob job(target);
    job.PrintPage(page);
    FinishPrintJob(job, target);
}

void PrintWindowPicture(tForm& form) {
    std::string printer;
    if (!ChoosePrintTarget(printer)) return;
    int height = std::max(form.Height, ContentBottom(form));
    tPicture picture = FormPicture(form, form.Width, height);
    InitPrinterScale();
    // One scale for both directions keeps the proportions; a window too wide for the page shrinks
    // until its width just fits.
    double scale = std::min(gPrinterScaleX, static_cast<double>(kPrintPageWidth) / picture.Width);
    PrintPictureInto(picture, {0, 0, static_cast<int>(picture.Width * scale), static_cast<int>(picture.Height * scale)},
                     printer, form.Caption, form.Name + ".pdf");
}
