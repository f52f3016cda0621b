// The reconciliations of the stock documents with the journal and of the two programs'
// listings: which lines each prints, and the first-match rules the look-ups keep.
#include "backup/toolbox/reconciliations.h"

#include "platform/codepage.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

namespace {

// Every reconciliation below is run for this account. ReconHeader debits the same number by
// default, so a header built without accounts counts on the debit side.
const std::string kAccount = "112300";

// Line is fixed at "01", which is why the expected lines name entries as "SK0002/01". The date is
// written day, month, year and equals ReconHeader's default, so entries and documents differ only
// in what a test sets.
tJournalEntry ReconEntry(const std::string& up, const std::string& debit, const std::string& credit, double crowns,
                         const std::string& pairing) {
    tJournalEntry entry = BlankJournalEntry();
    entry.Up.Set(up);
    entry.Line.Set("01");
    entry.DebitAccount.Set(debit);
    entry.CreditAccount.Set(credit);
    // The entry stores the raw scaled integer of the currency, 10000 units to the crown, so 100
    // crowns become 1000000. ReconHeader assigns its amount as a plain double instead.
    entry.Amount = Currency::FromDouble(crowns).Raw;
    entry.Date.Set("150118");
    entry.Pairing.Set(pairing);
    return entry;
}

tDocHeader ReconHeader(const std::string& number, double amount, const std::string& debit = "112300",
                       const std::string& credit = "321000", const std::string& date = "150118") {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.MovementKind.Set("101");
    header.DocNo.Set(number);
    header.DocDate.Set(date);
    header.Amount = amount;
    header.DebitAccount.Set(debit);
    header.CreditAccount.Set(credit);
    return header;
}

// Expected lines are built with FormatPic and this same picture, so the tests fix the order, the
// amounts and the blanks between them, not how a number is formatted.
const char* kPicture = "### ### ###.##-";

}  // namespace

// An entry counts with its own sign and a document with the opposite one, so a rightly posted
// group adds up to zero: PR0001 gives 100 - 100 on the debit side, VY0001 gives 20 - 20 on the
// credit side. Only PR0002, with -50 and no entry, is left to print.
TEST(ServiceJournalPairing, GroupsWhoseStockSidesDifferArePrinted) {
    std::vector<tDocHeader> headers{ReconHeader("PR0001", 100), ReconHeader("PR0002", 50),
                                    ReconHeader("VY0001", 20, "501000", "112300")};
    // PR0001 posted right, PR0002 not at all, VY0001 posted right; one entry of another account.
    std::vector<std::vector<tJournalEntry>> journals{
        {ReconEntry("SK0001", "112300", "321000", 100, "0000PR0001"), ReconEntry("SK0002", "501000", "321000", 9, "0000XX")},
        {ReconEntry("SK0003", "501000", "112300", 20, "0000VY0001")}};
    std::vector<tJournalEntry> collected = CollectPairingJournal(journals, headers, kAccount);
    // Two entries and three headers. SK0002 is left out because neither of its accounts is
    // kAccount.
    ASSERT_EQ(collected.size(), 5u);
    // The headers follow the entries, so index 2 is the first header turned into an entry: its
    // number is filled to ten characters with zeros in front, its agenda is "PV" and its 100
    // crowns are negated.
    EXPECT_EQ(collected[2].Pairing.Get(), "0000PR0001");
    EXPECT_EQ(collected[2].Agenda.Get(), "PV");
    EXPECT_EQ(int64_t(collected[2].Amount), -1000000);
    // The second line is the total. Its 11 blanks stand in for the ten characters of the pairing
    // and the blank after it.
    EXPECT_EQ(PairingDifferenceLines(collected, kAccount),
              (std::vector<std::string>{"0000PR0002 " + FormatPic(kPicture, -50) + FormatPic(kPicture, 0),
                                        std::string(11, ' ') + FormatPic(kPicture, -50) + FormatPic(kPicture, 0)}));
    // A list of one record gives no lines at all, not even the total, although its amount is not
    // zero.
    EXPECT_TRUE(PairingDifferenceLines({collected[0]}, kAccount).empty());

    tDocHeader texted = ReconHeader("PR0003", 1);
    texted.Text.Set("Nákup materiálu"_cp);
    texted.OutsideDocNo.Set("DL-77");
    // The text and the outside number are joined by one blank and filled with blanks to 30
    // characters. The literal is one blank too long, so it is cut to 30 after the conversion by
    // _cp.
    EXPECT_EQ(EntryOfHeader(texted).Text.Get(), "Nákup materiálu DL-77          "_cp.substr(0, 30));
}

