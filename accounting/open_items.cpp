/*
 * Turns journal entries into records of the open-items ledger and appends them as the journal
 * editor reports changes through its link. The ledger is only added to here: a deletion appends
 * the items with negated amounts, an edit the negated old items and then the new ones. Which
 * accounts count comes from a table read from the chart on first use and kept, with the accounting
 * period, until it is forgotten or loaded again.
 */
#include "accounting/open_items.h"

#include "accounting/journal_editor.h"
#include "accounting/open_items_window.h"
#include "codebooks/chart_of_accounts.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsOpenItemCode(char code) { return code >= '0' && code <= '5'; }

// Accounting year and period of the data folder: "O7" stands for a year never set.
std::string LedgerPeriod() {
    std::string folder = DataPath("");
    std::string year = GetJobParamIn(folder, "UCROK");
    if (year.empty()) year = "O7";
    return (year + GetJobParamIn(folder, "UCDAT")).substr(0, 4);
}

// One entry gives no item, one or two, since each side is tried on its own.
std::vector<OpenItem> ItemsOf(const tJournalEntry& entry, bool negated) {
    std::vector<OpenItem> items;
    for (int side : {1, 2}) {
        OpenItem item{};
        if (!MakeOpenItem(entry, item, side)) continue;
        if (negated) item.Amount = -item.Amount;
        items.push_back(item);
    }
    return items;
}

void Append(const std::vector<OpenItem>& items) {
    // An entry without open-item accounts leaves the ledger unopened.
    if (items.empty()) return;
    TfSA& ledger = fSALink();
    ledger.OpenLedger(SaldoLedgerFile());
    for (const OpenItem& item : items) {
        ledger.Item = item;
        ledger.AppendRecord();
    }
    ledger.CloseList();
}

}  // namespace

SaldoAccountTable& OpenItemAccounts() {
    static SaldoAccountTable table;
    return table;
}

// Needed after a change of chart, data folder or period: the next OpenItemCode then reads them
// again.
void ForgetOpenItemAccounts() { OpenItemAccounts() = {}; }

void LoadOpenItemAccounts() {
    SaldoAccountTable& table = OpenItemAccounts();
    table = {};
    // Set before the chart is read, so a chart that is missing or won't open counts as an empty
    // table and isn't tried again at each lookup.
    table.Loaded = true;
    table.Period = LedgerPeriod();
    // Read, never made: an empty chart made here would serve the suite's other programs.
    if (FileLength(DataPath("CI10.DTA")) < 0) return;
    tRecFile chart;
    OpenRecFile(chart, "CI10.DTA", "i", static_cast<int32_t>(sizeof(tAccount)));
    if (!chart.IsOpen()) return;
    while (!RecEof(chart)) {
        tAccount account{};
        ScanRec(chart, &account);
        std::string code = account.OpenItem.Get();
        if (code.empty() || !IsOpenItemCode(code[0])) continue;
        if (table.Entries.size() + 1 >= SaldoAccountTable::kLimit) {
            Messages().ShowMessage("Více jak "_cp + IntToStrW(SaldoAccountTable::kLimit, 5) + " saldokontních účtů v čís. 10"_cp);
            WriteProtocol("Přetečení počtu účtů"_cp);
            // Leaves the loop rather than the function: the chart is still closed and the accounts
            // already held are sorted.
            break;
        }
        table.Entries.push_back({account.Account.Get(), code[0]});
    }
    CloseRecFile(chart);
    // The chart is not always kept in account order; the search halves a sorted table.
    std::stable_sort(table.Entries.begin(), table.Entries.end(),
                     [](const tSaldoAccount& a, const tSaldoAccount& b) { return a.Account < b.Account; });
}

// Gives the index in the sorted table or -1, and doesn't load the table itself. Of duplicate
// accounts it finds the one first in the chart, as the stable sort kept their order.
int FindOpenItemAccount(const std::string& account) {
    const std::vector<tSaldoAccount>& entries = OpenItemAccounts().Entries;
    std::string key = account.substr(0, 6);
    auto at = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const tSaldoAccount& entry, const std::string& k) { return entry.Account < k; });
    return at != entries.end() && at->Account == key ? static_cast<int>(at - entries.begin()) : -1;
}

