/*
 * Keeps a picture with its file name and paints it into the cells of the control. Paint picks the
 * form by the front end: a frame with the name, or two sampled colours per cell.
 */
#include "platform/ui/image.h"

#include "platform/codepage.h"
#include "platform/ui/application.h"

#include <algorithm>
#include <filesystem>

tImage::tImage(tControl* parent, std::string name) : tControl(parent, std::move(name)) {
    Width = 105;
    Height = 105;
}

void tImage::LoadFromFile(const std::string& hostPath) {
    // LoadPicture throws before anything is assigned, so a failed load keeps the old picture, name
    // and size.
    Picture = LoadPicture(hostPath);
    FileName = Utf8ToCp1250(std::filesystem::path(hostPath).filename().string());
    if (AutoSize) {
        Width = Picture.Width;
        Height = Picture.Height;
    }
}

void tImage::Clear() {
    Picture = {};
    FileName.clear();
}

void tImage::Paint(tScreen& screen) {
    tRect r = CellRect();
    tColor paper = ParentBackground();
    screen.Fill(r, clBlack, paper);
    if (Picture.Empty()) return;
    tFrontEnd* front = Application().FrontEnd();
    if (!front || !front->ShowsPictures()) {
        screen.Frame(r, clGray, paper, "");
        screen.Text(r.X + 1, r.Y + r.H / 2, FileName, clBlack, paper, 0, std::max(0, r.W - 2));
        return;
    }
    // Each cell shows two pixels, one above the other; sample the middle of each half.
    int cw = std::max(1, gCharWidth), ch = std::max(1, gRowHeight);
    // A stretched picture 100 pixels wide on 10 cells gives cell 3 the pixel 35; unstretched with
    // 8 pixels a cell it is 28.
    auto sample = [&](int cellX, int halfRow, bool& inside) -> tColor {
        double px, py;
        if (Stretch) {
            px = (cellX + 0.5) * Picture.Width / r.W;
            py = (halfRow + 0.5) * Picture.Height / (2.0 * r.H);
        } else {
            px = cellX * cw + cw / 2.0;
            py = halfRow * (ch / 2.0) + ch / 4.0;
        }
        inside = px < Picture.Width && py < Picture.Height;
        return inside ? Picture.PixelColor(static_cast<int>(px), static_cast<int>(py)) : paper;
    };
    for (int y = 0; y < r.H; ++y)
        for (int x = 0; x < r.W; ++x) {
            bool upperIn = false, lowerIn = false;
            tColor upper = sample(x, 2 * y, upperIn), lower = sample(x, 2 * y + 1, lowerIn);
            // A half outside the picture takes the background colour; a cell wholly outside keeps
            // the fill from above.
            if (upperIn || lowerIn) screen.Put(r.X + x, r.Y + y, {' ', upper, lower, caHalfBlock});
        }
}
