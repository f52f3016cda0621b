#pragma once
// The printing that others reach through their interfaces: the viewer's print keys, and the
// common dialogs of the framework (file open, print dialog and window picture, form print,
// printer choice). The shell calls InstallPrinting once at start.
#include "framework/common_dialogs.h"
#include "reports/report_printing.h"

class tPrintingDialogs : public tCommonDialogs {
public:
    bool ChooseFileToOpen(std::string& fileName) override;
    void PrintFormImage(tForm& form) override;
    void PrintFormControls(tForm& form) override;
    void ChoosePrinter() override;
    bool ChoosePicturePrinter(double& scaleX, double& scaleY) override;
    void PrintPicture(const tPicture& picture, const tPrintRect& rect) override;

private:
    std::string PicturePrinter;  // chosen by the last ChoosePicturePrinter
};

class tViewerPrinting : public tReportPrinting {
public:
    void ChooseDensity(tViewedReport& report) override;
    void SetRepeatCount(tViewedReport& report) override;
    void PrintRaw(tViewedReport& report) override;
    void PrintOnPrinter(tViewedReport& report) override;
    void SendPrinterInit(tViewedReport& report) override;
    void SendLineFeed(tViewedReport& report) override;
    void SendFormFeed(tViewedReport& report) override;
    void PrintToFolder(tViewedReport& report) override;
    void PrintGraphicPages(tViewedReport& report) override;
    void SaveWindowPicture(tViewedReport& report) override;
};

// "Nastavení tiskárny": the print dialog; the choice becomes sys.par TiskDefault, which every
// later page print uses. The spooler's own default is never changed.
void ChooseDefaultPrinter();

void InstallPrinting();