// The limit is strict: 101 against 100 differs by exactly 1.00 and passes, while 101.01 is
// reported. SK0004 shares its pairing with SK0003 but does not touch the account, so it gives no
// line.
TEST(ServiceJournalAgainstDocuments, DifferencesAboveOneCrownAndEntriesWithoutDocuments) {
    std::vector<tDocHeader> headers{ReconHeader("PR0001", 100), ReconHeader("PR0002", 100), ReconHeader("PR0001", 50)};
    headers[0].OutsideDocNo.Set("DL1");
    headers[2].OutsideDocNo.Set("DL3");
    std::vector<tJournalEntry> journal{ReconEntry("SK0001", "112300", "321000", 101, "0000PR0002"),  // 1.00: passes
                                       ReconEntry("SK0002", "112300", "321000", 101.01, "0000PR0001"),
                                       ReconEntry("SK0003", "501000", "112300", 5, "0000VY0009"),
                                       ReconEntry("SK0004", "501000", "999999", 5, "0000VY0009")};
    std::vector<std::string> lines = JournalAgainstDocuments(journal, headers, kAccount);
    std::string entryAmount = FormatPic(kPicture, 101.01);
    // The numbers after "UC:" and before "nesedi" are positions counted from 1 in the journal and
    // in the headers. In the total, SK0002 counts once for each header it was compared with: 2 x
    // 101.01 = 202.02 against 50 + 100 = 150, leaving 52.02. The entry that passed and the one not
    // found are not in the sums.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "kontrola UC - PV", std::string(27, '-'),
                         // both headers PR0001 differ, the last one first
                         "UC:     2 SK0002/01 PV: DL3     3 nesedi castka MD " + entryAmount + FormatPic(kPicture, 50),
                         "UC:     2 SK0002/01 PV: DL1     1 nesedi castka MD " + entryAmount + FormatPic(kPicture, 100),
                         "UC Dal:     3 SK0003/01" + FormatPic(" ### ### ###.##-", 5) + " se nenasel",
                         std::string(57, ' ') + FormatPic(kPicture, 202.02) + FormatPic(kPicture, 150) +
                             FormatPic(kPicture, 52.02)}));
    // With no entries the title, the rule and the total line are still printed.
    EXPECT_EQ(JournalAgainstDocuments({}, headers, kAccount).size(), 3u);
}

// Here the documents lead and are looked up by their outside number, FA1. The one dated 311217 is
// passed over and the one dated 010118 is compared. The last entry of the pairing decides: SK0003
// with 90 gives a difference, whereas SK0001 with 100 would have agreed.
TEST(ServiceJournalAgainstDocuments, DocumentsOf2018OnAgainstTheLastEntryOfTheirPairing) {
    std::vector<tDocHeader> headers{ReconHeader("PR0001", 100, "112300", "321000", "311217"),
                                    ReconHeader("PR0002", 100, "112300", "321000", "010118")};
    headers[0].OutsideDocNo.Set("FA1");
    headers[1].OutsideDocNo.Set("FA1");
    std::vector<tJournalEntry> journal{ReconEntry("SK0001", "112300", "321000", 100, "FA1"),
                                       ReconEntry("SK0002", "501000", "321000", 7, "FA1"),
                                       ReconEntry("SK0003", "112300", "321000", 90, "FA1")};
    // The entries are narrowed to the account first, and positions are counted in that shorter
    // list. That is why SK0003 is printed as number 2 although it is third in the journal.
    std::vector<tJournalEntry> own = EntriesOfAccount(journal, kAccount);
    ASSERT_EQ(own.size(), 2u);
    std::vector<std::string> lines = DocumentsAgainstJournal(headers, own, kAccount);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "UC:     2 SK0003/01 PV: FA1     2 nesedi castka MD " + FormatPic(kPicture, 90) +
                            FormatPic(kPicture, 100));
    EXPECT_EQ(lines[3], std::string(43, ' ') + FormatPic(kPicture, 90) + FormatPic(kPicture, 100) + FormatPic(kPicture, -10));
}

// A document is used up by the first entry that matches it, so SK0002 is reported as a second
// posting of PR0001 even though its amount agrees. PR0009 has no document, and PR0002 is left
// without an entry.
TEST(ServiceJournalTwicePosted, SecondEntriesUnknownEntriesAndUnpostedDocuments) {
    std::vector<tDocHeader> headers{ReconHeader("PR0001", 100), ReconHeader("PR0002", 40)};
    std::vector<tJournalEntry> journal{ReconEntry("SK0001", "112300", "321000", 100, "0000PR0001"),
                                       ReconEntry("SK0002", "112300", "321000", 100, "0000PR0001"),
                                       ReconEntry("SK0003", "112300", "321000", 3, "0000PR0009")};
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(TwicePostedLines(journal, headers, kAccount, lines, error));
    const char* picture = "  ### ### ###.##- ";
    // The last line is 40 - 100 = -60. The 3 crowns of SK0003 enter neither sum.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "SK0002/01 0000PR0001 150118" + FormatPic(picture, 100) +
                             " je zaúčtováno podruhé nebo se liší částka - PV="_cp + FormatPic(picture, 100),
                         "SK0003/01 0000PR0009 150118" + FormatPic(picture, 3) + "  Je v UC a není v PV"_cp,
                         "PV PR0002" + FormatPic(picture, 40) + " Není zaúčtována"_cp,
                         FormatPic(picture, 40) + FormatPic(picture, 100) + FormatPic(picture, -60)}));

    lines.clear();
    // One document over the limit of 5000 refuses the whole comparison: the result is false, no
    // line is added and the error gives the count.
    EXPECT_FALSE(TwicePostedLines(journal, std::vector<tDocHeader>(5001, headers[0]), kAccount, lines, error));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(error, "Soubor sk01h.dta má 5001 dokladů, porovnat lze nejvýš 5000"_cp);
}

