#pragma once
// The reconciliations of the posted stock documents with the accounting journal: entries of
// the stock account without a document or with another amount, documents never posted or
// posted twice, listings of the two programs line against line, and a copy of the journal
// without adjacent duplicates. Each builds the lines of its report from records in memory;
// the look-ups go through hash maps and keep the first match the lists were searched for.
#include "accounting/journal_entry.h"
#include "documents/document_records.h"

#include <string>
#include <vector>

class TfSOS;

bool HasAccount(const tJournalEntry& entry, const std::string& account);

// bFermilo: the entries of ucall.001 to ucall.010 (those present) with the account on a side,
// then one entry per header (pairing "0000" + number, negated amount).
std::vector<tJournalEntry> CollectPairingJournal(const std::vector<std::vector<tJournalEntry>>& journals,
                                                const std::vector<tDocHeader>& headers, const std::string& account);
tJournalEntry EntryOfHeader(const tDocHeader& header);
// The report "PV-UC": the pairing groups whose MD and Dal sums of the account differ, and the
// totals; nothing for fewer than two entries.
std::vector<std::string> PairingDifferenceLines(const std::vector<tJournalEntry>& entries, const std::string& account);

// Button2, the report "UC_PV": journal entries of the account against the headers.
std::vector<std::string> JournalAgainstDocuments(const std::vector<tJournalEntry>& journal,
                                                 const std::vector<tDocHeader>& headers, const std::string& account);
// Button3: the journal entries of the account (written as ucXXXX.dta), and the report "PV_UC"
// of the documents after 31.12.17 against them.
std::vector<tJournalEntry> EntriesOfAccount(const std::vector<tJournalEntry>& journal, const std::string& account);
std::vector<std::string> DocumentsAgainstJournal(const std::vector<tDocHeader>& headers,
                                                 const std::vector<tJournalEntry>& accountEntries,
                                                 const std::string& account);
// Button14, the report "UCSK": entries posted twice or with another amount, entries without a
// document, documents without an entry. False, with the message in error, for more than 5000
// headers (nothing is then printed).
bool TwicePostedLines(const std::vector<tJournalEntry>& journal, const std::vector<tDocHeader>& headers,
                      const std::string& account, std::vector<std::string>& lines, std::string& error);
// Button7: every entry not equal to the one before it (UP, line, pairing, accounts, date and
// amount).
std::vector<tJournalEntry> WithoutAdjacentDuplicates(const std::vector<tJournalEntry>& journal);

// Button20 (stock lines without an accounting line) and Button21 (the mirror): the outer
// listing's lines that find no unused inner line of the same key and amount. False, with the
// message in error, when the inner listing has more than 10,000 lines.
enum class tListingSide { Stock, Accounting };
bool UnmatchedListingLines(const std::vector<std::string>& outer, tListingSide outerSide,
                           const std::vector<std::string>& inner, const std::string& warehouse,
                           const std::string& account, std::vector<std::string>& lines, std::string& error);

void bFermiloClick(TfSOS& window);
void Button2Click(TfSOS& window);
void Button3Click(TfSOS& window);
void Button14Click(TfSOS& window);
void Button7Click(TfSOS& window);
void Button20Click(TfSOS& window);
void Button21Click(TfSOS& window);
