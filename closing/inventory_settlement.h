#pragma once
// The settlement of a stock-taking: one issue line (=rm09.wrk) per row whose difference or
// substitution is to be settled by the kind chosen. A positive quantity issues stock (a
// shortage), a negative one returns it (a surplus); the generator then makes issue documents
// of the lines. skinv.dta itself is not changed, so settling twice writes the same lines again.
#include "closing/inventory_file.h"
#include "documents/issue_line.h"

#include <optional>

// The issue quantity of a row for kind 1 (substitutions), 2 (surpluses) or 3 (shortages);
// none when the row does not take part in that kind.
std::optional<double> SettlementQuantity(const tInventoryRow& row, int kind);

// Asks the job, cost centre, date and kind and writes =rm09.wrk (empty when nothing is to be
// settled). True when lines were written; SKINVE then names the kind for the generator.
bool CreateInventoryIssueLines();
