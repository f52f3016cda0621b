/*
 * Runs the stock-taking menu in a loop: a chosen entry is carried out, then the list returns with
 * that entry starred. Preparation and settlement run under the whole-store lock taken here.
 * Counting needs the inventory file to hold data first, and a read-only user gets no further than
 * printing. The loop ends when no entry is picked, sk03.dta is empty, or an entry reports false.
 */
#include "closing/stock_taking_menu.h"

#include "closing/inventory_file.h"
#include "closing/inventory_list.h"
#include "closing/inventory_settlement.h"
#include "closing/inventory_window.h"
#include "documents/document_generator.h"
#include "documents/generated_report.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/read_only_mode.h"
#include "runtime/text_format.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int kPrintEntry = 4;

// Under the whole-store lock and the planning lock, which also writes =rm09.wrk. False when
// there was nothing to settle: the menu then ends.
bool SettleInventory() {
    // Both locks last until the return, so the generated documents are also printed under them.
    tFileLock store(DataPath("SKxxx.DTA"), "W");
    tFileLock planning(DataPath("RMxxx.DTA"), "W");
    if (!CreateInventoryIssueLines()) return false;
    if (GenerateIssueDocuments()) PrintGeneratedDocuments();
    return true;
}

// Runs one entry; false ends the menu.
bool RunEntry(int entry) {
    // The button stays enabled for a read-only user, who may print the list but change nothing.
    if (entry != kPrintEntry && ReadOnlyUser()) {
        ShowWarning("Nemáte práva na opravy dat"_cp);
        return true;
    }
    switch (entry) {
    case 1: {
        tFileLock store(DataPath("SKxxx.DTA"), "W");
        PrepareInventory();
        return true;
    }
    // An empty inventory file means there is nothing to count; the false closes the whole menu,
    // unlike the read-only refusal above.
    case 2:
        if (FileLength(DataPath(kInventoryFile)) < 1) {
            ShowWarning("Inventura se začíná přípravou skladů pro inventuru"_cp);
            return false;
        }
        RunInventoryCount();
        return true;
    case 3: return SettleInventory();
    case 4: PrintInventoryList(); return true;
    default: OverwriteCountedWithBook(); return true;
    }
}

}  // namespace

void SKINVClick() {
    const std::array<std::string, 5> texts = {
        " Příprava skladů pro zápis inventury "_cp, " Aktualizace inventury ", " Vytvoření výdejek z inventury "_cp,
        " Podklady pro inventuru - opis ", " Přepsání zjištěného stavu stavem evidovaným "_cp};
    // One mark per text: substr would throw if marks were shorter than the list.
    std::string marks = Spaces(5);
    while (true) {
        std::vector<std::string> lines;
        for (std::size_t k = 0; k < texts.size(); ++k) lines.push_back(marks.substr(k, 1) + texts[k]);
        int entry = PickFromList(35, 12, InventoryMenuHelp, " Inventura skladů"_cp, lines);
        if (FileLength(DataPath("sk03.dta")) < 1 || entry < 1) return;
        marks = Spaces(5);
        // Entries count from 1, so entry 3 gives "  *  " and stars the third line.
        marks[static_cast<std::size_t>(entry - 1)] = '*';
        if (!RunEntry(entry)) return;
    }
}
