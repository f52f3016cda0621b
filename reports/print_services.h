#pragma once
// The printing that lower layers reach through their interfaces: the common dialogs of the
// framework (file open, print dialog and window picture, form print, printer choice). The shell
// calls InstallPrinting once at start.
#include "framework/common_dialogs.h"

class tPrintingDialogs : public tCommonDialogs {
public:
    bool ChooseFileToOpen(std::string& fileName) override;
    void PrintFormImage(tForm& form) override;
    void PrintFormControls(tForm& form) override;
    void ChoosePrinter() override;
};

// "Nastavení tiskárny": the print dialog; the choice becomes sys.par TiskDefault, which every
// later page print uses. The spooler's own default is never changed.
void ChooseDefaultPrinter();

void InstallPrinting();
