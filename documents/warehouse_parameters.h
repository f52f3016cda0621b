#pragma once
// The warehouse parameters of the data-entry menu, kept in master.job and read mostly by the
// suite's sales and invoicing programs, and the switch of the warehouse to valuation at average
// prices, which has no way back.

// " Nastavení parametrů ": thirteen switches and, on request, the five warehouses offered for
// sale. Esc stores nothing.
void EditWarehouseParameters();
// F1 in the parameters window: the help topic of the field (0 the window, 1..13 the options).
void ParameterFieldHelp(int field);

// " Přechod na oceňování v průměrných cenách ", alone in the warehouse: refused while anybody
// works in it.
void SwitchToAveragePrices();
