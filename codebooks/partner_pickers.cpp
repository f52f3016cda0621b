#include "codebooks/partner_pickers.h"

#include "platform/codepage.h"
#include "platform/messages.h"

namespace {

class tMissingPickers : public tPartnerPickers {
public:
    bool PickPostcode(const std::string&, std::string&) override { return Missing("Číselník PSČ"_cp); }
    bool PickCountry(std::string&) override { return Missing("Číselník států"_cp); }
    bool PickMunicipality(tMunicipalityChoice&) override { return Missing("Číselník obcí"_cp); }
    bool PickBank(bool, const std::string&, std::string&, std::string&) override {
        return Missing("Číselník bank"_cp);
    }
    bool PickOwnAccount(int&, std::string&) override { return Missing("Seznam vlastních účtů"_cp); }
    std::string OwnAccountBankName(int) override { return {}; }
    void CheckPostcodes(TfOrg&) override { Missing("Kontrola PSČ a IČZUJ"_cp); }
    void PrintPostalOrders(TfOrg&) override { Missing("Tisk Poukazek"); }

private:
    static bool Missing(const std::string& what) {
        Messages().ShowMessage(what + " není k dispozici"_cp);
        return false;
    }
};

tMissingPickers gMissing;
tPartnerPickers* gPickers = &gMissing;

}  // namespace

void SetPartnerPickers(tPartnerPickers* pickers) { gPickers = pickers ? pickers : &gMissing; }
tPartnerPickers& PartnerPickers() { return *gPickers; }
