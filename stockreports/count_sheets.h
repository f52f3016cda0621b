#pragma once
// The inventory count sheets: every item of the listed item file with dotted fields for the
// counted state, written down by hand at a stock-taking.
void PrintInventorySheetWithState();         // SK53, the book state, totals and units
void PrintInventorySheetBlank();             // SK53A, without the book state
void PrintDesignationInventorySheet();       // SK53 with the designation for the nomenclature
void PrintDesignationBlankInventorySheet();  // SK53A likewise
// SK53A of sk03.dta by warehouse and bar code, a group per main item (the first nine characters
// of the bar code), optionally with the book state; leaves its sorted copy =sk03.wrk behind.
void PrintMainItemInventorySheet();
