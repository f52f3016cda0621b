/*
 * Keeps the twelve waste warehouse codes in sk.par, asks the user for them and tests a warehouse
 * against the answers.
 */
#include "waste/waste_warehouses.h"

#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "runtime/folders.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "waste/waste_text.h"

#include <vector>

namespace {
std::string WarehouseKey(std::size_t n) { return "DLSKV" + std::to_string(n); }
}  // namespace

bool tWasteWarehouses::Ask(const std::string& title) {
    std::vector<std::string> pairs;
    // Cleared by any stored code; the answers typed below do not change it.
    All = true;
    for (std::size_t k = 1; k <= Codes.size(); ++k) {
        std::string stored = GetReg(DataPath("sk.par"), WarehouseKey(k));
        if (!stored.empty()) All = false;
        pairs.push_back(std::string(16, ' ') + Fit("sklad" + std::to_string(k), 7));
        pairs.push_back(stored.empty() ? "00000" : stored);
    }
    if (!PromptFields(10, 5, NoDialogCallback, title, pairs)) return false;
    for (std::size_t k = 0; k < Codes.size(); ++k) {
        std::string answer = TrimRightBlanks(TrimLeftBlanks(gAnswers[k]));
        // An unused slot is shown as 00000; it is stored as empty again, so the next Ask does not
        // take it for a set code.
        if (answer == "00000") answer.clear();
        Codes[k] = answer;
        SetReg(DataPath("sk.par"), WarehouseKey(k + 1), answer);
    }
    return true;
}

std::string WasteWarehouse(int n) { return GetReg(DataPath("sk.par"), WarehouseKey(static_cast<std::size_t>(n))); }

// Needs a successful Ask first, which fills Codes and All; codes must match exactly.
bool tWasteWarehouses::Passes(const std::string& warehouse) const {
    if (All) return true;
    for (const std::string& code : Codes)
        if (code == warehouse) return true;
    return false;
}
