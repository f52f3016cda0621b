#pragma once
// The stock value reports over gListingItemFile: SK51 stock against sales prices, SK52 the value
// with its VAT, SK52A the prices with and without VAT, and SK56 one line per warehouse over the
// whole item file of the period. Each asks its price basis first; Esc prints nothing.
void PrintPriceComparison();
void PrintVatOverview();
void PrintPricesWithVat();
void PrintStockByWarehouse();
