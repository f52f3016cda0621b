/*
 * Keeps, for a window, a string with one character per button and turns its buttons on or off by
 * it. Both entry points build the same button list in creation order, so position k means the same
 * button in the stored string, the option list and the answers. ApplyDisabledButtons only reads
 * the string; EditDisabledButtons also changes the buttons at once and writes the string back.
 */
#include "framework/button_restrictions.h"

#include "framework/dialog_results.h"
#include "framework/options_list.h"
#include "platform/codepage.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <typeinfo>

namespace {

void CollectButtons(tControl& control, std::vector<tButton*>& buttons) {
    for (tControl* child : control.Controls()) {
        if (typeid(*child) == typeid(tButton)) buttons.push_back(static_cast<tButton*>(child));
        CollectButtons(*child, buttons);
    }
}

std::vector<tButton*> FormButtons(tForm& form) {
    std::vector<tButton*> buttons;
    CollectButtons(form, buttons);
    std::sort(buttons.begin(), buttons.end(),
              [](const tButton* a, const tButton* b) { return a->CreationNumber() < b->CreationNumber(); });
    if (buttons.size() > kMaxRestrictedButtons) buttons.resize(kMaxRestrictedButtons);
    return buttons;
}

// Needs at least one button, as front() of an empty list is undefined; both callers check first.
// The trimmed value may be shorter than the button list.
std::string StoredValue(const std::vector<tButton*>& buttons) {
    return TrimRightBlanks(GetReg(kButtonRestrictionsFile, buttons.front()->Caption));
}

void Allow(tButton& button, const std::vector<const tButton*>& withheld) {
    if (std::find(withheld.begin(), withheld.end(), &button) != withheld.end()) return;
    button.Enabled = true;
    button.Visible = true;
}

}  // namespace

void ApplyDisabledButtons(tForm& form, const std::vector<const tButton*>& withheld) {
    std::vector<tButton*> buttons = FormButtons(form);
    if (buttons.empty()) return;
    std::string value = StoredValue(buttons);
    // Buttons past the end of the value stay as the window set them: with "- -" and four buttons,
    // the first and third are disabled, the second is allowed and the fourth is untouched.
    for (std::size_t p = 0; p < value.size() && p < buttons.size(); ++p) {
        if (value[p] == '-') buttons[p]->Enabled = false;
        else Allow(*buttons[p], withheld);
    }
}

void EditDisabledButtons(tForm& form, const std::vector<const tButton*>& withheld) {
    if (!MayEditRestrictions()) return;
    std::vector<tButton*> buttons = FormButtons(form);
    if (buttons.empty()) return;
    std::string stored = StoredValue(buttons);
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        // A button that is disabled for whatever reason starts ticked, not only one marked in the
        // file.
        bool forbidden = !buttons[k]->Enabled || (k < stored.size() && stored[k] == '-');
        lines.push_back((forbidden ? "*" : "") + buttons[k]->Caption);
    }
    if (!ChooseOptions(10, 10, NoDialogCallback, "Označ zakázané klapky"_cp, lines)) return;
    std::string value(kMaxRestrictedButtons, ' ');
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        if (gAnswers[k] == "A") {
            value[k] = '-';
            buttons[k]->Enabled = false;
        } else {
            Allow(*buttons[k], withheld);
        }
    }
    SetReg(kButtonRestrictionsFile, buttons.front()->Caption, value);
}

bool IsRestrictionEditorClick(tMouseButton button, tShiftState shift) {
    // Masking first lets other bits of shift be set without spoiling the match.
    return button == tMouseButton::Right && (shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl;
}
