/*
 * Checks the own company record, which each user has in a file named after the user code, such as
 * fmw01.dta. The window is opened, and keys queued for it create the record, edit it, or pick
 * values from the bank account and operations lists. F2 in the editor saves, and the tests then
 * read the first record back from disk.
 */
#include "codebooks/own_company.h"

#include "code_list_fixture.h"
#include "codebooks/bank_accounts.h"
#include "codebooks/text_list.h"
#include "runtime/text_format.h"

#include <filesystem>

namespace {

class OwnCompanyTest : public tCodeListTest {
protected:
    // Some tests leave the window open, so it is closed here before the base clears up.
    void TearDown() override {
        fFMA().CloseList();
        tCodeListTest::TearDown();
    }
    // An empty file gives a zeroed record, so the comparison fails instead of reading past the
    // end.
    tOwnCompany OnFile(const std::string& name) {
        std::vector<tOwnCompany> records = Records<tOwnCompany>(ReadBytes(name));
        return records.empty() ? tOwnCompany{} : records[0];
    }
};

TEST_F(OwnCompanyTest, EachUserGetsRecordOneBeforeTheEditorOpens) {
    for (const char* user : {"01", "02"}) {
        // Set before opening, because the user code decides which file is opened.
        gUserCode = user;
        std::string file = std::string("fmw") + user + ".dta";
        OpenOwnCompany();
        ui.Key(vkEnter)
            .Do([&] { EXPECT_EQ(ReadBytes(file).size(), sizeof(tOwnCompany)) << "record 1 before the editor"; })
            .Key(vkEscape).Key(vkEscape);
        fFMA().ShowModal();
        fFMA().CloseList();
        EXPECT_EQ(OnFile(file).Adr1.Get(), std::string(30, ' ')) << user;
    }
    // The user code is global; left at "02", it would send later tests to another file.
    gUserCode = "01";
}

TEST_F(OwnCompanyTest, ChosenBankAccountOverwritesTheBankFieldsAndTheCurrency) {
    tBankAccount account{};
    account.Designation.Set("A");
    account.BankName.Set(Padded("Komerční banka"_cp, 20));
    account.Account.Set(Padded("19-2000145399", 19));
    account.BankCode.Set("0100");
    account.Swift.Set(Padded("KOMBCZPP", 15));
    account.Currency.Set("EUR");
    account.LedgerAccount.Set("000000");
    account.Iban.Set(Padded("CZ65 0100 0000 1920 0014 5399", 30));
    WriteList("bako.dta", std::vector<tBankAccount>{account});
    tOwnCompany own{};
    own.Adr1.Set(Padded("Moje firma", 30));
    own.BankName.Set(Padded("Stará banka"_cp, 20));
    own.Account.Set(Padded("111-222", 19));
    own.BankCode.Set("0300");
    own.Swift.Set(Padded("OLDSWIFT", 15));
    own.BankLedger.Set("000000");
    own.Iban.Set(Padded("CZ00", 30));
    // The currency is kept in Note1, so picking the account must turn CZK into EUR here.
    own.Note1.Set(Padded("CZK", 50));
    WriteList("fmw01.dta", std::vector<tOwnCompany>{own});
    OpenOwnCompany();
    ui.Key(vkEnter);
    // Eleven Tabs lead from field 1 to field 12, where Enter opens the bank accounts.
    for (int i = 1; i < 12; ++i) ui.Key(vkTab);
    ui.Key(vkEnter).ExpectTop("fBankKody").Key(vkEnter).Key(vkF2).Key(vkEscape);
    fFMA().ShowModal();
    tOwnCompany saved = OnFile("fmw01.dta");
    EXPECT_EQ(saved.BankName.Get(), account.BankName.Get());
    EXPECT_EQ(saved.Account.Get(), account.Account.Get());
    EXPECT_EQ(saved.BankCode.Get(), "0100");
    EXPECT_EQ(saved.Swift.Get(), account.Swift.Get());
    EXPECT_EQ(saved.Iban.Get(), account.Iban.Get());
    EXPECT_EQ(TrimRightBlanks(saved.Note1.Get()), "EUR");
    // The address is outside the bank fields and has to survive the pick.
    EXPECT_EQ(saved.Adr1.Get(), own.Adr1.Get());
}

TEST_F(OwnCompanyTest, OperationComesFromTheOperationsList) {
    tTextEntry first, second;
    first.Text.Set(Padded("Provoz Brno", 30));
    second.Text.Set(Padded("Provoz Praha", 30));
    WriteList("provozy.dta", std::vector<tTextEntry>{first, second});
    OpenOwnCompany();
    // Three Tabs lead to the field whose Enter opens the operations; Up selects the first of the
    // two entries, so Brno and not Praha is expected.
    ui.Key(vkEnter).Key(vkTab).Key(vkTab).Key(vkTab).Key(vkEnter).ExpectTop("fTXT1").Key(vkUp).Key(vkEnter)
        .Key(vkF2).Key(vkEscape);
    fFMA().ShowModal();
    EXPECT_EQ(OnFile("fmw01.dta").Adr2.Get(), Padded("Provoz Brno", 30));
}

}  // namespace
