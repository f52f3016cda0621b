#include "shell/text_menu.h"

#include "framework/pick_list.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"

void RunTextMenu(const tTextMenu& menu) {
    do {
        std::vector<std::string> lines;
        for (const tMenuEntry& entry : menu.Entries) lines.push_back(entry.Mark + entry.Caption);
        int chosen = PickFromList(menu.Column, menu.Row, menu.Help, menu.Title, lines);
        // Left even after Esc: the item file may have gone while the menu was shown.
        if (menu.MinItemFileBytes >= 0 && FileLength(DataPath("sk03.dta")) < menu.MinItemFileBytes) return;
        if (chosen < 1 || chosen > static_cast<int>(menu.Entries.size())) continue;
        const tMenuEntry& entry = menu.Entries[chosen - 1];
        RunOrStandIn(entry.Run, entry.Caption);
        if (menu.KeepPickIndex) gPickIndex = chosen;
    } while (gPickIndex > 0);
}
