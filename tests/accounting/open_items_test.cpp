// Open items made from journal entries, and the table of open-item accounts they are judged by.
#include "tests/accounting/open_items_fixture.h"

#include <algorithm>

namespace {

// Turns journal entries into open items and checks, for side 1 and side 2, whether an item comes
// out and what its fields, pairing key and bytes hold. The entries get a different centre and job
// on each side, so that swapped sides show. Which accounts count comes from a table that
// LoadOpenItemAccounts fills from CI10.DTA; the lookups answer from that table, so a test that
// rewrites the chart loads it again before asking.
tJournalEntry Sides(const std::string& debit, const std::string& debitCentre, const std::string& credit,
                    const std::string& creditCentre) {
    tJournalEntry e = Entry("SK0101", "03", debit, credit, 125.5);
    e.DebitCentre.Set(debitCentre);
    // Jobs are padded to 20 characters, which is why the checks trim the item's job before
    // comparing it.
    e.DebitJob.Set(Padded("MD-ZAKAZKA", 20));
    e.CreditCentre.Set(creditCentre);
    e.CreditJob.Set(Padded("DAL-ZAKAZKA", 20));
    return e;
}

}  // namespace

TEST_F(OpenItemsTest, EachSideOnAnOpenItemCounterAccountGivesItsItem) {
    struct Case {
        std::string Debit, DebitCentre, Credit, CreditCentre;
        int Side;
        bool Made;
        std::string Account, Centre, Job, Counter, CounterCentre, CounterJob, Key;
    };
    // Side 1 takes the debit as the item's own account and the credit as the counter account, side
    // 2 the reverse. The counter account decides: debit 311000 gives nothing for side 1, whose
    // counter account is 604000.
    const std::vector<Case> cases = {
        // Debit 311000 (code "0"): only side 2 has it at the counter place, the key unchanged.
        {"311000", "00001", "604000", "00200", 1, false, "", "", "", "", "", "", ""},
        {"311000", "00001", "604000", "00200", 2, true, "604000", "00200", "DAL-ZAKAZKA", "311000", "00001", "MD-ZAKAZKA",
         "000000000PR0001"},
        // Credit 321000 (code "3"): side 1, the key's first three from the counter centre.
        {"604000", "00001", "321000", "12345", 1, true, "604000", "00001", "MD-ZAKAZKA", "321000", "12345", "DAL-ZAKAZKA",
         "123000000PR0001"},
        {"604000", "00001", "321000", "12345", 2, false, "", "", "", "", "", "", ""},
        // Neither side open-item.
        {"604000", "00001", "131000", "00200", 1, false, "", "", "", "", "", "", ""},
        {"604000", "00001", "131000", "00200", 2, false, "", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Debit + "/" + c.Credit + " side " + std::to_string(c.Side));
        OpenItem item{};
        tJournalEntry entry = Sides(c.Debit, c.DebitCentre, c.Credit, c.CreditCentre);
        ASSERT_EQ(MakeOpenItem(entry, item, c.Side), c.Made);
        if (!c.Made) continue;
        EXPECT_EQ(item.Agenda.Get(), "SK");
        EXPECT_EQ(item.Up.Get() + item.Line.Get(), "SK010103");
        EXPECT_EQ(item.Account.Get(), c.Account);
        EXPECT_EQ(item.Centre.Get(), c.Centre);
        EXPECT_EQ(TrimRightBlanks(item.Job.Get()), c.Job);
        EXPECT_EQ(item.CounterAccount.Get(), c.Counter);
        EXPECT_EQ(item.CounterCentre.Get(), c.CounterCentre);
        EXPECT_EQ(TrimRightBlanks(item.CounterJob.Get()), c.CounterJob);
        EXPECT_EQ(item.Amount, entry.Amount);
        EXPECT_EQ(item.Date.Get(), "150724");
        EXPECT_EQ(item.PairingKey.Get(), c.Key);
        EXPECT_EQ(item.Period.Get(), "2407");
        EXPECT_EQ(item.Side, c.Side);
        std::string bytes(reinterpret_cast<const char*>(&item), sizeof item);
        // Byte 78 is the length, 6, and the six digits follow it. Ledger files hold these bytes as
        // they are, so a field resized before this one would shift the account in existing files.
        EXPECT_EQ(bytes.substr(78, 7), std::string("\x06", 1) + c.Counter) << "the open-item account at offset 78";
    }
}

