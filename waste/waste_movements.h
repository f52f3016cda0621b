#pragma once
// The waste movements of a period: documents and stock items turned into =sk04.wrk, one record
// per waste code, movement kind, handling method, partner and partner operation (in the
// detailed mode "7" one per movement, with its date, and no stock-state entries), and ODP_ROK,
// the report year, in master.job. Needs =obcei.wrk (SortMunicipalities).
#include <string>

// closings: '' the open period (items of =sk03.uzv, the snapshot), "NNN   " one past closing,
// "FFFLLL" a range (documents of FFF..LLL, items of LLL). mode: '' or "7". False when the sort or
// a file failed (said); the chain stops there.
bool PrepareWasteMovements(const std::string& closings, const std::string& mode);
