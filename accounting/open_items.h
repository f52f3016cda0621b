#pragma once
// The suite accounting's ledger of unmatched open items: journal entries on open-item accounts
// (an open-item code "0".."5" in the chart of accounts), each keyed by a pairing key. An
// installation that keeps one names its file in the setting SaldoLedgerFile; then every entry
// the user adds, edits or deletes in the journal editor appends its open items to it. Without
// the setting nothing here runs and no ledger file is read or written.
//
// The link only ever appends: a deleted entry appends its items negated, an edited one the
// negated items of its old version and then those of its new one, so the ledger's sums follow
// the journal whatever two workstations do at once.
#include "accounting/journal_entry.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct OpenItem {                 // 149 bytes, one side of a journal entry
    CStr<2>   Agenda;
    CStr<6>   Up;
    CStr<2>   Line;
    CStr<30>  Text;
    CStr<6>   Account;            // the entry's account on this side
    CStr<5>   Centre;
    CStr<20>  Job;
    CStr<6>   CounterAccount;     // the other side: the open-item account
    CStr<5>   CounterCentre;
    CStr<20>  CounterJob;
    int64_t   Amount;             // ten-thousandths of a crown
    CStr<6>   Date;               // DDMMYY
    CStr<15>  PairingKey;
    CStr<4>   Period;             // accounting year (2) and period (2) when the item was made
    uint8_t   Side;               // 1: the entry as it stands, 2: its sides exchanged
};
#pragma pack(pop)
static_assert(sizeof(OpenItem) == 149);
static_assert(offsetof(OpenItem, Account) == 44);
static_assert(offsetof(OpenItem, CounterAccount) == 78);
static_assert(offsetof(OpenItem, Amount) == 112);
static_assert(offsetof(OpenItem, Date) == 120);
static_assert(offsetof(OpenItem, PairingKey) == 127);
static_assert(offsetof(OpenItem, Period) == 143);
static_assert(offsetof(OpenItem, Side) == 148);

// Name of the installation setting that names the ledger's data file; empty: no ledger.
inline constexpr const char* kSaldoLedgerSetting = "SaldoLedgerFile";

struct tSaldoAccount {
    std::string Account;  // 6 characters
    char Code = ' ';      // '0'..'5'
};

// The open-item accounts of the chart, sorted by account for the search; loaded once, at first
// use, with the period that new items get.
struct SaldoAccountTable {
    static constexpr std::size_t kLimit = 2000;  // the 2000th account no longer fits
    std::vector<tSaldoAccount> Entries;
    std::string Period;
    bool Loaded = false;
};
SaldoAccountTable& OpenItemAccounts();

// Reads the chart of accounts CI10.DTA and the data folder's master.job into the table. An
// installation with 2000 open-item accounts or more is told so (and the protocol notes it); the
// table keeps the first 1999.
void LoadOpenItemAccounts();
// The table forgotten: the next use loads it again.
void ForgetOpenItemAccounts();
// The account's place in the table by its first up to 6 characters, or -1.
int FindOpenItemAccount(const std::string& account);
// The open-item code of an account, ' ' when it is no open-item account.
char OpenItemCode(const std::string& account);

// The open item of one side (1 or 2) of the entry; false when the account on its counter
// position is no open-item account.
bool MakeOpenItem(const tJournalEntry& entry, OpenItem& item, int side);
// "00000" + the pairing datum, its first n characters replaced by the counter centre's first n
// for an open-item code n of "1".."5".
std::string PairingKey(const std::string& pairing, const std::string& counterCentre, char code);

// The ledger's file named by the installation; empty when there is none.
std::string SaldoLedgerFile();

// Switches the journal editor's link on when the installation names a ledger file, off when it
// does not.
void InstallOpenItemsLink();
