// The journal entry record and the numbering of entries.
#include "accounting/journal_entry.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "tests/record_bytes.h"

#include <gtest/gtest.h>

TEST(JournalEntryTest, TheNextNumberGoesOnInTheLineThenInTheUp) {
    struct Case {
        const char* from;
        std::optional<std::string> next;
    };
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    for (const Case& c : {Case{"SK010199", "SK010201"}, Case{"SK010105", "SK010106"}, Case{"00000101", "00000102"},
                          Case{"SK999998", "SK999999"}, Case{"SK999999", std::nullopt}}) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(NextEntryNumber(c.from), c.next);
    }
    // The log is shared by all cases, so this also proves that the other four gave no warning.
    EXPECT_EQ(log.Log, std::vector<std::string>{"warning: " + "Přetečení čísla účetního předpisu SK9999"_cp});
}

TEST(JournalEntryTest, AnEntryGoesToItsBytesAndBack) {
    tJournalEntry entry = BlankJournalEntry();
    entry.Agenda.Set("SK");
    entry.Up.Set("SK0101");
    entry.Line.Set("07");
    entry.Text.Set("DP 201 Vratka"_cp);
    entry.DebitAccount.Set("131000");
    entry.CreditAccount.Set("504000");
    entry.Amount = -12'345'678;
    entry.Date.Set("310724");
    entry.Pairing.Set("0000VY0042");
    std::string bytes = Bytes(std::vector<tJournalEntry>{entry});
    // Texts take a length byte and their full width, so the offsets below are fixed: Up starts at
    // 3, after 1 + 2 bytes of agenda.
    ASSERT_EQ(bytes.size(), 138u);
    EXPECT_EQ(bytes.substr(0, 3), "\x02SK");
    EXPECT_EQ(bytes.substr(3, 7), "\x06SK0101");
    // The amount: little-endian two's complement at 112.
    EXPECT_EQ(bytes.substr(112, 8), std::string("\xB2\x9E\x43\xFF\xFF\xFF\xFF\xFF", 8));
    // The literal is split because the hex escape would otherwise take in the zeros that follow.
    EXPECT_EQ(bytes.substr(127, 11), "\x0A" "0000VY0042");
    // Bytes past a text's length are blanks.
    EXPECT_EQ(bytes.substr(14 + 13, 17), std::string(17, ' '));
    tJournalEntry back = Records<tJournalEntry>(bytes).at(0);
    EXPECT_EQ(back.Amount, -12'345'678);
    EXPECT_EQ(back.Text.Get(), "DP 201 Vratka"_cp);
    EXPECT_EQ(back.Pairing.Get(), "0000VY0042");
}
