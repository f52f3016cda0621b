#include "shell/routine_table.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/text_format.h"

#include <algorithm>

tShellRoutines& ShellRoutines() {
    // Built at the first call, so installers need no set-up order.
    static tShellRoutines routines;
    return routines;
}

std::string BareCaption(const std::string& caption) {
    // "*- Sklad " becomes "Sklad"; a caption of marks alone becomes empty.
    std::size_t first = caption.find_first_not_of("*- ");
    if (first == std::string::npos) return "";
    return TrimRightBlanks(caption.substr(first));
}

void ShowNotAvailable(const std::string& caption) {
    Messages().ShowMessage(BareCaption(caption) + " není k dispozici"_cp);
}

bool ChainAvailable(const std::string& caption, std::initializer_list<bool> stepsPresent) {
    if (std::all_of(stepsPresent.begin(), stepsPresent.end(), [](bool present) { return present; })) return true;
    ShowNotAvailable(caption);
    return false;
}

void RunOrStandIn(const tShellAction& routine, const std::string& caption) {
    if (routine) routine();
    else ShowNotAvailable(caption);
}
