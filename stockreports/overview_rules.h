#pragma once
// What several document overviews share beyond the engine: the keys they group by (a masked
// part of a job order or designation, the job key of the movements by job order), the revaluation
// of lines at sales price 1 that one installation uses, and the filter that keeps the lines of
// the selected items in =sk02.wrk.
#include "stock/stock_item.h"
#include "stockreports/document_line.h"
#include "stockreports/overview_engine.h"

#include <string>
#include <string_view>

inline constexpr const char* kSelectedLinesFile = "=sk02.wrk";

// text blank-padded to width, its characters position .. position + count - 1 kept and "*" in
// every other place.
std::string MaskedPart(std::string_view text, std::size_t width, int position, int count);

// The 5th character of a job order followed by its first four: the key the movements by job
// order sum under. A shorter job order gives what it has of its first four alone.
std::string JobKey(const std::string& job);

// The sales-price variant: the installation's setting "SalesPriceVariant" (five characters,
// empty = off) equals the start of master.job ZAK1, case ignored.
bool SalesPriceVariantOn();

// A line valued at the item's sales price 1 instead of its price: amount q x S; a price
// deviation is rescaled by S over the unit purchase price (amount + deviation) / q. Lines of
// quantity 0 stay as they are, and so does a deviation whose unit price rounds to 0 (it could
// not be rescaled).
void RevalueAtSalesPrice(tDocumentLine& line, double salesPrice1);

// The lines of =sk01.wrk whose item is in the item selection =sk03v.wrk, in their order, into
// =sk02.wrk, each revalued at its item's sales price 1 when asked. True when a line was kept;
// otherwise the user was told (no line: "Podle zadaného výběru nenalezeny záznamy"; a file that
// could not be opened: by the open) and the work files stay for another try.
bool FilterSelectedLines(bool atSalesPrice);

// The first columns of an item line: number without leading zeros, name, nomenclature, price
// ("########.##") and unit.
std::string ItemColumns(const std::string& itemNo, const tOverviewItem& item);

// text cut or blank-padded to width.
std::string Fitted(const std::string& text, std::size_t width);

// The label of a detail line by the class of its movement kind: "Příj", " Výd", "Přec"; a line of
// another class keeps the label of the line before.
void UpdateKindLabel(const tDocumentLine& line, std::string& label);
