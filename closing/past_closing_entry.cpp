#include "closing/past_closing_entry.h"

#include "closing/closing_list.h"
#include "closing/open_period_copy.h"
#include "closing/past_closings.h"
#include "documents/document_register.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/ui_basics.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"

#include <optional>

namespace {

// The closing picked in the list of purpose "K"; '' after Esc.
std::string PickClosing() {
    TfSKmUZ& list = fSKmUZ();
    list.OpenClosingList("K");
    list.ListHelpLine =
        "    Enter-Výběr uzávěrky pro zápis P-V (poslední uzávěrku-aktuální nelze vybrat)      Esc-Konec"_cp;
    list.ShowHelpLine();
    list.Redraw();
    list.ShowModal();
    std::string chosen = list.LastKey == vkEnter ? list.ClosingAt(list.CurrentRecord) : std::string();
    list.CloseList();
    return chosen;
}

}  // namespace

void WriteDocumentsIntoPastClosing() {
    std::string store = DataPath("SKxxx.DTA");
    if (!LockHolder(store).empty())
        return Messages().ShowWarning("Ve skladech se pracuje nelze zapisovat P-V do minulých uzávěrek"_cp);
    if (!GetJobParamIn(DataPath(""), "SK03").empty())
        return Messages().ShowWarning("Nedokončena aktualizace skladových položek"_cp);
    // Whatever way it ends, the open period is the working closing again and no report reads
    // the past closing's scratch copy of the items.
    struct tBackToOpenPeriod {
        ~tBackToOpenPeriod() {
            gSelectedClosingNo = gCurrentClosingNo;
            gCurrentItemFile = "sk03.dta";
        }
    } backToOpenPeriod;
    std::optional<tFileLock> lock;
    if (FileLength(DataPath("sk01h.dta")) > 0) {
        lock.emplace(store, "W");
        if (!CopyOpenPeriod(true)) return;
    }
    gSelectedClosingNo.clear();
    std::string chosen = PickClosing();
    if (chosen.empty()) return;
    gSelectedClosingNo = chosen;
    gSelOrder.assign(1, '1');  // not = "1": gcc 12 at -O3 sees a false overlap (-Wrestrict)
    gAveragePrices = AveragePricesOfOpenPeriod();
    if (chosen != gCurrentClosingNo) RunPastClosingDocuments(chosen);
}
