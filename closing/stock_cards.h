#pragma once
// The stock cards "SKLADOVÉ KARTY": for every item with stock-card entries in a period a card of
// its movements with the running quantity and value, a summary of its opening state, receipts,
// price deviation or price, issues, revaluation and closing state, totals per warehouse and a
// grand total. The entries come from =sk04.wrk; each closing state from an item file, the opening
// state computed backwards from it (for an interval, as card_interval.h tells). SK42 prints every item of a period, SK42V the items of a
// selection (=sk03.uzv holding just them), with the small differences of layout its users know.
#include "runtime/ordered_work.h"

#include <string>

// mode: '' the open period (items =sk03.uzv, report shown), "UZ" the open period inside the
// month-end closing (not shown), NNN past closing NNN (items skn3.NNN). from and to (YYMMDD,
// both or neither): an interval within the period's entries, whose movements alone the cards
// show between its opening and closing states.
// gCurrentItemFile is left at the item file read. threads: the threads beside this one that lay
// the cards' lines out ahead of the pages, 0 for none.
void PrintStockCards(const std::string& mode, const std::string& from = "", const std::string& to = "",
                     int threads = FormattingThreads());

// closing: '' or "UZ" the open period, else the past closing NNN; the items always come from
// =sk03.uzv. Always shown.
void PrintSelectedStockCards(const std::string& closing);
