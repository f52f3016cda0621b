/*
 * Shows a menu as a pick list, runs the chosen entry and shows the list again. Two globals steer
 * the loop: gPickIndex, shared with the other pick lists, decides whether it goes round again, and
 * gLeaveMenu lets a running entry end it.
 */
#include "shell/text_menu.h"

#include "framework/help_calls.h"
#include "framework/pick_list.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"

namespace {

bool gLeaveMenu = false;

// Below 1 covers both cases, a missing file and an empty one.
bool ItemFileMissing() { return FileLength(DataPath("sk03.dta")) < 1; }

}  // namespace

tMenuEntry MenuLine(const char* caption, tShellAction run, char mark) {
    return tMenuEntry{Utf8ToCp1250(caption), mark, std::move(run)};
}

void RunTextMenu(tTextMenu& menu) {
    do {
        if (menu.BeforeShow) menu.BeforeShow(menu);
        std::vector<std::string> lines;
        for (const tMenuEntry& entry : menu.Entries)
            lines.push_back(entry.Mark ? entry.Mark + entry.Caption : entry.Caption);
        int chosen = PickFromList(menu.Column, menu.Row, menu.Help, menu.Title, lines);
        // Left even after Esc: the item file may have gone while the menu was shown.
        if (menu.ChecksItemFileAfterPick && ItemFileMissing()) return;
        // In a do loop, continue goes to the test at the bottom, so after Esc it is gPickIndex
        // that decides whether the menu ends.
        if (chosen < 1 || chosen > static_cast<int>(menu.Entries.size())) continue;
        // A copy: the routine may change the menu's entries.
        const tMenuEntry entry = menu.Entries[static_cast<std::size_t>(chosen - 1)];
        if (entry.ChecksItemFile && ItemFileMissing()) return;
        gLeaveMenu = false;
        RunOrStandIn(entry.Run, entry.Caption);
        if (gLeaveMenu) {
            // Cleared before leaving, so that an outer menu whose entry opened this one does not
            // end as well.
            gLeaveMenu = false;
            return;
        }
        if (entry.KeepsPlace) gPickIndex = chosen;
    } while (gPickIndex > 0);
}

void LeaveTextMenu() { gLeaveMenu = true; }

void RunsNothing() {}

tShellAction WithArgument(const tShellTextAction& routine, const std::string& argument) {
    if (!routine) return nullptr;
    return [routine, argument] { routine(argument); };
}

tDialogCallback MenuHelp(const std::string& helpFile, std::vector<std::string> topics) {
    return [helpFile, topics = std::move(topics)](int entry) {
        if (entry < 1 || entry > static_cast<int>(topics.size())) return;
        const std::string& topic = topics[static_cast<std::size_t>(entry - 1)];
        if (!topic.empty()) ShowHelpTopic(helpFile, topic);
    };
}
