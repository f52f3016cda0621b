/*
 * Builds the toolbox form from the table that ToolboxButtons returns and passes each click through
 * Run to the action of its row. Run stores the caption before the action starts, so the action can
 * ask the form for it. Actions report progress by rewriting a button's caption, found by name.
 */
#include "backup/toolbox/toolbox_window.h"

#include "backup/toolbox/toolbox_kit.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "runtime/settings.h"

#include <stdexcept>

std::string gServiceStockAccount = "112300";

namespace {

// The buttons in four columns of 13, each a cell high and two rows apart, below the two boxes;
// a column is as wide as the longest caption with its brackets.
constexpr int kRows = 13, kColumnWidth = 216, kRowPitch = 36, kFirstTop = 48;

}  // namespace

TfSOS::TfSOS() : tForm("fSOS") {
    Caption = "SOS ravoro";
    KeyPreview = true;
    PlaceControls();
    OnActivate = [this](tForm&) { FormActivate(); };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key != vkEscape) return;
        key = 0;
        Close();
    };
}

void TfSOS::PlaceControls() {
    SetBounds(339, 182, 881, 626);
    Label1.Caption = "Sklad";
    Label1.SetBounds(8, 12, 0, 13);
    eSklad.SetText("eSklad");
    eSklad.SetBounds(64, 8, 96, 21);
    Label2.Caption = "Üčet"_cp;
    Label2.SetBounds(224, 12, 0, 13);
    eUcet.SetText("eUcet");
    eUcet.SetBounds(280, 8, 96, 21);
    const std::vector<tToolboxButton>& rows = ToolboxButtons();
    // The index fills a column downwards before moving right: button 14 gets column 1, row 1, so
    // left 216 and top 48 + 36 = 84.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        tButton& button = Create<tButton>(rows[i].Name);
        button.Caption = rows[i].Caption;
        int column = static_cast<int>(i) / kRows, row = static_cast<int>(i) % kRows;
        button.SetBounds(column * kColumnWidth, kFirstTop + row * kRowPitch, kColumnWidth, 18);
        button.TabOrder = static_cast<int>(i);
        // The handler keeps a reference to the table row, not a copy, so the table must stay in
        // place as long as the form lives.
        button.OnClick = [this, &row = rows[i]](tControl&) { Run(row); };
        Buttons.push_back(&button);
    }
    // Works only after the loop has filled Buttons; a table without this name makes the
    // constructor throw.
    Button("bAllInOne").Font.Style = fsBold;
    eSklad.TabOrder = static_cast<int>(rows.size());
    eUcet.TabOrder = eSklad.TabOrder + 1;
    ProgressBar1.SetBounds(8, kFirstTop + kRows * kRowPitch + 8, 860, 18);
    ProgressBar1.Visible = false;
}

void TfSOS::FormActivate() { gAveragePrices = AveragePricesInState(); }

tButton& TfSOS::Button(const std::string& name) {
    for (tButton* button : Buttons)
        if (button->Name == name) return *button;
    throw std::out_of_range("TfSOS: no button " + name);
}

void TfSOS::ShowProgress(const std::string& button, const std::string& text) {
    Button(button).Caption = text;
    Repaint();
    // Waiting messages are handled here, in the middle of the running action.
    Application().ProcessMessages();
}

void TfSOS::Run(const tToolboxButton& row) {
    Running = row.Caption;
    row.Action(*this);
}

TfSOS& fSOS() {
    static TfSOS form;
    return form;
}
