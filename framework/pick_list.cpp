/*
 * Shows a list of lines as radio buttons on one modal form, which each call fills anew and empties
 * when it closes. PickFromList marks the forbidden lines, has Build create the buttons, selects
 * the line to offer and runs the form. Key, button and double-click handlers all end in Take,
 * which puts the line number into gPickIndex and ends the modal loop; a gPickIndex still at 0
 * afterwards means nothing was taken. Entries is indexed by line number and has null for blank
 * lines, so every user of it tests the pointer first.
 */
#include "framework/pick_list.h"

#include "framework/common_dialogs.h"
#include "framework/desk_calculator.h"
#include "framework/help_calls.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>

namespace {

constexpr const char* kPickListLeftSuffix = " VyberLeft";
constexpr const char* kPickListTopSuffix = " VyberTop";
constexpr const char* kIndexSuffix = " VyberIndex";
constexpr int kPickListColumnLines = 30;

int PickListLength(const std::string& text) { return static_cast<int>(text.size()); }

}  // namespace

TfVyber::TfVyber() : tForm("fVyber") {
    BorderStyle = tBorderStyle::Dialog;
    KeyPreview = true;
    // A list longer than the screen scrolls with the entry that has the focus.
    AutoScroll = true;
    Color = clOlive;
    Font.Size = 11;
    Hint = "Enter nebo F2 = OK, Esc = nic";
    ShowHint = true;
    SetBounds(0, 0, 247, 321);
    F2Klapka.Caption = "F2-OK";
    F2Klapka.SetBounds(10, 8, kF2ButtonWidth, 18);
    F2Klapka.OnClick = [this](tControl&) { Take(std::max(SelectedEntry(), 1)); };

    OnActivate = [](tForm&) { gPickIndex = 0; };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) { OnKey(key, shift); };
    OnKeyPress = [this](tControl&, char& key) {
        const char typed = key;
        key = 0;
        StartKey();
        if (typed == '\r') Take(CurrentEntry);
    };
    OnMouseDown = [this](tControl& sender, tMouseButton button, tShiftState shift, int, int) {
        if (&sender != this || button != tMouseButton::Right) return;
        // Ctrl must be held without Shift or Alt, and the click must land on the form itself, not
        // on an entry.
        if ((shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl && MayEditRestrictions()) EditForbiddenLines();
    };
    OnClose = [this](tForm&, tCloseAction&) {
        RememberedLeft = Left;
        RememberedTop = Top;
        StoreRememberedPlace(*this, Caption, kPickListLeftSuffix, kPickListTopSuffix);
    };
}

int TfVyber::SelectedEntry() const {
    for (int i = 1; i <= kMaxListEntries; ++i) {
        const tRadioButton* entry = Entries[static_cast<std::size_t>(i)];
        if (entry && entry->Checked()) return i;
    }
    return 0;
}

// A forbidden entry is checked but gets no focus, and a blank line changes nothing. The line must
// lie within Entries, as no range is tested here.
void TfVyber::SelectEntry(int line) {
    tRadioButton* entry = Entries[static_cast<std::size_t>(line)];
    if (!entry) return;
    entry->SetChecked(true);
    if (entry->Enabled) entry->SetFocus();
}

// Every key starts from the selected entry, which takes the focus when it can.
void TfVyber::StartKey() {
    gPickIndex = 0;
    int selected = SelectedEntry();
    CurrentEntry = static_cast<uint16_t>(selected ? selected : 1);
    SelectEntry(CurrentEntry);
}

void TfVyber::OnKey(uint16_t& key, tShiftState shift) {
    const uint16_t pressed = key;
    // The key is cleared before it is handled so that the focused radio button does not act on the
    // arrows as well.
    key = 0;
    StartKey();
    switch (pressed) {
        case vkEscape: Close(); break;
        case vkF2: Take(CurrentEntry); break;
        case vkF9: RunCalculator(0); break;
        case vkF10: PrintFormImage(*this); break;
        case vkDown: MoveToEnabled(CurrentEntry, +1); break;
        case vkUp: MoveToEnabled(CurrentEntry, -1); break;
        case vkHome: MoveToEnabled(0, +1); break;
        case vkEnd: MoveToEnabled(kMaxListEntries + 1, -1); break;
        case vkF1:
            if (shift == ssCtrl) {
                // The note's key is the list caption joined to the entry caption, so rewording
                // either one leads to a different note.
                if (tRadioButton* entry = Entries[CurrentEntry]) ShowNote(Caption + entry->Caption);
            } else if (ItemCallback) {
                ItemCallback(CurrentEntry);
            }
            break;
        default: break;
    }
}

