#pragma once
// " Vyřazení-Zařazení dokladů z uzávěrky ": documents of the open period marked as excluded from
// the coming closing (" " -> "V", "U" -> "X") or taken back in, by a range of dates and by hand
// in the document register's exclusion mode. Only documents after the last revaluation can
// change: the revaluation priced the stock that the documents before it moved.
//
// Every flag is written by the register's one-character routine (ChangeHeaderIndicator), so a
// posting or the accounting link that writes the same header meanwhile keeps its change. The
// accounting-pending mark of sk02.dta is set afterwards under "ZAPIS P-V", as one character,
// so that a posting's counts written meanwhile stay.
void ExcludeDocumentsFromClosing();