TEST_F(OpenItemsTest, PairingKeysTakeAsManyCharactersOfTheCounterCentreAsTheCodeSays) {
    struct Case {
        char Code;
        std::string Key;
    };
    // Five characters from the centre stand before the ten passed first. Code 3 keeps 123 of 12345
    // and fills up to 12300; a blank code works like 0 and gives 00000.
    for (const Case& c : std::vector<Case>{{'0', "00000PR00000001"}, {'1', "10000PR00000001"}, {'3', "12300PR00000001"},
                                           {'5', "12345PR00000001"}, {' ', "00000PR00000001"}})
        EXPECT_EQ(PairingKey("PR00000001", "12345", c.Code), c.Key) << c.Code;
}

TEST_F(OpenItemsTest, AYearNeverSetGivesTheLetterOAndSeven) {
    SetJob("UCROK", "");
    SetJob("UCDAT", "11");
    ForgetOpenItemAccounts();
    OpenItem item{};
    // No load follows the forgetting, so MakeOpenItem has to bring the table in by itself for the
    // item to be made.
    ASSERT_TRUE(MakeOpenItem(Sides("604000", "00001", "321000", "12345"), item, 1));
    EXPECT_EQ(item.Period.Get(), "O711");
}

TEST_F(OpenItemsTest, TheTableStopsBefore2000AccountsAndFindsThemInAnUnsortedChart) {
    // Descending account numbers: a chart out of account order.
    std::vector<tAccount> chart;
    // Every twentieth of the 2200 accounts has a blank code, which leaves 2090 open-item accounts,
    // 91 more than the 1999 the table takes.
    for (int k = 2200; k >= 1; --k) chart.push_back(OpenItemAccount(std::to_string(300000 + k), k % 20 == 0 ? " " : "2"));
    WriteBytes(Data / "CI10.DTA", Bytes(chart));
    LoadOpenItemAccounts();
    EXPECT_EQ(OpenItemAccounts().Entries.size(), 1999u);
    // The whole log is compared, so the overflow must be announced once, not for each account left
    // out.
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"message: "s + "Více jak  2000 saldokontních účtů v čís. 10"_cp}));
    EXPECT_NE(ReadBytes(Data / "PROTOKOL.PRT").find("Přetečení počtu účtů"_cp), std::string::npos);
    // Every account the table kept is found, every other one is not.
    int found = 0;
    for (const tAccount& account : chart) {
        int at = FindOpenItemAccount(account.Account.Get());
        if (at >= 0) {
            ++found;
            EXPECT_EQ(OpenItemAccounts().Entries[static_cast<std::size_t>(at)].Account, account.Account.Get());
        }
    }
    EXPECT_EQ(found, 1999);
    EXPECT_EQ(FindOpenItemAccount("999999"), -1);

    std::vector<tAccount> small = {OpenItemAccount("900000", "1"), OpenItemAccount("311000", "0"),
                                   OpenItemAccount("604000", " "), OpenItemAccount("100000", "5")};
    WriteBytes(Data / "CI10.DTA", Bytes(small));
    LoadOpenItemAccounts();
    for (const char* account : {"900000", "311000", "100000"}) EXPECT_GE(FindOpenItemAccount(account), 0) << account;
    EXPECT_EQ(FindOpenItemAccount("604000"), -1);
    EXPECT_EQ(OpenItemCode("100000"), '5');

    // Without a chart there are no open-item accounts, and none is made for the suite.
    fs::remove(Data / "CI10.DTA");
    LoadOpenItemAccounts();
    // 100000 was found a moment ago, so -1 shows that a load without a chart empties the table
    // instead of keeping the old one.
    EXPECT_EQ(FindOpenItemAccount("100000"), -1);
    EXPECT_FALSE(fs::exists(Data / "CI10.DTA"));
}
