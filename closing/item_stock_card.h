#pragma once
// The stock card of one item, F5 of the item register: the item alone as the selection, its
// period data, and the cards of selected items over it.

// Installs the card as the item register's F5 (the stock layer's stand-in until then).
void InstallItemStockCard();
