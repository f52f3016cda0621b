#pragma once
// The journal editor reached from line 4 of the accounting menu, over a batch that a test
// writes, with a chart of accounts and cost centres of its own.
#include "tests/accounting/accounting_fixture.h"

#include "accounting/batch_edit.h"
#include "accounting/journal_editor.h"
#include "accounting/posting_templates.h"
#include "codebooks/activities.h"
#include "codebooks/chart_of_accounts.h"
#include "tests/codebooks/account_records.h"
#include "tests/codebooks/cost_centre_records.h"

// A template whose ten lines are 131000/00001 to 321000/00001.
inline tPostingTemplate Template(const std::string& number, const std::string& name = "") {
    tPostingTemplate t{};
    t.Number.Set(number);
    t.Name.Set(Padded(name.empty() ? "Předkontace "_cp + number : name, 30));
    for (tTemplateLine& line : t.Lines) {
        line.DebitAccount.Set("131000");
        line.DebitCentre.Set("00001");
        line.CreditAccount.Set("321000");
        line.CreditCentre.Set("00001");
    }
    t.ChangeDate.Set("250101");
    return t;
}

class JournalEditorTest : public AccountingTest {
protected:
    void SetUp() override {
        AccountingTest::SetUp();
        gUserCode = "01";  // the settings were reset: the user's own locks are told by the code
        std::vector<tAccount> accounts;
        for (const char* number : {"131000", "321000", "501000", "604000"}) accounts.push_back(Account(number, "Účet "_cp + number));
        WriteBytes(Data / "CI10.DTA", Bytes(accounts));
        WriteBytes(Data / "CI30.DTA", Bytes(std::vector<tCostCentre>{Centre("00001", "Dílna"_cp), Centre("00200", "Sklad")}));
        tActivity job{};
        job.Code.Set(Padded("00001", 20));
        job.Name1.Set(Padded("Zakázka dílny"_cp, 50));
        job.Name2.Set(std::string(50, ' '));
        job.ChangeDate.Set("250101");
        WriteBytes(Data / "CI36.DTA", Bytes(std::vector<tActivity>{job}));
    }
    void TearDown() override {
        fUc().CloseList();
        AccountingTest::TearDown();
    }
    void Batch(const std::vector<tJournalEntry>& entries) { WriteBytes(Data / "skuc.dta", Bytes(entries)); }
    std::vector<tJournalEntry> Saved() { return Records<tJournalEntry>(FileBytes("skuc.dta")); }
    std::vector<tJournalEntry> WorkCopy() { return Records<tJournalEntry>(ReadBytes(Start / "opr.wrk")); }
    // The editor's box of a field while it is open.
    std::string Box(int field) { return fUc().EditorControls.at(static_cast<std::size_t>(field)).Edit->Text(); }
    // Tab from the first field to the given one of a new entry.
    tHeadless& ToField(int field) {
        for (int k = 1; k < field; ++k) Ui().Key(vkTab);
        return Ui();
    }
};

// Amounts in crowns of entries, for comparisons.
inline std::vector<double> Amounts(const std::vector<tJournalEntry>& entries) {
    std::vector<double> amounts;
    for (const tJournalEntry& e : entries) amounts.push_back(Currency::FromRaw(e.Amount).ToDouble());
    return amounts;
}

// The entries' texts without their trailing blanks.
inline std::vector<std::string> Texts(const std::vector<tJournalEntry>& entries) {
    std::vector<std::string> texts;
    for (const tJournalEntry& e : entries) texts.push_back(TrimRightBlanks(e.Text.Get()));
    return texts;
}