// Each entry is compared with its neighbour only, so the second a in a, b, a stays. The entries a
// and b differ only in Up, which is therefore part of the comparison. An entry with an empty Up
// must survive both in first place and between others.
TEST(ServiceJournalCopy, OnlyAdjacentDuplicatesAreDropped) {
    tJournalEntry a = ReconEntry("SK0001", "112300", "321000", 100, "0000PR0001");
    tJournalEntry b = ReconEntry("SK0002", "112300", "321000", 100, "0000PR0001");
    tJournalEntry noUp = ReconEntry("", "112300", "321000", 1, "");
    tJournalEntry a2 = a;
    a2.Text.Set("jiný text"_cp);  // the text is not compared
    struct tCase {
        std::vector<tJournalEntry> In;
        std::vector<std::string> Ups;
    } cases[] = {
        {{a, a2, a}, {"SK0001"}},
        {{a, b, a}, {"SK0001", "SK0002", "SK0001"}},
        {{noUp, a, b}, {"", "SK0001", "SK0002"}},
        {{a, noUp, b}, {"SK0001", "", "SK0002"}},
    };
    for (const tCase& c : cases) {
        std::vector<std::string> ups;
        // Only Up is collected. As a and a2 share it, the first case shows that one copy remains
        // but not which one.
        for (const tJournalEntry& entry : WithoutAdjacentDuplicates(c.In)) ups.push_back(entry.Up.Get());
        EXPECT_EQ(ups, c.Ups);
    }
}

namespace {

// Columns count from 0. The amount is right-aligned to end in column 107, so "100,00" fills 102 to
// 107. Each replace swaps equal lengths, which keeps the line at 110 characters.
std::string StockLine(const std::string& number, const std::string& warehouse, char kind, const std::string& outside,
                      const std::string& amount) {
    std::string line(110, ' ');
    line.replace(0, number.size(), number);
    line.replace(7, warehouse.size(), warehouse);
    line[26] = kind;
    line.replace(54, outside.size(), outside);
    line.replace(94 + 14 - amount.size(), amount.size(), amount);
    return line;
}

// The two amounts end in columns 39 and 53; an empty one leaves its column blank. Only ten columns
// remain from 100 on, so a longer key would lengthen the line.
std::string AccountingLine(const std::string& account, const std::string& amount, const std::string& second,
                           const std::string& key) {
    std::string line(110, ' ');
    line.replace(0, account.size(), account);
    line.replace(26 + 14 - amount.size(), amount.size(), amount);
    line.replace(40 + 14 - second.size(), second.size(), second);
    line.replace(100, key.size(), key);
    return line;
}

}  // namespace

TEST(ServiceListings, EachLineNeedsALineOfItsOwn) {
    // The accounting listing carries document number 12 in this ten-place picture, while the stock
    // listing writes it as "000012".
    std::string numbered = FormatPicD("##########", 12);
    std::vector<std::string> stock{StockLine("000012", "10293", '2', "", "100,00"),
                                   StockLine("000012", "10293", '2', "", "100,00"),
                                   StockLine("000099", "10293", '1', "FA77", "5,50"),
                                   StockLine("000012", "99999", '2', "", "100,00")};
    std::vector<std::string> accounting{AccountingLine("131000", "100,00", "", numbered),
                                        AccountingLine("131000", "0,00", "5,50", "FA77"),
                                        AccountingLine("999999", "100,00", "", numbered),
                                        AccountingLine("131000", "7,00", "", "FA78")};
    std::vector<std::string> lines;
    std::string error;
    // The first stock line takes the only fitting accounting line, so its twin stock[1] is left
    // over; accounting[2] cannot serve because its account is another. The line of kind '1' pairs
    // by FA77 and finds its 5,50 in the second amount. The line of warehouse 99999 is skipped, not
    // reported.
    ASSERT_TRUE(UnmatchedListingLines(stock, tListingSide::Stock, accounting, "10293", "131000", lines, error));
    EXPECT_EQ(lines, std::vector<std::string>{stock[1]});

    lines.clear();
    // In the other direction accounting[3] remains, since no stock line has FA78, and the line of
    // account 999999 is skipped.
    ASSERT_TRUE(UnmatchedListingLines(accounting, tListingSide::Accounting, stock, "10293", "131000", lines, error));
    EXPECT_EQ(lines, std::vector<std::string>{accounting[3]});

    lines.clear();
    // The limit of 10000 lines is tested on the opposite listing, and the error names the
    // accounting file with its count.
    EXPECT_FALSE(UnmatchedListingLines(stock, tListingSide::Stock, std::vector<std::string>(10001), "10293", "131000",
                                       lines, error));
    EXPECT_EQ(error, "Soubor ucto.txt má 10001 řádků, porovnat lze nejvýš 10000"_cp);
}
