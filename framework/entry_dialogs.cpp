/*
 * Runs two prompts and turns what the user picks or types into strings for the caller. Both read
 * their answers from the shared gAnswers, so it has to be read before another dialog runs. The
 * code picker maps line numbers of a fixed list to codes; the date dialog converts between the
 * year-first dates of the parameter file and the day-first dates on the screen.
 */
#include "framework/entry_dialogs.h"

#include "framework/dialog_results.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <vector>

void PickEuSummaryCode(std::string& code) {
    static const std::vector<std::string> kLines = {
        "- *** SOUHRNNÉ HLÁŠENÍ ********************"_cp,
        " 0 - dodání zboží do jiného členského státu"_cp,
        " 1 - přemístění obchodního majetku plátcem do jiného členského státu"_cp,
        " 2 - dodání zboží uvnitř EU, vyplňuje pouze prostřední osoba v rámci třístranného obchodu"_cp,
        " 3 - poskytnutí služby v jiném státě"_cp,
        "- *** REŽIM PLNĚNÍ ************************"_cp,
        " 0 - normální"_cp,
        " 1 - cestovní služby"_cp,
        " 2 - Použité zboží"_cp,
        "- *** PŘEDMĚT PLNĚNÍ **********************"_cp,
        "  1 - zlato",
        " 1a - zlato - zprostředkování dodání inv. zlata"_cp,
        "  3 - dodání nemovité věci"_cp,
        " 3a - dodání nemovité věci v nuceném prodeji"_cp,
        "  4 - stavební a montážní práce"_cp,
        " 4a - stavební a montážní práce - poskytnutí pracovníků"_cp,
        "  5 - odpady",
        "  6 - dodání zboží poskytnutého původně jako záruka"_cp,
        "  7 - Dodání zboží po postoupení výhrady vlastnictví"_cp,
        " 11 - emisní povolenky"_cp,
        " 12 - obilniny a techn. plodiny",
        " 13 - kovy",
        " 14 - mobilni telefony",
        " 15 - integrované obvody"_cp,
        " 16 - přenosná datová zařízení"_cp,
        " 17 - videokonzoly",
        " 18 - dodání certifikátu elektřiny"_cp,
        " 19 - dodání elektřiny soustavami nebo sítěmi obchodníkovi"_cp,
        " 20 - Dodání plynu soustavami nebo sítěmi obchodníkovi"_cp,
        " 21 - Služby elektronických komunikací"_cp,
    };
    code = "  ";
    int line = PickFromList(30, 14, NoDialogCallback, " Kódy "_cp, kLines);
    if (line >= 2 && line <= 5) code = FormatPicD("#@", line - 2);
    else if (line >= 7 && line <= 9) code = FormatPicD("#@", line - 7);
    else if (line >= 11 && line <= 30) code = gAnswers[0];
}

bool AskDateRange(const std::string& file, const std::string& caption, std::string& from, std::string& to) {
    // Padding before the cut gives 10 characters even when nothing is stored, so shown can take
    // its first six.
    auto stored = [&](const char* suffix) { return (GetReg(file, caption + suffix) + std::string(10, ' ')).substr(0, 10); };
    from = stored("_Od");
    to = stored("_Do");
    auto shown = [](const std::string& ymd) { return FormatDate6(SwapDate6(ymd.substr(0, 6))); };
    // With no first date the range starts before every date; it needs a last one.
    if (!PromptFields(20, 10, NoDialogCallback, caption, {" Datum od: ", shown(from), " Datum do: ", shown(to)},
                      {1, {2, tDateCheck::Needed}}))
        return false;
    // The typed digits are day first: 150324 becomes 240315 for the file.
    from = SwapDate6(TypedDate6(gAnswers[0]));
    to = SwapDate6(TypedDate6(gAnswers[1]));
    SetReg(file, caption + "_Od", from);
    SetReg(file, caption + "_Do", to);
    return true;
}
