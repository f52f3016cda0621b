#pragma once
// The stock-taking list SKINV ("PODKLADY PRO INVENTURU"): every row of skinv.dta with its book,
// counted, difference and substitution quantities valued at the item's current price, totals
// per warehouse and in all. It changes no data.
void PrintInventoryList();
