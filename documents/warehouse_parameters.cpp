/*
 * Lets the user edit the warehouse options and switches the warehouse to average prices. The
 * options are driven by one table: ShownValue turns each stored key into the A/N answer offered,
 * and StoreAnswer turns the answer back into a key value. Prompts leave their answers in the
 * shared gAnswers, in the order of the fields. The switch works under locks, writes the files
 * first and changes the program's own state only once those writes have succeeded.
 */
#include "documents/warehouse_parameters.h"

#include "documents/document_records.h"
#include "documents/pipeline_keys.h"
#include "framework/dialog_results.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <vector>

namespace {

enum class tShown {
    SetIsYes,    // "A" when the key is set
    EmptyIsYes,  // "A" when the key is empty; stored "N" for no
    NoStore,     // option 5: always "N", opens the warehouses window
};

struct tParameter {
    const char* Caption;  // UTF-8; option 2 gets the currency
    const char* Key;
    // True keeps the key with the parameters of the data folder, false with those GetJobParam
    // reads. KeyValue and StoreKey must both follow it, or an answer would be saved where it is
    // not looked for.
    bool InData;
    tShown Shown;
};

// The order is part of the contract: answers are matched to entries by position, and
// EditWarehouseParameters takes answers[4] as the answer to option 5. An entry inserted before it
// would shift that index.
const std::vector<tParameter>& Parameters() {
    static const std::vector<tParameter> parameters = {
        {"  1. Dodací listy tisknout jako daňové doklady A/N"_utf8, "SKDLDADO", false, tShown::SetIsYes},
        {"  2. Na dokladech (faktury, pokl. dokl., dod. listy) uvádět slevu v "_utf8, "SKSLEVA", false, tShown::SetIsYes},
        {"  3. Dovolit výběr výdejek z minulých uzávěrek pro prodej a fakturaci A/N"_utf8, "DLSKMU", false, tShown::SetIsYes},
        {"  4. Dovolit záporné stavy na skladech (neplatí pro průměrné ceny) A/N"_utf8, "SKZAPOR", true, tShown::EmptyIsYes},
        {"  5. Nastavit výběr skladů pro prodej "_utf8, "", false, tShown::NoStore},
        {"  6. Na dokladech (faktury, pokl. doklady) uvádět seznam výdejek A/N "_utf8, "SKTIVY", false, tShown::EmptyIsYes},
        {"  7. Na dodacích listech tisknout místo fakturace A/N "_utf8, "DLTIMF", false, tShown::SetIsYes},
        {"  8. U výdejek z faktur a pokladny dávat do zakázky místo dodání A/N "_utf8, "DLMDVY", true, tShown::SetIsYes},
        {"  9. Prodeje za hotové a fakturaci ihned odepisovat ze skladů A/N "_utf8, "PRDOSK", true, tShown::SetIsYes},
        {" 10. Nevybírat výdejky pro fakturaci a prodej za hotové "_utf8, "SKNESVIT", false, tShown::SetIsYes},
        {" 11. Při prodeji ze skladů zobrazovat rezervovaná množství "_utf8, "SKREZERV", true, tShown::SetIsYes},
        {" 12. Při změně ceníku přepočítat všechny řádky DL v Odbytu "_utf8, "DLZMCENI", false, tShown::SetIsYes},
        {" 13. Při vytváření výdejek z fakturace použít střed. prodeje z pol. A/N "_utf8, "SKSTPROD", true, tShown::SetIsYes},
    };
    return parameters;
}

std::string KeyValue(const tParameter& p) {
    return p.InData ? GetJobParamIn(DataPath(""), p.Key) : GetJobParam(p.Key);
}

void StoreKey(const tParameter& p, const std::string& value) {
    if (p.InData) SetJobParamIn(DataPath(""), p.Key, value);
    else SetJobParam(p.Key, value);
}

// The same empty key reads differently by kind: an empty SKTIVY shows "A", an empty SKSLEVA shows
// "N". Under average prices SKZAPOR shows "N" whatever is stored, so that test comes before the
// key is read.
std::string ShownValue(const tParameter& p) {
    if (p.Shown == tShown::NoStore) return "N";
    if (std::string(p.Key) == "SKZAPOR" && gAveragePrices) return "N";
    bool set = !KeyValue(p).empty();
    if (p.Shown == tShown::EmptyIsYes) return set ? "N" : "A";
    return set ? "A" : "N";
}

// The inverse of ShownValue, except that under average prices SKZAPOR is emptied whatever the
// answer. For EmptyIsYes a yes must be stored as the empty value, because any text in the key
// counts as no.
void StoreAnswer(const tParameter& p, bool yes) {
    if (p.Shown == tShown::NoStore) return;
    if (std::string(p.Key) == "SKZAPOR" && gAveragePrices) return StoreKey(p, "");
    if (p.Shown == tShown::EmptyIsYes) return StoreKey(p, yes ? "" : "N");
    StoreKey(p, yes ? "A" : "");
}

// Only the first letter counts, in either case; an empty answer is a no.
bool Yes(const std::string& answer) { return UpperCz(answer).substr(0, 1) == "A"; }

// The five warehouses offered for sale (F5 of the sales program); an answer that is not empty,
// all blanks or five characters long is not stored.
void EditSaleWarehouses() {
    // Captions and values alternate, so five warehouses give ten strings but five answers.
    std::vector<std::string> pairs;
    for (int n = 1; n <= 5; ++n) {
        std::string value = GetJobParamIn(DataPath(""), "DLSKV" + std::to_string(n));
        pairs.push_back("                         " + std::to_string(n) + ". sklad ");
        pairs.push_back(value.empty() ? Spaces(5) : value);
    }
    if (!PromptFields(30, 12, NoDialogCallback, " Zadejte ravoro, které zobrazovat při prodeji na kl. F5 "_cp, pairs))
        return;
    for (int n = 1; n <= 5; ++n) {
        // Answers are cut to five characters after upper-casing. An empty answer overwrites the
        // old value, while a short one such as "12" leaves the stored warehouse as it was.
        std::string answer = UpperCz(gAnswers[static_cast<std::size_t>(n - 1)]).substr(0, 5);
        if (answer.empty() || answer == Spaces(answer.size()) || answer.size() == 5)
            SetJobParamIn(DataPath(""), "DLSKV" + std::to_string(n), answer);
    }
}

void WriteState(const tWarehouseState& state) {
    std::string bytes(reinterpret_cast<const char*>(&state), sizeof state);
    if (int error = WriteFileAtomically(DataPath(kWarehouseStateFile), bytes)) throw tIoError(error, kWarehouseStateFile);
}

}  // namespace

