#pragma once
// The text menus of the main-form buttons, each named by its button. Every line of a menu is a
// row of its table: caption, mark rule, item-file check, help topic and the routine it runs
// (an entry of the routine table, the stand-in while that is empty) or the chain the menu
// carries out itself. The marks are set when a menu opens and changed as its entries run; the
// next opening starts again.
#include <string>

void MenuSKDATA();
void MenuPREHLSKP();
void MenuUZSEST();
void MenuPREHLPV(const std::string& closingLabel);  // the main form's Label2 goes into the title
void MenuSKCENT();
void MenuSKDOCENT();
void MenuROZP();
void MenuML();
void MenuSKCN();
void MenuUCSKL();
void MenuSKMOPR();
void MenuSROT();
