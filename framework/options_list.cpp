/*
 * Shows a modal list of check boxes and turns the ticks into answers and a remembered state
 * string. ChooseOptions drives it: StartListDialog checks the length and places the form, Build
 * makes the boxes from the lines and the stored marks, and after the showing the ticks are read
 * and ReleaseEntries frees the boxes. The form is one static object, so the boxes must be released
 * before the next Build, which would overwrite their pointers. Entries counts from 1, gAnswers and
 * State from 0.
 */
#include "framework/options_list.h"

#include "framework/common_dialogs.h"
#include "framework/desk_calculator.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "framework/text_font.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/users.h"

#include <algorithm>

namespace {

constexpr const char* kOptionsListLeftSuffix = " VolbyLeft";
constexpr const char* kOptionsListTopSuffix = " VolbyTop";
constexpr int kColumnLines = 30;

int Length(const std::string& text) { return static_cast<int>(text.size()); }

bool StartsWith(const std::string& text, char c) { return !text.empty() && text.front() == c; }

}  // namespace

bool StartListDialog(tForm& form, int column, int row, const std::string& caption,
                     std::size_t lineCount, const char* leftSuffix, const char* topSuffix) {
    ApplySharedTextFont(form);
    gPickIndex = 0;
    if (lineCount > kMaxListLines) {
        ShowWarning(caption + " - příliš mnoho parametrů"_cp);
        return false;
    }
    form.Caption = caption;
    // Cells count from 1: column 1 and row 1 give pixel 0, 0, and column 11 with cells 8 pixels
    // wide gives Left 80.
    form.Left = (column - 1) * gCharWidth;
    form.Top = (row - 1) * gRowHeight;
    // The remembered place replaces the computed one first, and only the result is held on the
    // screen, since a stored place may come from a larger one.
    ApplyRememberedPlace(form, caption, leftSuffix, topSuffix);
    KeepOnScreen(form);
    return true;
}

void MarkLines(std::vector<std::string>& lines, const std::string& state, std::string_view marks) {
    for (std::size_t i = 0; i < lines.size() && i < state.size(); ++i) {
        const char mark = state[i];
        // The state "* -" turns the lines A, B and C into "*A", "B" and "-C"; lines beyond the end
        // of the state stay as they are.
        if (marks.find(mark) != std::string_view::npos && !lines[i].empty() && lines[i].front() != mark) {
            lines[i].insert(0, 1, mark);
        }
    }
}

// Codes may be separated by commas, blanks or both and must match as whole words: with "AB, CD"
// the user CD passes and the user C does not. A list without any code lets everyone through.
bool MayEditRestrictions() {
    std::string admins = gRestrictionAdmins;
    std::replace(admins.begin(), admins.end(), ',', ' ');
    bool anyone = true;
    std::size_t at = 0;
    while ((at = admins.find_first_not_of(' ', at)) != std::string::npos) {
        // The last code has no blank after it; the minimum turns the "not found" position into the
        // end of the text.
        std::size_t end = std::min(admins.find(' ', at), admins.size());
        if (admins.compare(at, end - at, gUserCode) == 0) return true;
        anyone = false;
        at = end;
    }
    return anyone;
}

TfVolby::TfVolby() : tForm("fVolby") {
    BorderStyle = tBorderStyle::Dialog;
    KeyPreview = true;
    // A list longer than the screen scrolls with the entry that has the focus.
    AutoScroll = true;
    Font.Size = 11;
    Hint = "Enter nebo F2 = OK, Esc = nic";
    ShowHint = true;
    SetBounds(0, 0, 247, 155);
    F2Klapka.Caption = "F2-OK";
    F2Klapka.SetBounds(8, 8, kF2ButtonWidth, 18);
    F2Klapka.OnClick = [this](tControl&) { Close(); };
    lExcel.Visible = false;

    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) { OnKey(key, shift); };
    OnKeyPress = [this](tControl&, char& key) {
        if (key == '\r') {
            if (int entry = FocusedEntry()) {
                CurrentEntry = static_cast<uint16_t>(entry);
                tCheckBox& box = *Entries[static_cast<std::size_t>(entry)];
                box.Checked = !box.Checked;
            }
        }
        // Every character is swallowed here, whether or not Enter found an entry to toggle.
        key = 0;
    };
    OnMouseDown = [this](tControl& sender, tMouseButton button, tShiftState shift, int, int) {
        if (&sender != this || button != tMouseButton::Right) return;
        // Ctrl must be held alone, without Shift or Alt. The lifting lasts for this showing, as
        // the next Build makes new boxes from the marks.
        if ((shift & (ssShift | ssAlt | ssCtrl)) != ssCtrl || !MayEditRestrictions()) return;
        for (tCheckBox* box : Entries) {
            if (box) box->Enabled = true;
        }
    };
    OnClose = [this](tForm&, tCloseAction&) {
        RememberedLeft = Left;
        RememberedTop = Top;
        StoreRememberedPlace(*this, Caption, kOptionsListLeftSuffix, kOptionsListTopSuffix);
    };
}

int TfVolby::FocusedEntry() const {
    for (int i = 1; i <= kMaxListEntries; ++i) {
        if (Entries[static_cast<std::size_t>(i)] && ActiveControl() == Entries[static_cast<std::size_t>(i)]) return i;
    }
    return 0;
}

