#pragma once
// TfParSys ("Parametry systému"): the suite-wide settings that the settings loader reads at
// start, edited in a parameter window of 24 text fields, and TfFontyTisky, which edits the three
// printer font files norm.fnt, 12zn.fnt and cond.fnt. F2 stores every value and updates the
// globals listed with it at once; Esc stores nothing, so a cancel never undoes what another
// workstation changed in the shared files meanwhile.
//
// "Local job" is the current folder's master.job. UCPARAM.DTA is the current folder's, except
// Kontr56 in the data folder's. "sys.par" (TiskDefault) and "par\sys.par" are different files.
#include "framework/param_window.h"
#include "platform/ui/list_controls.h"

#include <cstdint>
#include <string>
#include <vector>

class TfParSys : public TfOkno {
public:
    TfParSys();

    static constexpr int kFieldCount = 24;
    std::vector<uint8_t> Buffer;  // the 24 values as counted strings

    // Reads the values and builds the window; the caller shows it and calls ReleaseOknoWindow.
    void EditSystemParameters();

    void ReleaseOknoWindow() override;
    void FieldEnterKey(int field, std::string& value) override;
    void OknoFieldExit(int field, std::string& value) override;
    void OknoHelp(int field) override;

private:
    std::vector<std::string> BufferValues() const;
    void StoreValues(const std::vector<std::string>& values);
    void PickPrinterType(std::string& value);
};

class TfFontyTisky : public tForm {
public:
    TfFontyTisky();

    tLabel Label4{this, "Label4"};
    tComboBox ComboBox1{this, "ComboBox1"};  // "Počet znaků na řádek"
    tLabel Label3{this, "Label3"};
    tEdit Edit3{this, "Edit3"};              // "Název fontu"
    tLabel Label1{this, "Label1"};
    tEdit Edit1{this, "Edit1"};              // "Výška fontu"
    tLabel Label2{this, "Label2"};
    tEdit Edit2{this, "Edit2"};              // "Šířka fontu"
    tFontDialog FontDialog1;

    int ShownItem = 0;  // the item whose file the edits show

    // The font file of a combo item: norm.fnt, 12zn.fnt or cond.fnt in the current folder.
    static std::string FontFile(int item);

private:
    void Activated();
    void ItemChosen();
    void ShowKeys();
    void StoreKeys();
    void SizeLeft(tEdit& edit);
    void ChooseFont();
};

TfParSys& fParSys();
TfFontyTisky& fFontyTisky();

// A font height or width is taken only when it is a whole number from 9 to 100 that the picture
// "##" gives back unchanged, so 100 is refused as well.
bool AcceptedFontSize(const std::string& text);
