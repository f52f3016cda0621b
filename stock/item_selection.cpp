/*
 * Keeps one replaceable item selection for the program; while none is installed, calls reach a
 * default object that returns false, with a message when shown.
 */
#include "stock/item_selection.h"

#include "platform/codepage.h"
#include "platform/messages.h"

namespace {
tItemSelection gStandIn;
tItemSelection* gInstalled = nullptr;
}  // namespace

bool tItemSelection::PrepareItemSelection(const std::string&, const std::string&, bool show) {
    if (show) Messages().ShowMessage("Výběr položek není k dispozici"_cp);
    return false;
}

void SetItemSelection(tItemSelection* selection) { gInstalled = selection; }
tItemSelection& ItemSelection() { return gInstalled ? *gInstalled : gStandIn; }
