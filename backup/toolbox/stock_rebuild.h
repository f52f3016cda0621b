#pragma once
// The stock rebuild: every item's quantity, stock price and value recomputed from the previous
// closing's item archive (the opening balances) and the posted documents of the open period, and
// its last receipt and issue with them from what stands (documents/last_dates.h): none when the
// balances are zeroed, the archive's with the opening balances, moved on by the reposted
// documents that stand. Nothing else of the items changes; the documents are only read, and of
// the warehouse state the whole rebuild (zeroed, opened and reposted) sets the two last dates.
//
// The steps work on sk03.dta read whole into memory and write it back whole in one replacement,
// so a rebuild that is cut off leaves the items as they were, and a million rows take seconds.
// Each value is kept as the item file would hold it after every row (a Real6), as a record
// stored row by row would.
#include <optional>
#include <string>
#include <vector>

class TfSOS;
class tToolboxGuard;

// The steps of one run, in this order: balances zeroed, opening balances taken from the archive
// (when named), the documents posted again.
struct tRebuildPlan {
    bool Zero = false;
    std::string Archive;  // "SKN3.NNN" of the data folder; '' for no opening balances
    bool Repost = false;
    bool AveragePrices = false;
};

// The points a test can stop the rebuild at (tSwitchPoint::RunStep): the new balances worked
// out (the backup perhaps still on its way to the disk), the new item file written beside the
// old one (the backup in place), and in its place.
enum tRebuildStep {
    kRebuildStaged = 1300,
    kRebuildCommitted,
    kRebuildComputed,
};

// The archive of the closing before the open one: "SKN3." + NNN, closing 999 before 001.
std::string OpeningArchiveName(const std::string& currentClosingNo);
// The archive to take the opening balances from, checked before anything changes: false after
// "Chybí archiv SKN3.NNN". Closing 001 of a fresh installation has none: the user is asked
// whether to start from zero balances, and archive is then ''.
bool FindOpeningArchive(std::string& archive);

// The run over the data folder's files, under the caller's guard (sk03.dta held alone). The
// report "sk03" of price differences and missing items is written when the documents are posted
// and there are headers; true then. The program's I/O error when a file cannot be read or the
// item file cannot be replaced (the old one then stays). With the guard given, its backup is
// secured (tToolboxGuard::SecureBackup) before the new item file takes the old one's place:
// nothing, with the old items kept, when it could not be.
std::optional<bool> RebuildStock(const tRebuildPlan& plan, tToolboxGuard* guard = nullptr);

void bNulujClick(TfSOS& form);
void bPrenosClick(TfSOS& form);
void bPVClick(TfSOS& form);
void bAllInOneClick(TfSOS& form);
