#pragma once
// =obcei.wrk: the municipalities of obce.dta in the order of their IČO, so that the partner join
// of the waste movements finds a partner that is itself a municipality by halving. The caller
// deletes it after the report.
// False when the sort failed (said and written to the protocol); a missing or empty obce.dta is
// said and builds no index, and the chain goes on without it.
bool SortMunicipalities();