void TfVolby::OnKey(uint16_t& key, tShiftState shift) {
    const uint16_t pressed = key;
    // The key is taken before it is looked at, so a key without a case below goes no further
    // either.
    key = 0;
    const int focused = FocusedEntry();
    switch (pressed) {
        case vkEscape: Accepted = false; Close(); break;
        // F2 and the button merely close: ChooseOptions set Accepted before the showing, and
        // Escape is what clears it.
        case vkF2: Close(); break;
        case vkF9: RunCalculator(0); break;
        case vkF10: PrintFormImage(*this); break;
        // The arrows walk the entries as the platform's dialogs do.
        case vkDown: SelectNext(true); break;
        case vkUp: SelectNext(false); break;
        case vkF1:
            if (shift == ssCtrl) {
                if (!focused) break;
                CurrentEntry = static_cast<uint16_t>(focused);
                ShowNote(Caption + Entries[static_cast<std::size_t>(focused)]->Caption);
            } else if (ItemCallback) {
                // Receives 0 when no entry has the focus.
                ItemCallback(focused);
            }
            break;
        default: break;
    }
}

void TfVolby::Build(const std::vector<std::string>& lines, const std::string& state) {
    const double s = gDpiScale;
    int w1 = 0, w2 = 0;
    for (int i = 1; i <= static_cast<int>(lines.size()); ++i) {
        // Measured on the caller's lines before MarkLines lengthens them, because the marks are
        // stripped again from the captions.
        int& w = i <= kColumnLines ? w1 : w2;
        w = std::max(w, Length(lines[static_cast<std::size_t>(i - 1)]));
    }
    std::vector<std::string> marked = lines;
    MarkLines(marked, state, "-*");
    Color = 0xEFEFFF;
    Width = Scaled((w1 + w2 + 12) * gCharWidth);
    Height = 80;
    const int shown = std::min(static_cast<int>(marked.size()), kMaxListEntries);
    for (int i = 1; i <= shown; ++i) {
        std::string text = marked[static_cast<std::size_t>(i - 1)];
        // An empty line gets no box but keeps its number and its row, so the entries after it
        // still match their places in gAnswers and State.
        if (text.empty()) continue;
        tCheckBox& box = Create<tCheckBox>("Entry" + std::to_string(i));
        ++EntryCount;
        // The star is tested before the dash because MarkLines puts the stored star in front: a
        // line "-Tax" that was ticked last time arrives as "*-Tax" and becomes ticked and
        // disabled.
        if (StartsWith(text, '*')) {
            text.erase(0, 1);
            box.Checked = true;
        }
        if (StartsWith(text, '-')) {
            text.erase(0, 1);
            box.Enabled = false;
        }
        box.Caption = text;
        const bool left = i <= kColumnLines;
        const int row = left ? i : i - kColumnLines;
        const int top = static_cast<int>(s * (row + 1) * gRowHeight);
        const int height = static_cast<int>(s * gRowHeight);
        box.SetBounds(left ? gCharWidth : static_cast<int>(s * (w1 + 6) * gCharWidth), top,
                      static_cast<int>(s * (Length(text) + kMarkCells) * gCharWidth), height);
        if (left) Height = static_cast<int>(s * (top + 4 * height));
        box.Tag = i;
        box.TabOrder = i - 1;
        box.Font.Color = clBlack;
        Entries[static_cast<std::size_t>(i)] = &box;
    }
    // The entries use the tab orders 0 to 39, so the button comes after the last possible one.
    F2Klapka.TabOrder = kMaxListEntries;
}

void TfVolby::ReleaseEntries() {
    // The focus leaves the entries before they are freed, so the form does not keep a freed box as
    // its active control.
    if (FocusedEntry()) FocusControl(nullptr);
    for (tCheckBox*& box : Entries) {
        if (box) Free(*box);
        box = nullptr;
    }
}

TfVolby& fVolby() {
    static TfVolby form;
    return form;
}

bool ChooseOptions(int column, int row, const tDialogCallback& callback, const std::string& caption,
                   const std::vector<std::string>& lines) {
    TfVolby& volby = fVolby();
    // Build only counts up, so the count of the previous showing is cleared here.
    volby.EntryCount = 0;
    if (!StartListDialog(volby, column, row, caption, lines.size(), kOptionsListLeftSuffix, kOptionsListTopSuffix)) return false;
    volby.ItemCallback = callback;
    volby.State = GetReg(kOptionStatesFile, caption);
    volby.Build(lines, volby.State);
    volby.CurrentEntry = 1;
    volby.Accepted = true;
    volby.ShowModal();

    // After a cancel neither gAnswers nor the stored state is touched, and the ticks of the last
    // accepted showing remain.
    if (volby.Accepted) {
        int last = 0;
        for (int i = 1; i <= kMaxListEntries; ++i) {
            if (volby.Entries[static_cast<std::size_t>(i)]) last = i;
        }
        volby.State = std::string(static_cast<std::size_t>(last), ' ');
        for (int i = 1; i <= last; ++i) {
            const tCheckBox* box = volby.Entries[static_cast<std::size_t>(i)];
            const bool ticked = box && box->Checked;
            gAnswers[static_cast<std::size_t>(i - 1)] = std::string(ticked ? "A" : "");
            if (ticked) volby.State[static_cast<std::size_t>(i - 1)] = '*';
        }
        SetReg(kOptionStatesFile, caption, volby.State);
    }
    // Done after the ticks were read, and after a cancel as well, so the next showing starts with
    // empty slots.
    volby.ReleaseEntries();
    return volby.Accepted;
}