// A forbidden entry is never taken; when all are forbidden only Esc leaves the list.
void TfVyber::Take(int line) {
    tRadioButton* entry = Entries[static_cast<std::size_t>(line)];
    if (!entry || !entry->Enabled) return;
    gPickIndex = line;
    ModalResult = mrOk;
}

// The first enabled entry after `from` in the direction of `step`, round the end; the focus
// selects it, so Enter takes it.
void TfVyber::MoveToEnabled(int from, int step) {
    int line = from;
    // One full round at most: the starting line is tried last, and the loop ends without a move
    // when no entry is enabled.
    for (int tries = 0; tries < kMaxListEntries; ++tries) {
        line += step;
        if (line > kMaxListEntries) line = 1;
        if (line < 1) line = kMaxListEntries;
        tRadioButton* entry = Entries[static_cast<std::size_t>(line)];
        if (entry && entry->Enabled) {
            CurrentEntry = static_cast<uint16_t>(line);
            entry->SetFocus();
            return;
        }
    }
}

// Expects Caption to be set and Entries to be empty. Line numbers count blank lines too, and lines
// past kMaxListEntries get no button.
void TfVyber::Build(const std::vector<std::string>& lines) {
    const double s = gDpiScale;
    std::vector<std::string> shown = lines;
    std::vector<bool> enabled(shown.size(), true);
    // The first column starts at the caption's length so that a short list still leaves room for
    // its title.
    int w1 = PickListLength(Caption), w2 = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::string& text = shown[i];
        // The mark gives way to a blank, not to nothing, so the text keeps its length and the
        // characters PickFromList cuts out stay in place.
        if (!text.empty() && text.front() == '*') text.front() = ' ';
        if (!text.empty() && text.front() == '-') {
            text.front() = ' ';
            enabled[i] = false;
        }
        if (i < kMaxListEntries) {
            int& w = i < kPickListColumnLines ? w1 : w2;
            w = std::max(w, PickListLength(text));
        }
    }
    Color = 0xEFEFFF;
    // In cells: columns of 20 and 0 characters give 20 + 0 + 7 = 27, columns of 20 and 15 give 20
    // + 15 + 7 + 5 = 47.
    Width = Scaled((w1 + w2 + 7 + (w2 > 0 ? 5 : 0)) * gCharWidth);
    const int count = std::min(static_cast<int>(shown.size()), kMaxListEntries);
    for (int i = 1; i <= count; ++i) {
        const std::string& text = shown[static_cast<std::size_t>(i - 1)];
        // A blank line leaves an empty row and a null slot, which the arrow keys step over.
        if (text.empty()) continue;
        tRadioButton& entry = Create<tRadioButton>("Entry" + std::to_string(i));
        ++EntryCount;
        entry.Caption = text;
        const bool left = i <= kPickListColumnLines;
        const int row = left ? i : i - kPickListColumnLines;
        const int top = static_cast<int>(s * (row + 1) * gRowHeight);
        entry.SetBounds(left ? gCharWidth : static_cast<int>(s * (w1 + 5) * gCharWidth), top,
                        static_cast<int>(s * (PickListLength(text) + kMarkCells) * gCharWidth), gRowHeight);
        entry.Font.Color = clBlack;
        // The last non-blank line of the first column decides the height; the second column does
        // not change it.
        if (left) Height = static_cast<int>(top + s * 4 * entry.Height);
        entry.Tag = i;
        entry.Enabled = enabled[static_cast<std::size_t>(i - 1)];
        entry.TabOrder = i - 1;
        entry.OnDblClick = [this](tControl&) { Take(std::max(SelectedEntry(), 1)); };
        Entries[static_cast<std::size_t>(i)] = &entry;
    }
    F2Klapka.TabOrder = kMaxListEntries;
}

