#include "reports/print_services.h"

#include "platform/codepage.h"
#include "platform/ui/dialogs.h"
#include "reports/form_printing.h"
#include "reports/print_settings.h"
#include "runtime/params.h"

bool tPrintingDialogs::ChooseFileToOpen(std::string& fileName) {
    tOpenDialog dialog;
    if (!dialog.Execute()) return false;
    fileName = Utf8ToCp1250(dialog.FileName);
    return true;
}

void tPrintingDialogs::PrintFormImage(tForm& form) { ::PrintFormImage(form); }

void tPrintingDialogs::PrintFormControls(tForm& form) { ::PrintFormControls(form, 0, 0, 1.0, 1.0); }

void tPrintingDialogs::ChoosePrinter() { ChooseDefaultPrinter(); }

void ChooseDefaultPrinter() {
    tPrintDialog dialog;
    dialog.Extra = {PdfFileChoice()};
    dialog.PrinterName = DefaultPrinter();
    if (dialog.Execute()) SetReg(kPrinterSettings, kDefaultPrinterKey, dialog.PrinterName);
}

void InstallPrinting() {
    static tPrintingDialogs dialogs;
    SetCommonDialogs(&dialogs);
}
