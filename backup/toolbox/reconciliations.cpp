/*
 * Compares accounting entries with document headers, and the text lines of two listings with each
 * other, and returns the findings as report lines. An entry is tied to a document either through
 * characters 5 to 10 of its pairing, which are matched with DocNo, or through the whole pairing,
 * which is matched with OutsideDocNo. For the pairing report the headers are instead turned into
 * negated entries and mixed with the journal, so that a posting and its document cancel out when
 * PairingDifferenceLines sums them. Record numbers in the reports count from 1, while the vectors
 * are indexed from 0. No state is kept between calls.
 */
#include "backup/toolbox/reconciliations.h"

#include "backup/toolbox/repair_constants.h"
#include "backup/toolbox/repair_files.h"
#include "platform/codepage.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <unordered_map>

namespace {

constexpr const char* kAmountPicture = "### ### ###.##-";

// An entry holds its amount as a raw scaled integer and a header holds a double. Both become
// Currency here, so sums and differences are worked out on integers.
Currency AmountOf(const tJournalEntry& entry) { return Currency::FromRaw(entry.Amount); }
Currency AmountOf(const tDocHeader& header) { return Currency::FromDouble(header.Amount); }
std::string Amount(Currency amount) { return FormatPicC(kAmountPicture, amount); }
Currency operator+(Currency a, Currency b) { return Currency::FromRaw(a.Raw + b.Raw); }
Currency operator-(Currency a, Currency b) { return Currency::FromRaw(a.Raw - b.Raw); }
// An amount difference the journal checks let pass: up to one crown either way.
bool DiffersByMoreThanOne(Currency a, Currency b) { return std::llabs(a.Raw - b.Raw) > Currency::kScale; }

// The document number a stock entry's pairing carries: characters 5 to 10.
std::string DocumentNumberOf(const tJournalEntry& entry) { return LinePart(entry.Pairing.Get(), 5, 6); }

// "UC: " line of an entry and a header whose amounts differ.
std::string DifferenceLine(int32_t entryRecord, const tJournalEntry& entry, int32_t headerRecord,
                           const tDocHeader& header, const char* side) {
    // The record numbers are passed in because neither record knows its place in its file. The
    // entry's amount comes before the header's, the same order as in SumsLine.
    return "UC: " + FormatPicD("##### ", entryRecord) + entry.Up.Get() + "/" + entry.Line.Get() + " PV: " +
           header.OutsideDocNo.Get() + " " + FormatPicD("#####", headerRecord) + side + Amount(AmountOf(entry)) +
           Amount(AmountOf(header));
}

// The blanks move the sums to the right, under the amounts of the lines above; each report passes
// its own number. The third figure is journal minus documents, so it is negative when the
// documents hold more.
std::string SumsLine(int blanks, Currency journal, Currency documents) {
    return std::string(static_cast<std::size_t>(blanks), ' ') + Amount(journal) + Amount(documents) +
           Amount(journal - documents);
}

}  // namespace

bool HasAccount(const tJournalEntry& entry, const std::string& account) {
    return entry.DebitAccount.Get() == account || entry.CreditAccount.Get() == account;
}

// Makes a header look like a journal entry. "0000" before the number puts it at characters 5 to 10
// of the pairing, where DocumentNumberOf looks for it too.
tJournalEntry EntryOfHeader(const tDocHeader& header) {
    tJournalEntry entry = BlankJournalEntry();
    entry.Pairing.Set("0000" + header.DocNo.Get());
    entry.DebitAccount.Set(header.DebitAccount.Get());
    entry.CreditAccount.Set(header.CreditAccount.Get());
    // The sign is turned so that a header cancels its posting: a posting of 100.00 and a header of
    // 100.00 on the same account and side sum to 0, while a header of 90.00 leaves 10.00 and the
    // group is printed.
    entry.Amount = -AmountOf(header).Raw;
    // The document's text, with a blank after it, gets at most 21 characters, then the outside
    // number follows. The ten blanks added next lengthen a short result, and the last cut holds it
    // to 30.
    std::string text = (header.Text.Get() + " ").substr(0, 21);
    text = (text + header.OutsideDocNo.Get()).substr(0, 31);
    entry.Text.Set((text + std::string(10, ' ')).substr(0, 30));
    entry.Date.Set(header.DocDate.Get());
    entry.Agenda.Set("PV");
    return entry;
}

