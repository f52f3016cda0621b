/*
 * Converts report quantities into one unit chosen by the user. AskTrackedUnit obtains and stores
 * the unit, tTrackedUnitFactors loads the group file and finds the factor of a group, and
 * ToTrackedUnit divides by it. A factor of 0 means no conversion throughout, so a missing group or
 * a failed read of the file leaves quantities as they are.
 */
#include "stock/tracked_unit.h"

#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/search_sort.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"

#include <cmath>
#include <cstring>

namespace {
std::string GroupFilePath() { return DataPath("dlskup.dta"); }
}  // namespace

std::string NormalizeTrackedUnit(const std::string& answer) {
    // The cut comes before the trim, so leading blanks use up places: two blanks and ten letters
    // keep eight letters.
    std::string unit = UpperCz(StripAccents(answer.substr(0, 10)));
    if (!TrimLeftBlanks(unit).empty()) unit = TrimLeftBlanks(unit);
    return unit;
}

std::string StoredTrackedUnit() { return PadStr(GetJobParam("SLMJ1"), "L", " ", 8) + PadStr(GetJobParam("SLMJ2"), "L", " ", 2); }

void StoreTrackedUnit(const std::string& unit) {
    SetJobParam("SLMJ1", unit.substr(0, 8));
    // substr(8, 2) throws on a text shorter than 8, hence the size test; "KG" stores an empty
    // SLMJ2.
    SetJobParam("SLMJ2", unit.size() > 8 ? unit.substr(8, 2) : std::string());
}

bool AskTrackedUnit(std::string& unit) {
    unit.clear();
    if (FileLength(GroupFilePath()) <= 0) return false;
    if (!AskYesNo(0, 0, "Přejete si provést přepočet na zvolenou měrnou jednotku"_cp)) return false;
    std::string answer = StoredTrackedUnit();
    // A false return here leaves unit empty and the unit in master.job unchanged.
    if (!PromptText(10, 10, " Zadejte sledovanou měrnou jednotku: "_cp, answer)) return false;
    unit = NormalizeTrackedUnit(answer);
    StoreTrackedUnit(unit);
    unit.resize(10, ' ');
    return true;
}

double GroupUnitFactor(const tStockGroup& group, const std::string& unit) {
    std::string wanted = unit;
    wanted.resize(10, ' ');
    for (int k = 0; k < 6; ++k) {
        tGroupUnit pair = group.Units[k];
        if (UpperCz(Padded(pair.Unit)) == wanted && pair.Factor > 0.000009) return pair.Factor;
    }
    return 0;
}

bool Converts(double factor) { return std::fabs(factor) > 0.00001; }

// A quantity of 50 with factor 0.5 gives 100; with factor 0 it stays 50, and nothing is divided by
// zero.
double ToTrackedUnit(double quantity, double factor) { return Converts(factor) ? quantity / factor : quantity; }

tTrackedUnitFactors::tTrackedUnitFactors(std::string unit) : Unit(std::move(unit)) {
    Lock = std::make_unique<tFileLock>(GroupFilePath(), "");
    std::string bytes;
    if (ReadWholeFile(GroupFilePath(), bytes) != 0) return;
    // Only whole records count: the division drops a partial one at the end, and the copy below
    // takes its size from the result.
    Groups.resize(bytes.size() / sizeof(tStockGroup));
    if (!Groups.empty()) std::memcpy(Groups.data(), bytes.data(), Groups.size() * sizeof(tStockGroup));
}

double tTrackedUnitFactors::FactorOf(const std::string& groupCode) const {
    std::string wanted = UpperCz(groupCode);
    wanted.resize(3, ' ');
    if (wanted == "   " || Groups.empty()) return 0;
    int found = FindKey(wanted, 1, static_cast<int>(Groups.size()), 0, [this](int n) {
        return UpperCz(Padded(Groups[static_cast<std::size_t>(n - 1)].Code));
    });
    return found < 1 ? 0 : GroupUnitFactor(Groups[static_cast<std::size_t>(found - 1)], Unit);
}
