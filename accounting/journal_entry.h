#pragma once
// The suite's accounting journal entry, byte for byte as its accounting program reads it: the
// main journal uc01.dta and this program's batch SKuc.dta are files of these records, and so is
// every work copy of them. One entry carries one amount on both sides: debited to the MD
// account, credited to the Dal account; "000000" on a side is no account (a one-sided entry).
// An entry whose amount is 0 counts as deleted.
#include "runtime/codecs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class tIoError;

#pragma pack(push, 1)
struct tJournalEntry {            // 138 bytes
    CStr<2>   Agenda;             // the part of the suite that made the entry; "SK" the warehouse
    CStr<6>   Up;                 // the entry number ("účetní předpis"): 2 letters, 4 digits
    CStr<2>   Line;               // "01".."99" within the UP
    CStr<30>  Text;
    CStr<6>   DebitAccount;       // MD, "000000" = none
    CStr<5>   DebitCentre;        // "00000" = none
    CStr<20>  DebitJob;
    CStr<6>   CreditAccount;      // Dal, "000000" = none
    CStr<5>   CreditCentre;
    CStr<20>  CreditJob;
    int64_t   Amount;             // ten-thousandths of a crown
    CStr<6>   Date;               // DDMMYY
    CStr<10>  Pairing;            // links the entry to its document or invoice
};
#pragma pack(pop)

static_assert(sizeof(tJournalEntry) == 138);
static_assert(offsetof(tJournalEntry, Agenda) == 0);
static_assert(offsetof(tJournalEntry, Up) == 3);
static_assert(offsetof(tJournalEntry, Line) == 10);
static_assert(offsetof(tJournalEntry, Text) == 13);
static_assert(offsetof(tJournalEntry, DebitAccount) == 44);
static_assert(offsetof(tJournalEntry, DebitCentre) == 51);
static_assert(offsetof(tJournalEntry, DebitJob) == 57);
static_assert(offsetof(tJournalEntry, CreditAccount) == 78);
static_assert(offsetof(tJournalEntry, CreditCentre) == 85);
static_assert(offsetof(tJournalEntry, CreditJob) == 91);
static_assert(offsetof(tJournalEntry, Amount) == 112);
static_assert(offsetof(tJournalEntry, Date) == 120);
static_assert(offsetof(tJournalEntry, Pairing) == 127);

inline constexpr const char* kStockBatchFile = "SKuc.dta";
inline constexpr const char* kMainJournalFile = "uc01.dta";
inline constexpr const char* kNoAccount = "000000";

// The agendas the suite knows, in the order its exports number them.
extern const std::array<const char*, 17> gKnownAgendas;

// A new entry: every text blank with length 0, amount 0.
tJournalEntry BlankJournalEntry();

// The number after UP + line (8 characters): the line goes on, and after 99 the UP's digits
// (characters 3 to 6) go on at line 01: SK010199 gives SK010201. A UP past 9999 has no number
// after it: that is shown ("Přetečení čísla účetního předpisu " + UP) and nothing returned.
std::optional<std::string> NextEntryNumber(const std::string& upAndLine);

// Every whole entry of a file of entries (a program path); none when it is missing. The
// program's I/O error when it cannot be read.
std::vector<tJournalEntry> ReadJournalEntries(const std::string& path);

// A read or write that failed in a run on files of entries, shown as the suite shows it.
void ShowEntryFileError(const tIoError& error);
