#pragma once
// The closing reports of the main menu: each prepares the period data its report stands on
// (the open period's snapshot and stock-card entries, or a past closing's entries from its
// archive) and then prints the report.
void RunTurnoverSummary();
void RunTurnoverSummaryInterval();
void RunStockCards();
void RunStockCardsInterval();
void RunPostingCheck();
