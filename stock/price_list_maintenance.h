#pragma once
// The price-list menu's maintenance: mode "1" creates a list from another one or from the item
// prices, "2" changes the sales prices (of a list or of the items) of a selection by a
// coefficient, "4" the same also for the stock price, "3" sets the price of one item in every
// warehouse. Every list and item file is rewritten through a temporary that takes its place at
// once, a list only while this workstation holds it alone from its first read.
#include <string>

void MaintainPriceLists(const std::string& mode);

// The new price of the coefficient change: rounded to three decimals when the old price has a
// third one, else to two; then to tenths (rounding 2) or whole crowns (rounding 1).
double RepricedValue(double oldPrice, double coefficient, int rounding);
