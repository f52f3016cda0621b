/*
 * Lets the user confirm or change a remembered pair of dates, with the work date standing in for
 * one not yet stored, and saves both once neither is blank.
 */
#include "closing/interval_dialog.h"

#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

namespace {
constexpr const char* kSkladPar = "par\\Sklad.par";
}

bool AskCardInterval(std::string& from, std::string& to) {
    std::string today = UnformatDate(WorkDate());
    std::string storedFrom = GetReg(kSkladPar, "Karty od"), storedTo = GetReg(kSkladPar, "Karty do");
    if (storedFrom.empty()) storedFrom = today;
    if (storedTo.empty()) storedTo = today;
    for (;;) {
        if (!PromptFields(30, 10, NoDialogCallback, "Datum Příjmu-Výdeje"_cp,
                          {"Výběr od [DD.MM.RR]"_cp, FormatDate6(storedFrom), "        do [DD.MM.RR]",
                           FormatDate6(storedTo)},
                          {{1, tDateCheck::Needed}, {2, tDateCheck::Needed}}))
            return false;
        std::string a = TypedDate6(gAnswers[0]), b = TypedDate6(gAnswers[1]);
        if (TrimRightBlanks(a).empty() || TrimRightBlanks(b).empty()) continue;
        SetReg(kSkladPar, "Karty od", a);
        SetReg(kSkladPar, "Karty do", b);
        // Day-first text does not sort by date, so the caller gets the year in front: 311224
        // becomes 241231. The stored copies keep the day first, as FormatDate6 shows them in the
        // next dialog.
        from = SwapDate6(a);
        to = SwapDate6(b);
        return true;
    }
}
