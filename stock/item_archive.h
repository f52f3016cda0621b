#pragma once
// Actions of the menus that run on the item lookup: moving items to the item archive
// sk04.dta and back, and the view of the living stock.

// Both moves change sk03.dta and sk04.dta as one step of the file switch "SKA"; the sorts that
// follow only drop the records marked "Z" for it.
// "Odkládání skladových položek do archívu": marked items without stock go to sk04.dta.
void MoveItemsToArchive();
// "Vracení skladových položek z archívu": marked archived items go back to sk03.dta.
void ReturnItemsFromArchive();
// "Prohlížení živých zásob": the items moved since a date, from a copy sk03.xxx.
void ShowLivingStock();
// A move that a crash cut off, finished or undone, and the temporaries of the sorts after it
// removed: at start-up, before anything reads the item files. Nothing happens while another
// workstation has the item file open.
void RecoverInterruptedItemMove();
