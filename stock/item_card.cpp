#include "stock/item_card.h"

#include "platform/ui/application.h"
#include "stock/item_register.h"

#include <algorithm>
#include <map>

namespace {

struct tCardPlace {
    int Left, Top, Width, Height;
};
std::map<const TfSK*, tCardPlace> gItemCardHome;  // where each register gave its card

// A window is drawn at least as wide as its caption.
int Cells(const tForm& form) { return std::max(form.Width / gCharWidth, static_cast<int>(form.Caption.size()) + 4); }

void PlaceBeside(TfSK& items, tForm& editor) {
    tForm& card = *items.CompanionEditor;
    int width = 0, height = 0;
    Application().WorkAreaSize(width, height);
    int screen = width / gCharWidth, right = editor.Left / gCharWidth + Cells(editor), room = screen - right;
    if (Cells(card) <= room) {
        card.SetBounds(right * gCharWidth, editor.Top, card.Width, card.Height);
    } else if (editor.Top + editor.Height + card.Height <= height) {
        card.SetBounds(editor.Left, editor.Top + editor.Height, card.Width, card.Height);
    } else if (static_cast<int>(card.Caption.size()) + 4 <= room) {
        // Its fields fold to the room beside the editor, as near the editor's top as the whole
        // card allows: none of them is cut at the screen's edge.
        items.FoldEmbeddedEditor(room * gCharWidth);
        card.SetBounds(right * gCharWidth, std::clamp(height - card.Height, 0, editor.Top), card.Width, card.Height);
    } else {
        // An editor as wide as its long caption leaves too little room beside it for the card's
        // fields even folded: the editor goes to the screen's right edge, where the user finds it
        // again at the next row, and the card to the top left corner behind it, its first column
        // of fields out in the room the editor left and its rows above the editor whole.
        editor.SetBounds((screen - Cells(editor)) * gCharWidth, editor.Top, editor.Width, editor.Height);
        card.SetBounds(0, 0, card.Width, card.Height);
    }
}

}  // namespace

void ShowItemCard(const tStockItem& item, TfSoub& rows) {
    TfSK& items = fSK();
    items.Item = item;
    items.UnpackRecord();
    ShowItemCard(items, rows);
}

void ShowItemCard(TfSK& items, TfSoub& rows) {
    bool made = !items.CompanionEditor;
    // The card is shown from a field's check, also of a field other than the item (the warehouse
    // of a row that has its item): the focus moved now would run the boxes' events in the middle
    // of that check, and the field being left would take the text of the box the focus went to.
    items.ShowEmbeddedEditor(rows.EditorForm ? rows.EditorForm->ActiveControl() : nullptr);
    if (!items.CompanionEditor || !rows.EditorForm) return;
    tForm& card = *items.CompanionEditor;
    if (made) gItemCardHome[&items] = tCardPlace{card.Left, card.Top, card.Width, card.Height};
    PlaceBeside(items, *rows.EditorForm);
}

void CloseItemCard() { CloseItemCard(fSK()); }

void CloseItemCard(TfSK& items) {
    if (auto home = gItemCardHome.find(&items); home != gItemCardHome.end()) {
        const tCardPlace& place = home->second;
        if (items.CompanionEditor) items.CompanionEditor->SetBounds(place.Left, place.Top, place.Width, place.Height);
        gItemCardHome.erase(home);
    }
    items.CloseEmbeddedEditor();
}