std::vector<tJournalEntry> CollectPairingJournal(const std::vector<std::vector<tJournalEntry>>& journals,
                                                const std::vector<tDocHeader>& headers, const std::string& account) {
    std::vector<tJournalEntry> collected;
    for (const std::vector<tJournalEntry>& journal : journals)
        for (const tJournalEntry& entry : journal)
            if (HasAccount(entry, account)) collected.push_back(entry);
    // Headers are taken without a look at their accounts. One without the account adds nothing to
    // either side in PairingDifferenceLines.
    for (const tDocHeader& header : headers) collected.push_back(EntryOfHeader(header));
    return collected;
}

std::vector<std::string> PairingDifferenceLines(const std::vector<tJournalEntry>& entries, const std::string& account) {
    std::vector<std::string> lines;
    if (entries.size() <= 1) return lines;
    // Only the groups' sums are printed, so the order within a group does not matter.
    struct tGroupEntry {
        std::string Pairing;
        Currency Debit, Credit;
    };
    std::vector<tGroupEntry> sorted;
    sorted.reserve(entries.size());
    // An entry counts only on the side where the account stands. With the account on both sides
    // the amount goes into both sums and leaves their difference as it was.
    for (const tJournalEntry& entry : entries)
        sorted.push_back({entry.Pairing.Get(), entry.DebitAccount.Get() == account ? AmountOf(entry) : Currency{},
                          entry.CreditAccount.Get() == account ? AmountOf(entry) : Currency{}});
    // The loop below finds the end of a group by a change of pairing, so equal pairings must stand
    // next to each other.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const tGroupEntry& a, const tGroupEntry& b) { return a.Pairing < b.Pairing; });
    Currency debit, credit, debitTotal, creditTotal;
    // Closes a group: a line only when its sums differ, but its sums go into the totals either
    // way. The sums must be cleared here, or they would run into the next group.
    auto printGroup = [&](const std::string& key) {
        if (debit.Raw != credit.Raw) lines.push_back(key + " " + Amount(debit) + Amount(credit));
        debitTotal = debitTotal + debit;
        creditTotal = creditTotal + credit;
        debit = credit = Currency{};
    };
    std::string key;
    for (const tGroupEntry& entry : sorted) {
        if (key.empty()) key = entry.Pairing;
        if (entry.Pairing != key) {
            printGroup(key);
            key = entry.Pairing;
        }
        debit = debit + entry.Debit;
        credit = credit + entry.Credit;
    }
    // The last group has no following entry that would close it.
    printGroup(key);
    // Eleven blanks take the place of a ten-character pairing and the blank after it.
    lines.push_back(std::string(11, ' ') + Amount(debitTotal) + Amount(creditTotal));
    return lines;
}

