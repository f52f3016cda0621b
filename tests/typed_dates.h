#pragma once
// The forms a clerk types one date in at a date prompt, for the tables of the prompts. The last
// form types a day that does not exist first: the prompt refuses it, and the date typed next
// takes its place, over the refused text selected.
#include "platform/codepage.h"
#include "platform/ui/headless.h"

#include <string>
#include <vector>

struct tTypedDateForm {
    std::string Text;     // what is typed at the prompt
    std::string Refused;  // typed and refused before it; '' when none
};

// The date the tables type unless their data ask for another, as the records keep it.
inline constexpr const char* kTypedFormsDate = "010227";

// The forms of a date DDMMYY of the 2000s: D.M.YY, DD.MM.YY, DDMMYY, DD.MM.YYYY, DDMMYYYY, and
// D.M.YY after 31.04.YY.
inline std::vector<tTypedDateForm> TypedDateForms(const std::string& ddmmyy = kTypedFormsDate) {
    std::string d = ddmmyy.substr(0, 2), m = ddmmyy.substr(2, 2), y = ddmmyy.substr(4, 2);
    auto shortened = [](const std::string& two) { return two[0] == '0' ? two.substr(1) : two; };
    std::string brief = shortened(d) + "." + shortened(m) + "." + y;
    return {{brief, ""},
            {d + "." + m + "." + y, ""},
            {ddmmyy, ""},
            {d + "." + m + ".20" + y, ""},
            {d + m + "20" + y, ""},
            {brief, "31.04." + y}};
}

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
