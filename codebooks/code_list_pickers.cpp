/*
 * Lets a record editor pick a code from its list or check a typed one. The list is shown at the
 * position the lookup gave, and the chosen code goes into the caller's string even when the loop
 * then rejects it, so the next round opens at that row. A lookup result below 1 means no valid
 * entry; this sign steers the loops and the returned flag. Records are read through the one buffer
 * of the shared list form, so a later read replaces the chosen record.
 */
#include "codebooks/code_list_pickers.h"

#include "codebooks/activities.h"
#include "codebooks/chart_of_accounts.h"
#include "codebooks/cost_centres.h"
#include "codebooks/movement_keys.h"

#include <cstdlib>
#include <functional>

namespace {

// Puts the list on the code's record, or where the code would stand, keeping the grid row, and
// shows it. The chosen record (then in the list's buffer), or 0 when it was left without one.
int ShowAt(TfCodeList& list, int lookup) {
    // A failed lookup can be negative, as FindCostCentre gives -7 for a heading in row 7; the
    // absolute value still places the list there.
    list.GoToRecord(std::abs(lookup), 0);
    list.ShowModal();
    if (list.CurrentRecord < 1) return 0;
    list.ReadRecord(list.CurrentRecord);
    return list.CurrentRecord;
}

bool StartsWithBlank(const std::string& text) { return !text.empty() && text[0] == ' '; }

bool CostCentreTakeable(const tCostCentre& centre) {
    return !StartsWithBlank(centre.Name.Get()) && centre.Heading.Get() == " ";
}

bool AnyPickableJob() {
    TfCis36& list = fCis36();
    for (int n = 1; n <= list.RecordCount; ++n) {
        list.ReadRecord(n);
        std::string code = list.Record.Code.Get();
        if (!code.empty() && code[0] != ' ') return true;
    }
    return false;
}

}  // namespace

bool PickAccount(std::string& code) {
    OpenChartOfAccounts();
    TfCis10& list = fCis10();
    while (ShowAt(list, FindAccount(code)) > 0) {
        code = list.Record.Account.Get();
        if (!StartsWithBlank(list.Record.Name.Get())) break;
    }
    list.CloseList();
    // The code is looked up again because Esc ends the loop with whatever it held, valid or not.
    return FindAccount(code) < 1;
}

bool PickCostCentre(std::string& code) {
    OpenCostCentres();
    TfCis30& list = fCis30();
    while (ShowAt(list, FindCostCentre(code)) > 0) {
        code = list.Record.Code.Get();
        if (CostCentreTakeable(list.Record)) break;
    }
    list.CloseList();
    return FindCostCentre(code) < 1;
}

bool PickJob(std::string& code) {
    OpenActivities();
    TfCis36& list = fCis36();
    bool leftEmpty = false;
    for (;;) {
        if (ShowAt(list, FindActivity(code)) > 0) {
            code = list.Record.Code.Get();
            if (!StartsWithBlank(code)) break;
        } else if (!AnyPickableJob()) {
            leftEmpty = true;  // nothing could be chosen: Esc has to leave
            break;
        }
    }
    list.CloseList();
    return leftEmpty || FindActivity(code) < 1;
}

bool CheckAccount(std::string& code) {
    if (code == "000000") return false;
    OpenChartOfAccounts();
    TfCis10& list = fCis10();
    bool wrong = false;
    // A known code skips the loop and gives false. Otherwise the flag stays true until a chosen
    // account is found, so Esc leaves the field marked wrong.
    for (int found = FindAccount(code); found < 1; found = FindAccount(code)) {
        wrong = true;
        if (ShowAt(list, found) < 1) break;
        code = list.Record.Account.Get();
        if (FindAccount(code) >= 1) wrong = false;
    }
    list.CloseList();
    return wrong;
}

bool CheckCostCentre(std::string& code, const std::string& account) {
    // With account "501000" the code "00000" is still looked up; with "321000" it is accepted at
    // once and the list is not opened.
    bool costOrRevenue = !account.empty() && (account[0] == '5' || account[0] == '6');
    if (!costOrRevenue && code == "00000") return false;
    OpenCostCentres();
    TfCis30& list = fCis30();
    bool wrong = false;
    for (int found = FindCostCentre(code); found < 1; found = FindCostCentre(code)) {
        wrong = true;
        if (ShowAt(list, found) < 1) break;
        code = list.Record.Code.Get();
        if (CostCentreTakeable(list.Record)) wrong = false;
    }
    list.CloseList();
    return wrong;
}

void CloseCodeLists() {
    for (TfCodeList* list : {static_cast<TfCodeList*>(&fCis10()), static_cast<TfCodeList*>(&fCis30()),
                             static_cast<TfCodeList*>(&fCis36()), static_cast<TfCodeList*>(&fCis15())})
        list->CloseForGood();
}
