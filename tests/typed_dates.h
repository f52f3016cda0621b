#pragma once
// The forms a clerk types one date in at a date prompt, for the tables of the prompts: every form
// reads as 1 February 2027. The last form types a day that does not exist first: the prompt
// refuses it and keeps its text selected, so the date typed next takes its place.
#include "platform/codepage.h"
#include "platform/ui/headless.h"

#include <string>
#include <vector>

struct tTypedDateForm {
    std::string Text;     // what is typed at the prompt
    std::string Refused;  // typed and refused before it; '' when none
};

inline const std::vector<tTypedDateForm>& TypedDateForms() {
    static const std::vector<tTypedDateForm> forms = {{"1.2.27", ""},     {"01.02.27", ""},   {"010227", ""},
                                                      {"01.02.2027", ""}, {"01022027", ""}, {"1.2.27", "31.04.27"}};
    return forms;
}

// The date every form stands for, as the records keep it.
inline constexpr const char* kTypedFormsDate = "010227";

// The prompt's refusal of the form's first date, as its warning reads.
inline std::string TypedDateRefusal(const tTypedDateForm& form) { return "Chybné datum: "_cp + form.Refused; }

// Types the form over the text of the box in focus and leaves it with the key confirm. A refused
// date is confirmed first; when the warning comes on screen (no test sink takes it) Enter closes
// it, and the form is typed straight after, over the refused text still selected.
inline tHeadless& TypeDateForm(tHeadless& ui, const tTypedDateForm& form, uint16_t confirm, bool warningOnScreen = true) {
    ui.Key('A', ssCtrl);
    if (!form.Refused.empty()) {
        ui.Text(form.Refused).Key(confirm);
        if (warningOnScreen) ui.Key(vkEnter);
    }
    return ui.Text(form.Text).Key(confirm);
}
