#pragma once
// Records shifted in a file that other workstations may hold open (a journal of entries, the
// posting templates) are never moved one by one where they lie: a kill in the middle would lose
// or double a record. The file is written anew beside itself and takes its place in one step,
// while this workstation alone holds it; a crash leaves the file as it was or as it became.
#include "framework/record_window.h"

#include <functional>

// The steps at which a test can stop a rewrite (tSwitchPoint::RunStep): the new file written,
// and in place.
enum tRewriteStep {
    kRewriteStaged = 400,
    kRewriteCommitted,
};

// Writes the window's file anew through write, which appends the new content to the
// replacement (reading the old through the window, which sees the file as it is once nobody
// else holds it) and returns 0, an I/O error number, or kRewriteAbandoned when it found a reason
// of its own (already shown) to write nothing. Refused, nothing written, to a user with
// read-only rights ("Nemáte práva na opravy dat") and while another workstation holds the file
// ("Se souborem se pracuje"). Afterwards the window holds its shared lock again and reads the
// file as it now is. True when the new file is in place.
bool RewriteWindowFile(TfSoub& window, const std::function<int(tReplacementFile& out)>& write);

inline constexpr int kRewriteAbandoned = -1;

// True, after the warning "Nemáte práva na opravy dat", for a user with read-only rights.
bool RewriteRefusedToReader();

// At start-up: the temporaries that rewrites of the accounting files killed before their renames
// left (the journals, the batch, its corrected work copy, the posting templates, the open-items
// ledger, the issued-invoice files of the conversions), removed wherever nobody holds the file.
void RemoveAccountingRewriteLeftovers();

// count records of the window's file from record first (from 1), in file order, appended to out;
// 0 or the error number. copied, when given, hears the number copied so far after each block.
int CopyRecords(TfSoub& window, int first, int count, tReplacementFile& out,
                const std::function<void(int copied)>& copied = {});
