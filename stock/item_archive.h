#pragma once
// Actions of the menus that run on the item lookup: moving items to the item archive
// sk04.dta and back, and the view of the living stock.

// "Odkládání skladových položek do archívu": marked items without stock go to sk04.dta.
void MoveItemsToArchive();
// "Vracení skladových položek z archívu": marked archived items go back to sk03.dta.
void ReturnItemsFromArchive();
// "Prohlížení živých zásob": the items moved since a date, from a copy sk03.xxx.
void ShowLivingStock();