void TfVyber::EditForbiddenLines() {
    std::vector<std::string> texts(kMaxListEntries);
    for (int i = 1; i <= kMaxListEntries; ++i) {
        const tRadioButton* entry = Entries[static_cast<std::size_t>(i)];
        if (!entry) continue;
        // The added first character carries the mark: "*" for an entry now forbidden, a blank for
        // the others.
        std::string text = " " + entry->Caption;
        if (!entry->Enabled) text.front() = '*';
        texts[static_cast<std::size_t>(i - 1)] = text;
    }
    if (!ChooseOptions(10, 10, NoDialogCallback, "Označ zakázané klapky"_cp, texts)) return;
    std::string restrictions(kMaxListEntries, ' ');
    for (int i = 1; i <= kMaxListEntries; ++i) {
        const bool forbidden = gAnswers[static_cast<std::size_t>(i - 1)] == "A";
        if (forbidden) restrictions[static_cast<std::size_t>(i - 1)] = '-';
        // The open list follows at once; the saved string serves the next opening.
        if (tRadioButton* entry = Entries[static_cast<std::size_t>(i)]) entry->Enabled = !forbidden;
    }
    SetReg(kMenuRestrictionsFile, Caption, restrictions);
}

// Focus is dropped before anything is freed, so the form does not keep a freed button as its
// active control. The slots are nulled because the same form serves the next list.
void TfVyber::ReleaseEntries() {
    for (tRadioButton* entry : Entries) {
        if (entry && ActiveControl() == entry) FocusControl(nullptr);
    }
    for (tRadioButton*& entry : Entries) {
        if (entry) Free(*entry);
        entry = nullptr;
    }
}

TfVyber& fVyber() {
    static TfVyber form;
    return form;
}

void PresetPick(const std::string& caption, int line) {
    // The key must be built as in PickFromList. Lists whose captions agree in the first 15
    // characters share one remembered line.
    SetReg(kLastPicksFile, caption.substr(0, 15) + kIndexSuffix, FormatPic("####", line));
}

int PickFromList(int column, int row, const tDialogCallback& callback, const std::string& caption,
                 const std::vector<std::string>& lines) {
    TfVyber& vyber = fVyber();
    // The form outlives the call and Build only adds to this count.
    vyber.EntryCount = 0;
    if (!StartListDialog(vyber, column, row, caption, lines.size(), kPickListLeftSuffix, kPickListTopSuffix)) return 0;
    vyber.ItemCallback = callback;

    std::vector<std::string> marked = lines;
    vyber.Restrictions = GetReg(kMenuRestrictionsFile, caption);
    MarkLines(marked, vyber.Restrictions, "-");
    // Stays in force when Build places no entry in the first column.
    vyber.Height = 80;
    vyber.Build(marked);

    const std::string indexKey = caption.substr(0, 15) + kIndexSuffix;
    int line = StrToInt0(GetReg(kLastPicksFile, indexKey));
    if (line < 1 || line > vyber.EntryCount) line = 1;
    auto usable = [&](int i) {
        const tRadioButton* entry = vyber.Entries[static_cast<std::size_t>(i)];
        return entry && entry->Enabled;
    };
    if (!usable(line)) {
        int next = 2;
        while (next <= kMaxListEntries && !usable(next)) ++next;
        line = next <= kMaxListEntries ? next : 1;
    }
    // The button holds the focus in case SelectEntry finds the line forbidden or blank and gives
    // it to no entry.
    vyber.FocusControl(&vyber.F2Klapka);
    vyber.SelectEntry(line);
    vyber.ShowModal();

    if (gPickIndex > 0) {
        SetReg(kLastPicksFile, indexKey, FormatPic("####", gPickIndex));
        const std::string& taken = vyber.Entries[static_cast<std::size_t>(gPickIndex)]->Caption;
        // From " 12 Tisk" this takes "12". A one-character caption gives an empty answer. The
        // caption belongs to the entry, so it is read before ReleaseEntries.
        gAnswers[0] = taken.substr(std::min<std::size_t>(1, taken.size()), 2);
    } else {
        gAnswers[0] = "  ";
    }
    vyber.ReleaseEntries();
    return gPickIndex;
}
