#pragma once
// The journal editor over uc01.dta of the data folder, its popup items chosen as a person
// chooses them: Ctrl + right click on the list enables the locked ones, F10 opens the popup,
// Down to the item, Enter.
#include "tests/accounting/journal_editor_fixture.h"

#include "tests/golden_file.h"

#include <algorithm>

class JournalPopupTest : public JournalEditorTest {
protected:
    std::vector<tJournalEntry> Journal() { return Records<tJournalEntry>(ReadBytes(Data / "uc01.dta")); }
    void WriteJournal(const std::vector<tJournalEntry>& entries) { WriteBytes(Data / "uc01.dta", Bytes(entries)); }
    // The script so far runs in the editor over uc01.dta, which Esc then leaves.
    void Show() {
        Ui().Key(vkEscape);
        fUc().OpenJournal("SK000101", "uc01.dta");
        fUc().ShowModal();
        fUc().CloseList();
    }
    // The item of the popup, every item enabled.
    tHeadless& Item(const std::string& utf8Caption) {
        static const std::vector<std::string> enabled = {
            "Opis", "Setřízení zápisů", "Vnucení příznaku agendy", "Nastavení způsobu vkládání textu",
            "Kontrola datumu", "Záměna datumu", "Export pro PAP", "Oprava datumu - rok 2000", "Přepočet na EURa",
            "Vlož záznam", "RavelFonda-Tuplan", "Ravelfonda-211", "Přečíslování UP", "Oprava rozdílu 0.00",
            "Úprava PS ", "Přeúčtování Vorta 811", "221200-221700", "Oprava délky textu", "vyberdatum",
            "Kontrola MD-Dal", "Uprav šířky", "Export UC Vorta"};
        auto at = std::find(enabled.begin(), enabled.end(), utf8Caption);
        EXPECT_NE(at, enabled.end()) << utf8Caption;
        Ui().Click("sgRol", tMouseButton::Right, ssCtrl).Key(vkF10);
        for (auto k = enabled.begin(); k != at; ++k) Ui().Key(vkDown);
        return Ui().Key(vkEnter);
    }
    // Line k of a pick list, from its first.
    tHeadless& Pick(int k) {
        Ui().Key(vkHome);
        for (int i = 1; i < k; ++i) Ui().Key(vkDown);
        return Ui().Key(vkEnter);
    }
    // The records of the list marked with Insert, by number.
    tHeadless& Mark(std::vector<int> records) {
        Ui().Key(vkHome);
        int last = records.empty() ? 0 : *std::max_element(records.begin(), records.end());
        for (int n = 1; n <= last; ++n) Ui().Key(std::count(records.begin(), records.end(), n) ? vkInsert : vkDown);
        return Ui();
    }
    // A report file of the current folder by its name in any case; empty when there is none.
    std::string Report(const std::string& name) {
        for (const auto& entry : fs::directory_iterator(Start))
            if (UpperCz(entry.path().filename().string()) == UpperCz(name)) return ReadBytes(entry.path());
        return "";
    }
    size_t Count(const std::string& logged) { return std::count(Log.Log.begin(), Log.Log.end(), logged); }
};

// An entry with its own date, pairing datum and text.
inline tJournalEntry Dated(const std::string& agenda, const std::string& date, const std::string& debit,
                           const std::string& credit, double crowns, const std::string& pairing,
                           const std::string& text = "") {
    tJournalEntry e = Entry("SK0101", "01", debit, credit, crowns, agenda);
    e.Date.Set(date);
    e.Pairing.Set(pairing);
    if (!text.empty()) e.Text.Set(text);
    return e;
}

inline std::vector<std::string> Dates(const std::vector<tJournalEntry>& entries) {
    std::vector<std::string> dates;
    for (const tJournalEntry& e : entries) dates.push_back(e.Date.Get());
    return dates;
}

inline std::vector<std::string> Numbers(const std::vector<tJournalEntry>& entries) {
    std::vector<std::string> numbers;
    for (const tJournalEntry& e : entries) numbers.push_back(e.Up.Get() + "/" + e.Line.Get());
    return numbers;
}