// With no entries or no headers the report is just its heading and a line of zero sums. The sums
// cover only the pairs printed as differing; an entry without a document gets a line but is not
// added.
std::vector<std::string> JournalAgainstDocuments(const std::vector<tJournalEntry>& journal,
                                                 const std::vector<tDocHeader>& headers, const std::string& account) {
    std::vector<std::string> lines{"kontrola UC - PV", std::string(27, '-')};
    Currency journalSum, documentSum;
    if (!journal.empty() && !headers.empty()) {
        // Holds only headers with the account on a side, so an entry whose document is booked to
        // other accounts is reported as not found.
        std::unordered_map<std::string, std::vector<int32_t>> byNumber;  // header records, in file order
        for (std::size_t h = 0; h < headers.size(); ++h)
            if (headers[h].DebitAccount.Get() == account || headers[h].CreditAccount.Get() == account)
                byNumber[headers[h].DocNo.Get()].push_back(static_cast<int32_t>(h + 1));
        for (std::size_t i = 0; i < journal.size(); ++i) {
            const tJournalEntry& entry = journal[i];
            // An entry with the account on both sides is reported as a debit one.
            bool debit = entry.DebitAccount.Get() == account;
            if (!debit && entry.CreditAccount.Get() != account) continue;
            int32_t record = static_cast<int32_t>(i + 1);
            auto found = byNumber.find(DocumentNumberOf(entry));
            if (found == byNumber.end()) {
                lines.push_back((debit ? "UC MD: " : "UC Dal: ") + FormatPicD("##### ", record) + entry.Up.Get() + "/" +
                                entry.Line.Get() + FormatPicC(" ### ### ###.##-", AmountOf(entry)) + " se nenasel");
                continue;
            }
            // Several headers may share a number; they are checked from the last to the first, and
            // each that differs gives its own line and adds the entry's amount again. For an entry
            // of 100.00 and headers of 100.50 and 105.00 only the second is printed, with sums of
            // 100.00 and 105.00 and a difference of -5.00. A difference of exactly 1.00 still
            // passes.
            for (auto h = found->second.rbegin(); h != found->second.rend(); ++h) {
                const tDocHeader& header = headers[*h - 1];
                if (!DiffersByMoreThanOne(AmountOf(entry), AmountOf(header))) continue;
                lines.push_back(DifferenceLine(record, entry, *h, header, debit ? " nesedi castka MD " : " nesedi castka DA "));
                journalSum = journalSum + AmountOf(entry);
                documentSum = documentSum + AmountOf(header);
            }
        }
    }
    lines.push_back(SumsLine(57, journalSum, documentSum));
    return lines;
}

// The order is kept, so the record numbers DocumentsAgainstJournal prints are places in this
// shorter list, which Button3Click writes as the account's file, and not places in the main
// journal.
std::vector<tJournalEntry> EntriesOfAccount(const std::vector<tJournalEntry>& journal, const std::string& account) {
    std::vector<tJournalEntry> entries;
    for (const tJournalEntry& entry : journal)
        if (HasAccount(entry, account)) entries.push_back(entry);
    return entries;
}

std::vector<std::string> DocumentsAgainstJournal(const std::vector<tDocHeader>& headers,
                                                 const std::vector<tJournalEntry>& accountEntries,
                                                 const std::string& account) {
    std::vector<std::string> lines{"kontrola PV - UC", std::string(27, '-')};
    // The search ran from the last entry: the last one of each pairing counts.
    std::unordered_map<std::string, int32_t> lastOfPairing;
    for (std::size_t i = 0; i < accountEntries.size(); ++i)
        if (HasAccount(accountEntries[i], account))
            lastOfPairing[accountEntries[i].Pairing.Get()] = static_cast<int32_t>(i + 1);
    Currency journalSum, documentSum;
    for (std::size_t h = 0; h < headers.size(); ++h) {
        const tDocHeader& header = headers[h];
        std::string date = header.DocDate.Get();
        // The date is stored as DDMMYY and is turned to YYMMDD so that comparing text compares
        // dates. 150118 becomes 180115 and is taken; 311217 becomes 171231, equal to the limit,
        // and is skipped.
        if (LinePart(date, 5, 2) + LinePart(date, 3, 2) + LinePart(date, 1, 2) <= kComparedAfter) continue;
        // The key is the outside number against the whole pairing, unlike JournalAgainstDocuments,
        // which uses DocNo. A document without an entry is passed over without a line.
        auto found = lastOfPairing.find(header.OutsideDocNo.Get());
        if (found == lastOfPairing.end()) continue;
        const tJournalEntry& entry = accountEntries[found->second - 1];
        if (!DiffersByMoreThanOne(AmountOf(entry), AmountOf(header))) continue;
        lines.push_back(DifferenceLine(found->second, entry, static_cast<int32_t>(h + 1), header, " nesedi castka MD "));
        journalSum = journalSum + AmountOf(entry);
        documentSum = documentSum + AmountOf(header);
    }
    lines.push_back(SumsLine(43, journalSum, documentSum));
    return lines;
}

