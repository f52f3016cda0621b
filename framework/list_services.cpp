#include "framework/list_services.h"

#include "platform/codepage.h"
#include "platform/messages.h"

namespace {

class tMissingListServices : public tListServices {
public:
    void ShowStoredReports() override {
        Messages().ShowMessage("Uložené sestavy nejsou k dispozici"_cp);
    }
    void EditSystemParameters() override {
        Messages().ShowMessage("Parametry systému nejsou k dispozici"_cp);
    }
    bool ChooseColour(tColor&) override {
        Messages().ShowMessage("Volba barvy není k dispozici"_cp);
        return false;
    }
    bool ChooseFont(tFont&) override {
        Messages().ShowMessage("Volba písma není k dispozici"_cp);
        return false;
    }
};

tMissingListServices gMissingServices;
tListServices* gServices = &gMissingServices;

}  // namespace

void SetListServices(tListServices* services) {
    gServices = services ? services : &gMissingServices;
}

tListServices& ListServices() { return *gServices; }
