#pragma once
// The closing inventory sheets (SK54): the book state of every item as at a date, from the item
// states of an interval's turnover summary or from the listed item file.
void PrintClosingInventorySheet();
void PrintDesignationClosingInventorySheet();  // the designation for the nomenclature, wider
