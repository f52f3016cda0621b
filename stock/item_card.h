#pragma once
// The stock item's card: the item register's editor, shown only, beside the open row editor of
// documents, norms, material sheets and price lists while the row's item is typed.
#include "stock/stock_item.h"

class TfSK;
class TfSoub;

// Shows the item on the card where it covers none of the row editor: beside it, or under it on
// a screen too narrow for both side by side. Where neither has room (80 x 24) the card's fields
// fold to the room the screen leaves beside the editor, so that no value is cut at its edge;
// beside an editor too wide for that, the editor moves to the screen's right edge and the card
// lies at the left edge behind it, its first column of fields in view. The focus stays on the
// box that has it.
void ShowItemCard(const tStockItem& item, TfSoub& rows);
// The same for the card of another item register window (the second register of the price
// lists), whose item is unpacked already.
void ShowItemCard(TfSK& items, TfSoub& rows);
// Puts the card back where the item register keeps its editor before it closes, as closing
// stores that place for the register's own editor.
void CloseItemCard();
void CloseItemCard(TfSK& items);
