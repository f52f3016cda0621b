#pragma once
// Report SK63: one price list for the items of the listing item file, with the quantity breaks,
// the prices without and with VAT and, when asked, the items' own sales prices.
#include <string>

// code: a list code, or '' to ask for it (the menu passes none).
void PrintPriceList(const std::string& code = {});

// The price on the other side of VAT: p with VAT gives the price without it when VAT is
// computed downwards (gVatRoundDown), else p without VAT gives the price with it; rounded to
// four, three or two decimals as p has them.
double OtherSideOfVat(double p, double vatPercent);