void ParameterFieldHelp(int field) {
    ShowHelpTopic("\\sk\\sk", field == 0 ? "Nastavení"_cp : std::to_string(field) + ".");
}

void EditWarehouseParameters() {
    std::vector<std::string> pairs;
    for (const tParameter& p : Parameters()) {
        std::string caption = Utf8ToCp1250(p.Caption);
        if (std::string(p.Key) == "SKSLEVA") caption += gCurrency + " A/N ";
        pairs.push_back(caption);
        pairs.push_back(ShownValue(p));
    }
    if (!PromptFields(10, 10, ParameterFieldHelp, " Zadejte parametry "_cp, pairs)) return;
    // Copied because EditSaleWarehouses, called at the end, opens a prompt of its own whose
    // answers arrive in the same gAnswers.
    std::vector<std::string> answers(gAnswers.begin(), gAnswers.begin() + static_cast<std::ptrdiff_t>(Parameters().size()));
    for (std::size_t i = 0; i < Parameters().size(); ++i) StoreAnswer(Parameters()[i], Yes(answers[i]));
    // A waiting set of generated issues was made under the old parameters.
    ClearPipelineKey(tPipelineKey::WaitingSet);
    MarkWaitingSetPostable(false);
    if (Yes(answers[4])) EditSaleWarehouses();
}

void SwitchToAveragePrices() {
    // Without a warehouse state file there is no valuation to switch, so the question is not even
    // asked.
    if (FileLength(DataPath(kWarehouseStateFile)) < 1) return;
    if (!AskYesNo(30, 12, "Opravdu přejít na oceňování v průměrných cenách"_cp)) return;
    // Looked up before the lock is requested, so that the refusal can name who is working in the
    // warehouses.
    std::string holder = LockHolder(DataPath("SKxxx.DTA"));
    if (!holder.empty()) {
        ShowWarning("Ve skladech pracuje "_cp + holder + " -> nelze provést"_cp);
        return;
    }
    try {
        // Both lock objects belong to the try block: they last through all the writes below and
        // are destroyed on the early return or when a write throws.
        tFileLock store(DataPath("SKxxx.DTA"), "W");
        tUnskippableLock posting(DataPath("ZAPIS P-V"));
        tWarehouseState state = NewWarehouseState();
        // When the state cannot be read, nothing has been written yet and the valuation stays as
        // it was.
        if (!ReadWarehouseState(state)) return;
        // sk02.dta first: it decides the valuation at every start of the program.
        state.Valuation.Set("A");
        WriteState(state);
        // Set only after the state file is written: if WriteState throws, neither this key nor the
        // variables below are touched.
        SetJobParamIn(DataPath(""), "SKPRUM", "A");
        ClearPipelineKey(tPipelineKey::NoNegativeStock);
    } catch (const tIoError& error) {
        ShowWarning(WriteErrorText(error));
        return;
    }
    gAveragePrices = true;
    // Index 13 is the fourteenth character, so a shorter mask is padded with blanks before it is
    // written to.
    if (gDataEntryMask.size() < 14) gDataEntryMask.resize(14, ' ');
    gDataEntryMask[13] = ' ';
    gDataEntryMask[2] = '-';
    gFirstEntryCaption = " Příjem-Výdej"_cp;
    WriteProtocol("Prechod na na prumerne ceny ****************************");
    ShowWarning("Přechod na na průměrné ceny proveden"_cp);
}
