#pragma once
// The closing inventory sheets (SK54): the book state of every item as at a date, from the item
// states of an interval's turnover summary or from the listed item file.
void PrintClosingInventorySheet();
void PrintDesignationClosingInventorySheet();  // the designation for the nomenclature, wider
// SK54 of a copy of sk03.dta (=sk03.wrk) out of which the documents excluded from the closing
// have been backed out; sk03.dta and the documents stay as they are.
void PrintInventorySheetWithoutExcluded();