bool TwicePostedLines(const std::vector<tJournalEntry>& journal, const std::vector<tDocHeader>& headers,
                      const std::string& account, std::vector<std::string>& lines, std::string& error) {
    // Checked before anything is added, so lines is left untouched on a refusal.
    if (headers.size() > static_cast<std::size_t>(kCountedDocumentsLimit)) {
        error = "Soubor sk01h.dta má "_cp + std::to_string(headers.size()) + " dokladů, porovnat lze nejvýš "_cp +
                std::to_string(kCountedDocumentsLimit);
        return false;
    }
    const char* picture = "  ### ### ###.##- ";
    // Runs parallel to headers: the number of entries that found each header.
    std::vector<int> counts(headers.size(), 0);
    std::unordered_map<std::string, std::size_t> firstOfNumber;
    // try_emplace keeps the first header of a number. A later header with the same number is never
    // counted, so the last loop lists it as not posted.
    for (std::size_t h = 0; h < headers.size(); ++h) firstOfNumber.try_emplace(headers[h].DocNo.Get(), h);
    double unposted = 0, twice = 0;
    for (const tJournalEntry& entry : journal) {
        if (!HasAccount(entry, account)) continue;
        double amount = AmountOf(entry).ToDouble();
        std::string text = entry.Up.Get() + "/" + entry.Line.Get() + " " + entry.Pairing.Get() + " " +
                           entry.Date.Get() + FormatPic(picture, amount);
        auto found = firstOfNumber.find(DocumentNumberOf(entry));
        if (found == firstOfNumber.end()) {
            lines.push_back(text + "  Je v UC a není v PV"_cp);
            continue;
        }
        double document = headers[found->second].Amount;
        // The count goes up before the amounts are compared, so a differing entry also marks its
        // document as posted. For a document of 500.00, a first entry of 500.00 passes and a
        // second one is listed; a single entry of 480.00 is listed for its amount. The full amount
        // of a listed entry goes into the sum.
        if (++counts[found->second] == 1 && !IsNonZero(amount - document)) continue;
        lines.push_back(text + " je zaúčtováno podruhé nebo se liší částka - PV="_cp + FormatPic(picture, document));
        twice += amount;
    }
    // Documents no entry has reached. This can only be told once the whole journal has been gone
    // through.
    for (std::size_t h = 0; h < headers.size(); ++h) {
        if (counts[h] != 0) continue;
        lines.push_back("PV " + headers[h].DocNo.Get() + FormatPic(picture, headers[h].Amount) + " Není zaúčtována"_cp);
        unposted += headers[h].Amount;
    }
    // The sum of unposted documents, the sum of entries listed against a document, and their
    // difference. Entries without a document are in none of the three.
    lines.push_back(FormatPic(picture, unposted) + FormatPic(picture, twice) + FormatPic(picture, unposted - twice));
    return true;
}

// Each entry is compared with its neighbour in the input, so a run of equal entries leaves its
// first one, and equal entries with another between them all stay. Entries that differ only in
// fields not compared here, such as the text, count as equal.
std::vector<tJournalEntry> WithoutAdjacentDuplicates(const std::vector<tJournalEntry>& journal) {
    auto same = [](const tJournalEntry& a, const tJournalEntry& b) {
        return a.Up.Get() == b.Up.Get() && a.Line.Get() == b.Line.Get() && a.Pairing.Get() == b.Pairing.Get() &&
               a.DebitAccount.Get() == b.DebitAccount.Get() && a.CreditAccount.Get() == b.CreditAccount.Get() &&
               a.Date.Get() == b.Date.Get() && a.Amount == b.Amount;
    };
    std::vector<tJournalEntry> kept;
    for (std::size_t i = 0; i < journal.size(); ++i)
        if (i == 0 || !same(journal[i], journal[i - 1])) kept.push_back(journal[i]);
    return kept;
}

