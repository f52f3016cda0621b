/*
 * Passes the free dialog and printing functions on to one replaceable object. The pointer starts
 * at a built-in fallback that answers with a message, and it is never null, so the forwarding
 * calls need no check.
 */
#include "framework/common_dialogs.h"

#include "platform/codepage.h"
#include "platform/messages.h"

// The scales are left unset, so a caller may use them only after true.
bool tCommonDialogs::ChoosePicturePrinter(double&, double&) {
    Messages().ShowMessage("Tisk obrázku není k dispozici"_cp);
    return false;
}

void tCommonDialogs::PrintPicture(const tPicture&, const tPrintRect&) {}

namespace {

// Overrides just the pure virtual calls; the two picture calls come from the base class.
class tMissingDialogs : public tCommonDialogs {
public:
    bool ChooseFileToOpen(std::string&) override {
        Messages().ShowMessage("Výběr souboru není k dispozici"_cp);
        return false;
    }
    void PrintFormImage(tForm&) override { NotAvailable(); }
    void PrintFormControls(tForm&) override { NotAvailable(); }
    void ChoosePrinter() override { Messages().ShowMessage("Výběr tiskárny není k dispozici"_cp); }

private:
    static void NotAvailable() { Messages().ShowMessage("Tisk okna není k dispozici"_cp); }
};

tMissingDialogs gMissingDialogs;
tCommonDialogs* gDialogs = &gMissingDialogs;

}  // namespace

// Only the pointer is kept, so the installed object must live until another one, or nullptr,
// replaces it.
void SetCommonDialogs(tCommonDialogs* dialogs) { gDialogs = dialogs ? dialogs : &gMissingDialogs; }

bool ChooseFileToOpen(std::string& fileName) { return gDialogs->ChooseFileToOpen(fileName); }
void PrintFormImage(tForm& form) { gDialogs->PrintFormImage(form); }
void PrintFormControls(tForm& form) { gDialogs->PrintFormControls(form); }
void ChoosePrinter() { gDialogs->ChoosePrinter(); }
bool ChoosePicturePrinter(double& scaleX, double& scaleY) { return gDialogs->ChoosePicturePrinter(scaleX, scaleY); }
void PrintPicture(const tPicture& picture, const tPrintRect& rect) { gDialogs->PrintPicture(picture, rect); }
