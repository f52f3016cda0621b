#include "framework/info_board.h"

#include <algorithm>

namespace {

// A line of the board is one screen row; the window adds its frame above and below.
int LineTop(int line) { return gRowHeight * (line - 1) + 5; }

}  // namespace

TfTabule::TfTabule() : tForm("fTabule") {
    BorderStyle = tBorderStyle::Dialog;
    KeyPreview = true;
    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
}

void TfTabule::ReleaseLines() {
    for (tLabel*& label : Lines) {
        if (label) Free(*label);
        label = nullptr;
    }
}

TfTabule& fTabule() { return TheForm<TfTabule>(); }

void ShowInfoBoard(int column, int row, const std::string& caption,
                   const std::array<std::string, kInfoBoardLines>& lines) {
    TfTabule& board = fTabule();
    board.Caption = caption;
    board.Left = column * gCharWidth;
    board.Top = row * gRowHeight;
    board.LineCount = 0;
    int longest = 0, lastLine = 0;
    for (int i = 1; i <= kInfoBoardLines; ++i) {
        const std::string& text = lines[static_cast<std::size_t>(i - 1)];
        if (text.empty()) continue;
        tLabel& label = board.Create<tLabel>("Line" + std::to_string(i));
        label.Caption = text;
        label.Font.Name = "Fixedsys";
        label.SetBounds(10, LineTop(i), 0, 15);
        board.Lines[static_cast<std::size_t>(i)] = &label;
        ++board.LineCount;
        longest = std::max(longest, static_cast<int>(text.size()));
        lastLine = i;
    }
    board.Width = std::max(9 * longest, (longest + 3) * gCharWidth);  // frame and margin in cells
    // Reaches the last line also when empty lines stand between the filled ones.
    board.Height = LineTop(lastLine + 1) + 2 * gRowHeight;
    board.ShowModal();
    board.ReleaseLines();
}
