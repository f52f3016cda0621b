#pragma once
// The service toolbox TfSOS: one window of buttons, each running one service action on the data
// folder (the stock rebuild, stornos and repairs of documents, reconciliations, repairs and
// imports of the item file). It is made at start-up and kept; the main form's "S O S" shows it.
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"

#include <string>
#include <vector>

class TfSOS;
using tToolboxAction = void (*)(TfSOS&);

// One button of the toolbox: its name, its caption and what a click runs.
struct tToolboxButton {
    std::string Name;
    std::string Caption;
    tToolboxAction Action;
};
// Every button in the window's tab order.
const std::vector<tToolboxButton>& ToolboxButtons();

// The stock account the journal actions look for; the comparisons of the journal with the
// documents set it from eUcet, and it keeps that value for the rest of the run.
extern std::string gServiceStockAccount;

class TfSOS : public tForm {
public:
    TfSOS();
    tLabel Label1{this, "Label1"}, Label2{this, "Label2"};
    tEdit eSklad{this, "eSklad"}, eUcet{this, "eUcet"};
    tProgressBar ProgressBar1{this, "ProgressBar1"};  // the CSV imports show it

    // Every activation: gAveragePrices from the valuation flag of sk02.dta.
    void FormActivate();

    const std::string& WarehouseText() const { return eSklad.Text(); }
    const std::string& AccountText() const { return eUcet.Text(); }
    // The button of that name (tests, progress); throws std::out_of_range for another name.
    tButton& Button(const std::string& name);
    // Progress written into a button's caption, shown at once.
    void ShowProgress(const std::string& button, const std::string& text);
    // The caption of the button whose action runs now: the text its question and messages name.
    const std::string& RunningCaption() const { return Running; }

private:
    void PlaceControls();
    void Run(const tToolboxButton& row);

    std::vector<tButton*> Buttons;  // in the order of ToolboxButtons()
    std::string Running;
};

TfSOS& fSOS();
