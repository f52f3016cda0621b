/*
 * Builds modal boxes from a text and a list of buttons, and turns keys into their results. The
 * three public functions share tMessageWindow for the layout and differ in the key handlers they
 * attach before ShowModal. A handler ends the box by setting ModalResult, and sets the key to 0
 * when it has used it. The first two pass the remaining keys to ScrollKey.
 */
#include "platform/ui/message_box.h"

#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/timer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The frame and a blank on either side of the text.
constexpr int kMarginCells = 4;

// The text's lines, each broken at blanks into lines of at most cells characters.
std::vector<std::string> SplitLines(const std::string& text, int cells) {
    // Starts with one empty line, so that lines.back() is valid even for an empty text. Carriage
    // returns are dropped: "a\r\nb" gives the two lines a and b.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    }
    std::vector<std::string> wrapped;
    for (const std::string& line : lines)
        for (std::string& part : WrapWords(line, static_cast<std::size_t>(std::max(1, cells)))) wrapped.push_back(std::move(part));
    return wrapped;
}

// A box of text lines with buttons under them, centred on the screen; a line wider than the
// screen goes on the next lines.
class tMessageWindow : public tForm {
public:
    tMessageWindow(const std::string& text, const std::vector<std::pair<std::string, int>>& buttons)
        : tForm("fMessage") {
        Caption = Application().Title;
        BorderStyle = tBorderStyle::Dialog;
        KeyPreview = true;
        int screenW = 0, screenH = 0;
        Application().WorkAreaSize(screenW, screenH);
        int screenCells = screenW / gCharWidth;
        // The text is wrapped before measuring, so the number of rows below counts the wrapped
        // lines.
        std::vector<std::string> lines = SplitLines(text, screenCells - kMarginCells);
        int widest = static_cast<int>(Caption.size()) + kMarginCells;
        for (const auto& line : lines) widest = std::max(widest, static_cast<int>(line.size()) + kMarginCells);
        int buttonCells = static_cast<int>(buttons.size()) * 12;
        // The widest of caption, text and buttons decides, up to the screen width. A 10-character
        // line with two buttons and a short caption needs max(14, 24 + 2) = 26 cells.
        int cells = std::min(std::max(widest, buttonCells + 2), screenCells);
        int rows = static_cast<int>(lines.size()) + 5;
        int w = cells * gCharWidth, h = rows * gRowHeight;
        // A box taller than the screen starts at 0 rather than above the top edge.
        SetBounds(std::max(0, (screenW - w) / 2), std::max(0, (screenH - h) / 2), w, h);
        for (size_t i = 0; i < lines.size(); ++i) {
            auto& label = Create<tLabel>("Line" + std::to_string(i + 1));
            label.Caption = lines[i];
            label.SetBounds(gCharWidth, static_cast<int>(i) * gRowHeight + 2, 0, 16);
        }
        int left = (cells - 2 - buttonCells) / 2 * gCharWidth;
        for (size_t i = 0; i < buttons.size(); ++i) {
            // The names count from 1 in the order of the buttons; AskYesNoBox finds its two by the
            // names Button1 and Button2.
            auto& button = Create<tButton>("Button" + std::to_string(i + 1));
            button.Caption = buttons[i].first;
            button.ModalResult = buttons[i].second;
            button.SetBounds(left + static_cast<int>(i) * 12 * gCharWidth,
                             (static_cast<int>(lines.size()) + 1) * gRowHeight, 10 * gCharWidth, 16);
        }
    }
};

// A message taller than the screen shows its buttons; the arrows, PgUp, PgDn, Home and End move
// the view over its text, so that its beginning can be read too.
bool ScrollKey(tForm& box, uint16_t key) {
    constexpr int kWhole = 1 << 20;
    // A page is one row less than the view, so one row stays visible for orientation: 20 rows
    // scroll by 19. It is at least 1, so the key still moves a tiny view.
    int page = std::max(1, box.ClientCells().H - 1);
    switch (key) {
        case vkUp: box.ScrollRows(-1); break;
        case vkDown: box.ScrollRows(1); break;
        case vkPageUp: box.ScrollRows(-page); break;
        case vkPageDown: box.ScrollRows(page); break;
        case vkHome: box.ScrollRows(-kWhole); break;
        case vkEnd: box.ScrollRows(kWhole); break;
        default: return false;
    }
    return true;
}

}  // namespace

void ShowMessageBox(const std::string& text) {
    tMessageWindow box(text, {{"OK", mrOk}});
    box.OnKeyDown = [](tControl& form, uint16_t& key, tShiftState) {
        auto& f = static_cast<tForm&>(form);
        // Esc closes the box as OK does, since the result is not looked at. Keys used neither here
        // nor by ScrollKey return with their code intact.
        if (key == vkEscape) f.ModalResult = mrCancel;
        else if (!ScrollKey(f, key)) return;
        key = 0;
    };
    box.ShowModal();
}

bool AskYesNoBox(const std::string& question) {
    tMessageWindow box(question, {{"Ano"_cp, mrYes}, {"Ne", mrNo}});
    box.OnKeyDown = [](tControl& form, uint16_t& key, tShiftState shift) {
        // Combinations with Ctrl or Alt are passed on, so Ctrl+A does not count as yes.
        if (shift & (ssCtrl | ssAlt)) return;
        auto& f = static_cast<tForm&>(form);
        if (key == 'A') f.ModalResult = mrYes;
        else if (key == 'N' || key == vkEscape) f.ModalResult = mrNo;
        else if (key == vkLeft || key == vkRight) f.FindControl(key == vkLeft ? "Button1" : "Button2")->SetFocus();
        else if (!ScrollKey(f, key)) return;
        key = 0;
    };
    box.OnKeyPress = [](tControl&, char& key) {
        // The letters have already answered as key-downs, so their characters are swallowed here.
        if (key == 'a' || key == 'A' || key == 'n' || key == 'N') key = 0;
    };
    box.FindControl("Button2")->SetFocus();  // a question defaults to the harmless answer
    // Anything but an explicit yes counts as no.
    return box.ShowModal() == mrYes;
}

void ShowTimedMessageBox(const std::string& text, int milliseconds) {
    tMessageWindow box(text, {});
    box.OnKeyDown = [](tControl& form, uint16_t& key, tShiftState) {
        // A held modifier arrives as a key-down of its own before the key. Closing on it would
        // leave the key itself to whatever window comes next.
        if (key == vkShift || key == vkControl || key == vkAlt) return;
        static_cast<tForm&>(form).ModalResult = mrOk;
        key = 0;
    };
    // Declared after the box and so destroyed before it, because the timer's handler refers to the
    // box.
    tTimer timer(milliseconds, true);
    timer.OnTimer = [&box](tTimer& t) {
        t.SetEnabled(false);
        box.ModalResult = mrOk;
    };
    box.ShowModal();
}
