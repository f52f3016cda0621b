/*
 * Decides whether a run may go on by two checks: job parameters still set for the keys of lab.tab,
 * and locks held by users other than the current one. Both checks write to the same list box, and
 * users found replace any actions listed before them. Each finding is followed by a warning and
 * makes the answer false.
 */
#include "backup/unfinished_actions.h"

#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/session.h"
#include "runtime/users.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

namespace {

const std::string kActionsRule(51, '-');
const std::string kUsersRule(38, '-');

// The UC01 line is cut to 42 characters to make room for its value. A "#" as the tenth character
// ends the shown text before it; other lines show up to 80 characters.
std::string ShownAction(const tActionLine& action, const std::string& value) {
    if (action.Key == "UC01") return action.Line.substr(0, 42) + " " + value;
    if (action.Line.size() > 9 && action.Line[9] == '#') return action.Line.substr(0, 9);
    return action.Line.substr(0, 80);
}

// True when no action is unfinished; the list shows them otherwise.
bool ListUnfinishedActions(tListBox& list, const std::string& mode) {
    list.Items = {"Následující akce nemáte dokončeny"_cp, kActionsRule};
    bool found = false;
    for (const tActionLine& action : ActionList()) {
        std::string value = GetJobParamIn(DataPath(""), action.Key);
        // PRENOS counts as finished, just like an empty value.
        if (value.empty() || value == "PRENOS") continue;
        list.Add(ShownAction(action, value));
        found = true;
    }
    if (!found) {
        list.Items.clear();
        return true;
    }
    if (mode == "K") {
        // The empty string stands for the dashed rule; the other two are converted to the code
        // page.
        for (const char* line : {"", "Dokončete vypsané akce !!!"_utf8, "nebo ve VÝJÍMEČNÉM případně můžete udělat obnovu dat"_utf8})
            list.Add(*line ? Utf8ToCp1250(line) : kActionsRule);
    }
    ShowWarning("OK");
    return false;
}

// The codes come as one string, two characters per user: "010203" with own code "01" gives "02"
// and "03". A single character left at the end is ignored.
std::vector<std::string> OtherWorkingUsers() {
    std::string codes = LockingUsers();
    std::vector<std::string> users;
    for (std::size_t i = 0; i + 1 < codes.size(); i += 2)
        if (codes.substr(i, 2) != gUserCode.substr(0, 2)) users.push_back(codes.substr(i, 2));
    return users;
}

}  // namespace

TfNedok::TfNedok() : tForm("fNedok") {
    Caption = "Nedokončené akce"_cp;
    SetBounds(120, 80, 560, 300);
    KeyPreview = true;
    ListBox1.SetBounds(8, 8, 540, 260);
}

TfNedok& fNedok() {
    static TfNedok form;
    return form;
}

std::vector<tActionLine> ActionList() {
    std::vector<std::string> lines;
    ReadTextLines(ProgPath("lab.tab"), lines);
    std::vector<tActionLine> actions;
    for (const std::string& line : lines) {
        // Padding is trimmed so that the key can be compared with "UC01"; lines with a blank key
        // are dropped.
        std::string key = TrimRightBlanks(line.substr(0, 8));
        if (!key.empty()) actions.push_back({key, line});
    }
    return actions;
}

bool CheckUnfinishedActions(TfNedok& window, const std::string& mode) {
    bool answer = false;
    // Mode "O" skips the actions, so answer stays false there and the users alone decide.
    if (mode != "O") answer = ListUnfinishedActions(window.ListBox1, mode);
    std::vector<std::string> users = OtherWorkingUsers();
    if (users.empty()) {
        window.Close();
        if (mode == "O") return true;
        if (answer) FlashMessage("*********  Všechno je OK  *********"_cp, 1000);
        return answer;
    }
    window.ListBox1.Items = {"Seznam pracujících uživatelů"_cp, kUsersRule};
    for (const std::string& user : users) window.ListBox1.Add(user + " " + UserName(user));
    if (!mode.empty()) {
        window.ListBox1.Add(kActionsRule);
        window.ListBox1.Add("Ukončete kopii a pokračujte,"_cp);
        window.ListBox1.Add("až ostatni skončí práci"_cp);
    }
    ShowWarning("OK");
    return false;
}
