#pragma once
// Czech postal orders of type A for the marked partners: a form laid out like the pre-printed
// order is filled with the amount (the partner's note 1) in digits and in words, the partner's
// address and the own firm's bank connection, and its edits are printed onto the order at the
// offset kept in sek.par (POSX, POSY, printer dots). Tag 30 prints letter-spaced into the boxes
// of the order, Tag 100 in one piece.
#include "codebooks/partners.h"
#include "platform/print/print_page.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"

#include <memory>
#include <string>
#include <vector>

class TfPoukazkA : public tForm {
public:
    TfPoukazkA();
    tImage Image1{this, "Image1"};  // the scanned order, on screen only
    std::vector<std::unique_ptr<tEdit>> Edits;
    int PosX = 0, PosY = 0;         // the print offset in printer dots

    tEdit* Edit(const std::string& name);
};

TfPoukazkA& fPoukazkA();

// The amount (below one billion) in Czech words joined without blanks; line 2 holds the
// crowns when the whole would be longer than 30 characters.
void AmountInWords(double amount, std::string& line1, std::string& line2);
// Asks for the offset ("Posunout o ") and keeps it in sek.par and in the form.
void PostalOrderSetup(TfPoukazkA& form);
// The form's control of that name takes the text; nothing happens when there is none.
void SetControlText(tForm& form, const std::string& name, const std::string& text);
// Fills the form for the partner; false (with a warning) when the amount cannot be printed.
bool FillPostalOrder(TfPoukazkA& form, const tPartner& partner);
// The filled form's edits on a page, at the form's offset.
void DrawPostalOrder(TfPoukazkA& form, tPrintPage& page);
// "Tisk Poukazek": the offset, the printer dialog (Cancel prints nothing), then one order a page
// for every marked partner, each unmarked.
void PrintPostalOrders(TfOrg& partners);
