#include "closing/past_closings.h"

#include "closing/closing_list.h"
#include "closing/open_period_copy.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/ui/ui_basics.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/read_only_mode.h"
#include "runtime/settings.h"

#include <fcntl.h>

namespace {

const char* const kWritingButtons[] = {"UCSKL", "SKINV", "SKCENT", "SKCN", "ROZP"};

// The copy runs when the open period has documents and no update of the items is unfinished.
bool CopyFirst() {
    if (FileLength(DataPath("sk01h.dta")) < 1 || !GetJobParamIn(DataPath(""), "SK03").empty()) return true;
    return CopyOpenPeriod();
}

// The valuation of sk02.dta, not of the chosen closing's sk02.NNN.
bool AveragePricesOfOpenPeriod() {
    tWarehouseState state{};
    tHostFile file;
    std::size_t got = 0;
    if (file.Open(DataPath(kWarehouseStateFile), O_RDONLY) != 0 || file.ReadAt(&state, sizeof state, 0, got) != 0 ||
        got != sizeof state)
        return gAveragePrices;
    return state.Valuation.Get() != " ";
}

void ReadOnlyMode(const std::string& closing) {
    gFirstEntryCaption = (" Opravy hlaviček P-V, uzávěrka "_cp + closing).substr(0, 45);
    for (const char* button : kWritingButtons) MainFormControls().EnableButton(button, false);
}

}  // namespace

void OpenPeriodMode() {
    gFirstEntryCaption = gAveragePrices ? " Příjem-Výdej"_cp : " Příjem-Výdej-Přecenění"_cp;
    // UCSKL of a cash book stays hidden, as the main form's first activation left it.
    if (ReadOnlyUser()) return;
    for (const char* button : kWritingButtons) MainFormControls().EnableButton(button, true);
}

void ChooseWorkingClosing() {
    if (!CopyFirst()) return;
    TfSKmUZ& list = fSKmUZ();
    list.OpenClosingList("");
    list.ShowModal();
    gClosingRangeFrom.clear();
    int first = list.RangeStart, last = list.RangeEnd;
    if (first >= 1 && last >= 1 && first <= last) {
        gClosingRangeFrom = list.ClosingAt(first);
        gSelectedClosingNo = list.ClosingAt(last);
        std::string label = "Uzávěrky: "_cp + gClosingRangeFrom + " až "_cp + gSelectedClosingNo;
        MainFormControls().SetClosingLabel(label);
        if (gSelectedClosingNo != gCurrentClosingNo) {
            ReadOnlyMode(gSelectedClosingNo);
        } else {
            if (!ReadOnlyUser()) OpenPeriodMode();
            LoadCurrentClosing();
            MainFormControls().SetClosingLabel(label);
        }
    } else if (list.LastKey == vkEnter) {
        std::string closing = list.ClosingAt(list.CurrentRecord);
        gSelectedClosingNo = closing;
        MainFormControls().SetClosingLabel("Číslo uzávěrky "_cp + closing);
        gSelOrder.assign(1, '1');  // not = "1": gcc 12 -O3 warns falsely here (-Wrestrict)
        gAveragePrices = AveragePricesOfOpenPeriod();
        if (closing != gCurrentClosingNo) {
            gListingItemFile = "skn3." + closing;
            ReadOnlyMode(closing);
        } else {
            // The listings of the open period read the live item file, not the copy just made.
            gListingItemFile = "sk03.dta";
            OpenPeriodMode();
            LoadCurrentClosing();
            MainFormControls().SetClosingLabel("Uzávěrka aktuální "_cp + closing);
            OpenPeriodMode();
        }
    }
    list.CloseList();
}

void DeletePastClosings() {
    if (!CopyFirst()) return;
    TfSKmUZ& list = fSKmUZ();
    list.OpenClosingList("V");
    list.EditMode = true;  // Enter stays in the list
    list.ListHelpLine = "        F8-Výmaz uzávěrky (poslední uzávěrku-aktuální nelze vymazat)         Esc-Konec"_cp;
    list.Redraw();
    list.ShowModal();
    list.CloseList();
}

void ShowOldClosingsList() {
    TfSKmUZ& list = fSKmUZ();
    list.OpenClosingList("");
    list.ShowModal();
    list.CloseList();
}