namespace {

// A line of either listing that takes part: its key and amount; none for a line of another
// warehouse or account, or an accounting line without an amount.
struct tListingKey {
    // False by default, so returning {} means that the line takes no part.
    bool Takes = false;
    std::string Key;
    int64_t Amount = 0;
};

// Columns count from 1. The key is columns 55 to 64 when column 27 holds "1", otherwise the number
// in the first six columns formatted to ten places, the width of the accounting key. Unlike an
// accounting line, a stock line with a zero amount still takes part.
tListingKey StockLineKey(const std::string& line, const std::string& warehouse) {
    if (LinePart(line, 8, 5) != warehouse) return {};
    std::string key = LinePart(line, 27, 1) == "1" ? LinePart(line, 55, 10)
                                                   : FormatPicD("##########", StrToInt0(LinePart(line, 1, 6)));
    return {true, key, StrToCurr0(LinePart(line, 95, 14)).Raw};
}

// The amount is looked for in columns 27 to 40 and, when that gives 0, in columns 41 to 54. A line
// with 0 in both takes no part.
tListingKey AccountingLineKey(const std::string& line, const std::string& account) {
    if (LinePart(line, 1, 6) != account) return {};
    int64_t amount = StrToCurr0(LinePart(line, 27, 14)).Raw;
    if (amount == 0) amount = StrToCurr0(LinePart(line, 41, 14)).Raw;
    if (amount == 0) return {};
    return {true, LinePart(line, 101, 10), amount};
}

}  // namespace

bool UnmatchedListingLines(const std::vector<std::string>& outer, tListingSide outerSide,
                           const std::vector<std::string>& inner, const std::string& warehouse,
                           const std::string& account, std::vector<std::string>& lines, std::string& error) {
    // The limit applies to the inner listing alone, so the message names the file opposite to
    // outerSide. Lines is still untouched at this point.
    if (inner.size() > static_cast<std::size_t>(kListingLinesLimit)) {
        error = "Soubor "_cp + (outerSide == tListingSide::Stock ? "ucto.txt" : "sklad.txt") + " má "_cp +
                std::to_string(inner.size()) + " řádků, porovnat lze nejvýš "_cp + std::to_string(kListingLinesLimit);
        return false;
    }
    auto keyOf = [&](const std::string& line, tListingSide side) {
        return side == tListingSide::Stock ? StockLineKey(line, warehouse) : AccountingLineKey(line, account);
    };
    tListingSide innerSide = outerSide == tListingSide::Stock ? tListingSide::Accounting : tListingSide::Stock;
    // The inner lines not yet used, by key and amount, in file order: the first one matches.
    std::unordered_map<std::string, std::deque<std::size_t>> unused;
    // The zero character keeps key and amount from running together: without it, key "12" with
    // amount 345 and key "123" with amount 45 would be the same text.
    auto mapKey = [](const tListingKey& key) { return key.Key + '\0' + std::to_string(key.Amount); };
    // Inner lines with a zero amount are left out, so an outer stock line with a zero amount finds
    // no partner and is listed.
    for (std::size_t i = 0; i < inner.size(); ++i)
        if (tListingKey key = keyOf(inner[i], innerSide); key.Takes && key.Amount != 0) unused[mapKey(key)].push_back(i);
    for (const std::string& line : outer) {
        tListingKey key = keyOf(line, outerSide);
        if (!key.Takes) continue;
        auto found = unused.find(mapKey(key));
        // A matched inner line is used up. Two outer lines with the same key and amount need two
        // inner lines; with only one, the second outer line is listed.
        if (found != unused.end() && !found->second.empty()) found->second.pop_front();
        else lines.push_back(line);
    }
    return true;
}
