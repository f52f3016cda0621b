// The imports from the old generic list and the bulk changes of the lists' menus.
#include "code_list_fixture.h"

#include "codebooks/generic_code_list.h"

#include <gtest/gtest.h>

namespace {

tCodebookEntry Entry(const std::string& type, const std::string& key, const std::string& level,
                     const std::string& kind, std::vector<std::string> values, const std::string& date = "250301") {
    tCodebookEntry entry;
    entry.ListType.Set(type);
    entry.Key.Set(key);
    entry.Level.Set(level);
    entry.LineKind.Set(kind);
    // Short value lists are filled up to the five fields. Each value is cut to six characters at
    // most by its field, so callers split longer texts themselves, as "Hlavni" and " sklad".
    values.resize(5);
    for (std::size_t k = 0; k < 5; ++k) entry.U[k] = CStr<6>(Padded(values[k], 6));
    entry.Date.Set(date);
    return entry;
}

class CodeListChangesTest : public tCodeListTest {
protected:
    // Opens the list's menu with a right click on the grid and takes its entry number item.
    void Menu(int item) {
        // The keys are only queued here and take effect once ShowModal runs. The item is reached
        // by counting from the top, so item 3 is two Downs and an Enter; an entry inserted higher
        // in the menu would shift the numbers used in these tests.
        ui.ClickCell(10, 4, tMouseButton::Right);
        for (int i = 1; i < item; ++i) ui.Key(vkDown);
        ui.Key(vkEnter);
    }
};

TEST_F(CodeListChangesTest, CostCentresFromTheOldCodebook) {
    // Only the lines of type 30 become cost centres. Lines with the same key build one centre:
    // kind 00 gives the name, joined from its pieces, and the date, while kind 10 gives the type,
    // activity, item range and account.
    WriteList("CI01.DTA", std::vector<tCodebookEntry>{
        Entry("10", "311000", "6", "00", {"Odbera"}),
        Entry("30", "100010", "5", "00", {"Hlavni", " sklad"}, "250302"),
        Entry("30", "100010", "5", "10", {"     T", "   ACT", "000100", "000199", "131000"}),
        Entry("30", "100100", "3", "00", {"Skupin", "a"}, "250303"),
        Entry("30", "100110", "5", "11", {"ABC"}),
    });
    WriteList("CI30.DTA", std::vector<tCostCentre>{Centre("00500", "Stávající"_cp)});
    OpenCostCentres();
    Menu(1);
    ui.Key(vkEscape);
    fCis30().ShowModal();

    // The code is the key without its first digit, 100010 giving 00010. The right-aligned values "
    // T" and "   ACT" arrive without their leading blanks.
    tCostCentre main = Centre("00010", "Hlavni sklad", " ", "131000", "250302");
    main.Type.Set("T");
    main.Activity.Set("ACT");
    main.ItemFrom.Set("000100");
    main.ItemTo.Set("000199");
    // Level 3 keeps three characters of the code and puts dots for the rest, so 100100 becomes
    // "001..", and the centre carries the mark A.
    tCostCentre group = Centre("001..", "Skupina", "A", "      ", "250303");
    // This key has a kind 11 line but no kind 00 line, so its name stays empty and its date is
    // 260315, not the 250301 of the line.
    tCostCentre store = Centre("00110", "", " ", "      ", "260315");
    store.Name2.Set(Padded("STR:ABC", 30));
    EXPECT_BYTES(ReadBytes("CI30.DTA"), Bytes<tCostCentre>({Centre("00500", "Stávající"_cp), main, group, store}))
        << "appended in CI01 order, not merged";

    // One entry is no list: nothing is imported.
    WriteList("CI01.DTA", std::vector<tCodebookEntry>{Entry("30", "100020", "5", "00", {"Jeden"})});
    std::string before = ReadBytes("CI30.DTA");
    Menu(1);
    ui.Key(vkEscape);
    fCis30().ShowModal();
    EXPECT_BYTES(ReadBytes("CI30.DTA"), before);
}

TEST_F(CodeListChangesTest, AccountsFromTheOldCodebook) {
    // Only type 10 at level 6 is imported: 310000 at level 5 and the type 30 line leave no record.
    WriteList("CI01.DTA", std::vector<tCodebookEntry>{
        Entry("10", "311000", "6", "00", {"Odbera", "tele"}, "250304"),
        Entry("10", "311000", "6", "10", {"abcdef", "ghijkl", "m  nop", "     q", "     r"}),
        Entry("10", "311000", "6", "11", {"", "stuvwx"}),
        Entry("10", "310000", "5", "00", {"Skupin"}),
        Entry("30", "100010", "5", "00", {"Sklad"}),
        Entry("10", "321000", "6", "00", {"Dodava", "tele"}, "250305"),
    });
    OpenChartOfAccounts();
    Menu(3);
    ui.Key(vkEscape);
    fCis10().ShowModal();
    tAccount customers = Account("311000", "Odberatele", "250304");
    // Each six-character value holds two fields with the second half first in this list: "abcdef"
    // gives debit "def" and credit "abc". The value "m  nop" splits into the one-character tax
    // mark "m" and the further line "nop".
    customers.BalanceDebit.Set("def");
    customers.BalanceCredit.Set("abc");
    customers.Result21.Set("jkl");
    customers.Result22.Set("ghi");
    customers.TaxResult.Set("m");
    customers.FurtherLine.Set("nop");
    customers.Correction.Set("q");
    customers.OpenItem.Set("r");
    // The second value of the kind 11 line is split the same way, "stuvwx" giving "vwx" and "stu".
    customers.Result24.Set("vwx");
    customers.Result25.Set("stu");
    EXPECT_BYTES(ReadBytes("CI10.DTA"), Bytes<tAccount>({customers, Account("321000", "Dodavatele", "250305")}));
}

TEST_F(CodeListChangesTest, BulkChanges) {
    // Five rotations give the codes back, in the order the file had.
    std::vector<tCostCentre> centres = {Centre("00010", "B"), Centre("12345", "A"), Centre("99001", "C")};
    WriteList("CI30.DTA", centres);
    OpenCostCentres();
    // Reads the codes from the file rather than from the open list, so the check inside the script
    // proves that each change is already on disk.
    auto codes = [this] {
        std::vector<std::string> all;
        for (const tCostCentre& c : Records<tCostCentre>(ReadBytes("CI30.DTA"))) all.push_back(c.Code.Get());
        return all;
    };
    // One run moves the first digit to the end, 12345 becoming 23451, so a five-digit code is back
    // after five runs.
    Menu(3);
    ui.Do([&] { EXPECT_EQ(codes(), (std::vector<std::string>{"00100", "23451", "90019"})); });
    for (int i = 0; i < 4; ++i) Menu(3);
    ui.Key(vkEscape);
    fCis30().ShowModal();
    EXPECT_EQ(codes(), (std::vector<std::string>{"00010", "12345", "99001"}));

    tMovementKey key = MovementKey("200", "Výdej"_cp);
    tMovementAccounts row = key.Rows[0];
    row.StockAccount.Set("623456");
    row.Account.Set("625111");
    row.DeviationAccount.Set("61 222");
    key.Rows[0] = row;
    row.StockAccount.Set("611000");
    row.Account.Set("624");
    row.DeviationAccount.Set("581000");
    key.Rows[9] = row;
    WriteList("CI15.DTA", std::vector<tMovementKey>{key});
    OpenMovementKeys();
    Menu(2);
    ui.Key(vkEscape);
    fCis15().ShowModal();
    tMovementKey recoded = Records<tMovementKey>(ReadBytes("CI15.DTA")).at(0);
    auto accounts = [](const tMovementAccounts& r) {
        return r.StockAccount.Get() + "|" + r.Account.Get() + "|" + r.DeviationAccount.Get();
    };
    // Only the leading three digits are recoded and the rest is kept: 623456 becomes 587456,
    // 611000 becomes 581000 and the bare 624 becomes 588. 625111, "61 222" with its blank third
    // place, and 581000 match no rule and stay.
    EXPECT_EQ(accounts(recoded.Rows[0]), "587456|625111|61 222");
    EXPECT_EQ(accounts(recoded.Rows[9]), "581000|588|581000");
    EXPECT_EQ(recoded.ChangeDate.Get(), "260315");

    // "Posun analytiku" on the marked account only; "22 ->24" on all; neither stamps the date.
    tAccount first = Account("123456", "Marked"), second = Account("200000", "Other");
    first.Result22.Set("A22");
    second.Result22.Set("B22");
    WriteList("CI10.DTA", std::vector<tAccount>{first, second});
    OpenChartOfAccounts();
    fCis10().GoToRecord(1, 1);
    // Insert marks record 1, which limits the next menu item to it. The last three digits then
    // turn by one place, 123456 becoming 123645, while 200000 stays.
    ui.Key(vkInsert);
    Menu(2);
    Menu(4);
    ui.Key(vkEscape);
    fCis10().ShowModal();
    std::vector<tAccount> accountsAfter = Records<tAccount>(ReadBytes("CI10.DTA"));
    ASSERT_EQ(accountsAfter.size(), 2u);
    EXPECT_EQ(accountsAfter[0].Account.Get(), "123645");
    EXPECT_EQ(accountsAfter[1].Account.Get(), "200000");
    // The value of Result22 arrives in Result24 on both records, so this change does not depend on
    // the mark.
    EXPECT_EQ(accountsAfter[0].Result24.Get(), "A22");
    EXPECT_EQ(accountsAfter[1].Result24.Get(), "B22");
    EXPECT_EQ(accountsAfter[0].ChangeDate.Get(), "250101");
    EXPECT_FALSE(fCis10().IsMarked(1));
}

}  // namespace
