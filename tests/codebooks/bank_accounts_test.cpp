/*
 * Checks the bank account list: the conversion of old records on opening, the IBAN text built from
 * head, bank code and account number, and the editor's refusal of a repeated designation. Two
 * builders make records of the old and the new layout, which the tests write to bako.dta before
 * the list is opened. Keys are queued in ui first and played by ShowModal, so each script must
 * also contain the Escape that ends it. The list is reached through fBankKody() and not owned by
 * the fixture, so the teardown closes it.
 */
#include "codebooks/bank_accounts.h"

#include "code_list_fixture.h"
#include "codebooks/own_company.h"

#include <filesystem>

namespace {

tOldBankAccount OldAccount(const std::string& bank, const std::string& ibanHead) {
    tOldBankAccount old;
    old.Designation.Set("A");
    old.BankName.Set(bank);
    old.Account.Set("19-2000145399");
    old.BankCode.Set("0800");
    old.Swift.Set("KOMBCZPP");
    old.Balance = 1234.5;
    old.Currency.Set("CZK");
    old.LedgerAccount.Set("221000");
    old.IbanHead.Set(ibanHead);
    return old;
}

tBankAccount BankAccount(const std::string& designation, const std::string& bank, const std::string& account) {
    // The braces value-initialise the fields that are not set below; the record goes to the file
    // as raw bytes.
    tBankAccount a{};
    a.Designation.Set(designation);
    a.BankName.Set(Padded(bank, 20));
    a.Account.Set(Padded(account, 19));
    return a;
}

class BankAccountsTest : public tCodeListTest {
protected:
    void TearDown() override {
        fBankKody().CloseList();
        tCodeListTest::TearDown();
    }
};

TEST_F(BankAccountsTest, OldFileBecomesTheNewLayoutWithoutRecordsWithoutABank) {
    // The two records differ only in the bank name. The one with an empty name is dropped, which
    // leaves a count of 1.
    WriteList("bako.dta", std::vector<tOldBankAccount>{OldAccount("Komerční banka"_cp, "CZ6508000000"),
                                                       OldAccount("", "CZ6508000000")});
    OpenBankAccounts();
    EXPECT_EQ(fBankKody().RecordCount, 1);
    EXPECT_BYTES(ReadBytes("bako.dta"), GoldenBytes("codebooks/bako_converted.dta"));
}

TEST_F(BankAccountsTest, FilesOfTheNewLayoutOrWithoutAFullIbanHeadStay) {
    std::vector<std::string> files = {
        Bytes(std::vector<tBankAccount>{BankAccount("A", "Banka", "123")}),  // 164 bytes: never converted
        Bytes(std::vector<tOldBankAccount>{OldAccount("Banka", "CZ65")}),  // head not full
    };
    for (const std::string& bytes : files) {
        WriteBytes("bako.dta", bytes);
        // Called directly, without opening the list, so that only the conversion itself could
        // change the bytes.
        ConvertOldBankAccounts();
        EXPECT_BYTES(ReadBytes("bako.dta"), bytes);
    }
}

TEST_F(BankAccountsTest, IbanGroupsPrefixNumberAndCode) {
    struct Case {
        std::string account, expected;
    };
    // The prefix is filled to six digits and the number to ten: 19-2000145399 gives 000019 and
    // 2000145399, which follow CZ65 and 0800 in groups of four.
    std::vector<Case> cases = {
        {"19-2000145399", "CZ65 0800 0000 1920 0014 5399"},
        {"2000145399", "CZ65 0800 0000 0020 0014 5399"},      // no prefix: six zeros
        {"145399", "CZ65 0800 0000 0000 0014 5399"},
        {"19-2000145399/0100", "CZ65 0800 0000 1920 0014 5399"},  // the code behind "/" is dropped
    };
    for (const Case& c : cases) EXPECT_EQ(FormattedIban("CZ6508000000", "0800", c.account), c.expected) << c.account;
}

// The designation told twice keeps the editor from saving, though the message only warns.
TEST_F(BankAccountsTest, SecondAccountWithTheSameDesignationIsNotSaved) {
    WriteList("bako.dta", std::vector<tBankAccount>{BankAccount("A", "Banka", "123")});
    std::string before = ReadBytes("bako.dta");
    OpenBankAccounts();
    // The warning comes on leaving the field and again when F2 stops on it.
    ui.Key(vkF4).Text("A").Key(vkTab).Key(vkEnter).Key(vkF2).Key(vkEnter).Key(vkEscape).Key(vkEscape);
    fBankKody().ShowModal();
    EXPECT_BYTES(ReadBytes("bako.dta"), before);
    EXPECT_EQ(std::count(ui.Log.begin(), ui.Log.end(), "message: " + "Pozor, stejné označení bankovního účtu"_cp), 2);

    // A free designation brings no warning, so no Enter is needed to answer one. F2 saves and
    // leaves the editor, and a single Escape then ends the list.
    ui.Key(vkF4).Text("B").Key(vkTab).Key(vkF2).Key(vkEscape);
    fBankKody().ShowModal();
    EXPECT_EQ(ReadBytes("bako.dta").size(), 2 * sizeof(tBankAccount));
}

// The editors' help lines are shown in the program's code page like every other text.
TEST_F(BankAccountsTest, TheEditorsHelpLinesAreInTheProgramsCodePage) {
    OpenBankAccounts();
    EXPECT_EQ(fBankKody().EditorHelpLine, " Esc = ven    F2 = zápis na disk "_cp);
    OpenOwnCompany();
    EXPECT_EQ(fFMA().EditorHelpLine, " F2=zápis na disk  >Enter  ESC=ven "_cp);
    fFMA().CloseList();
}

}  // namespace
