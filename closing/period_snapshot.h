#pragma once
// The open period's data before it is reported on or closed: the checks that there is a
// period to close, the journal lines =sksa1.wrk, and the snapshot sk03.uzv, the item file as it
// stands at the period's end, that is with the movements of documents excluded from the
// closing (first flag "V" or "X") taken back out. The stock-card entries, the turnover summary
// and the archiving of the closing read sk03.uzv.
//
// The outcome is gPeriodDataReady (and, in a closing run, gClosingRun: false when refused);
// every refusal is told to the user. sk03.uzv and =sksa1.wrk are replaced whole when complete,
// so a refused or broken run leaves the previous file, never a part of a new one.
#include <string>

// itemFile: "sk03.dta", or "=sk03v.wrk" for an item selection. Returns gPeriodDataReady.
bool PrepareClosingSnapshot(const std::string& itemFile);

// The back-out of the excluded documents into sk03.uzv. mode '': from sk03.dta, and an item
// missing from it refuses; "V": from the item selection =sk03v.wrk when there is one, and rows
// of items it lacks are passed over. True when sk03.uzv is complete.
bool BackOutExcludedDocuments(const std::string& mode);