char OpenItemCode(const std::string& account) {
    if (!OpenItemAccounts().Loaded) LoadOpenItemAccounts();
    int at = FindOpenItemAccount(account);
    return at < 0 ? ' ' : OpenItemAccounts().Entries[static_cast<std::size_t>(at)].Code;
}

std::string PairingKey(const std::string& pairing, const std::string& counterCentre, char code) {
    // Five zeros, then the pairing datum, cut or filled to 15 characters. Codes 1 to 5 overwrite
    // that many leading characters with the centre's: pairing 2024001234, centre 12345 and code 3
    // give 123002024001234, while code 0 keeps the zeros.
    std::string key = ("00000" + pairing + std::string(15, ' ')).substr(0, 15);
    if (code >= '1' && code <= '5') {
        std::size_t n = static_cast<std::size_t>(code - '0');
        std::string centre = (counterCentre + std::string(5, ' ')).substr(0, 5);
        key.replace(0, n, centre.substr(0, n));
    }
    return key;
}

bool MakeOpenItem(const tJournalEntry& entry, OpenItem& item, int side) {
    // The account looked up always ends as the item's CounterAccount: side 1 tests the credit
    // account, and side 2 tests the debit account, which the swap below moves to the credit place.
    char code = OpenItemCode(side == 1 ? entry.CreditAccount.Get() : entry.DebitAccount.Get());
    if (code == ' ') return false;
    tJournalEntry e = entry;
    if (side == 2) {
        std::swap(e.DebitAccount, e.CreditAccount);
        std::swap(e.DebitCentre, e.CreditCentre);
        std::swap(e.DebitJob, e.CreditJob);
    }
    item = OpenItem{};
    item.Agenda = e.Agenda;
    item.Up = e.Up;
    item.Line = e.Line;
    item.Text = e.Text;
    item.Account = e.DebitAccount;
    item.Centre = e.DebitCentre;
    item.Job = e.DebitJob;
    item.CounterAccount = e.CreditAccount;
    item.CounterCentre = e.CreditCentre;
    item.CounterJob = e.CreditJob;
    item.Amount = e.Amount;
    item.Date = e.Date;
    item.PairingKey.Set(PairingKey(e.Pairing.Get(), e.CreditCentre.Get(), code));
    item.Period.Set(OpenItemAccounts().Period);
    item.Side = static_cast<uint8_t>(side);
    return true;
}

std::string SaldoLedgerFile() { return Utf8ToCp1250(InstallationSetting(kSaldoLedgerSetting, "")); }

// Without a ledger file every hook is cleared. The hooks read the path anew at each call, but
// turning the ledger on or off takes another call of this function.
void InstallOpenItemsLink() {
    tOpenItemsLink& link = OpenItemsLink();
    if (SaldoLedgerFile().empty()) {
        link = {};
        return;
    }
    link.Added = [](const tJournalEntry& entry) { Append(ItemsOf(entry, false)); };
    // The entry must still carry its amount here; one already zeroed would cancel nothing.
    link.Deleted = [](const tJournalEntry& entry) { Append(ItemsOf(entry, true)); };
    link.Edited = [](const tJournalEntry& before, const tJournalEntry& after) {
        // An entry saved unchanged adds nothing to the ledger.
        if (std::memcmp(&before, &after, sizeof before) == 0) return;
        // The reversal uses the old accounts and pairing, so it cancels the old item even when
        // those were edited: 100 changed to 150 appends -100 and 150.
        std::vector<OpenItem> items = ItemsOf(before, true);
        for (const OpenItem& item : ItemsOf(after, false)) items.push_back(item);
        Append(items);
    };
    link.ShowLedger = [] { ShowOpenItemsLedger(SaldoLedgerFile()); };
}
