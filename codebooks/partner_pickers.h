#pragma once
// The code lists the partner editor picks from (postcodes, countries, municipalities, bank codes,
// own bank accounts), the VORTA postcode check (F5) and the postal-order print of the partner
// register, as one interface: the code lists serve it (codebooks/partner_lists.h), and a test
// may put a fake of its own in their place.
#include <string>

class TfOrg;

struct tMunicipalityChoice {
    std::string Name, Postcode, Code;  // Code: the municipality's code (IČO ZUJ)
};

class tPartnerPickers {
public:
    virtual ~tPartnerPickers() = default;
    // Each shows its list modally; true when the user chose a line, the out values then hold it.
    // town: the partner's town, which the postcode list's Ctrl+F3 offers first.
    virtual bool PickPostcode(const std::string& town, std::string& postcode) = 0;
    virtual bool PickCountry(std::string& country) = 0;
    virtual bool PickMunicipality(tMunicipalityChoice& choice) = 0;
    // The bank-code list put on the typed name (or, byCode, the typed code).
    virtual bool PickBank(bool byCode, const std::string& typed, std::string& name, std::string& code) = 0;
    virtual bool PickOwnAccount(int& row, std::string& bankName) = 0;
    // The bank name of own account row n; '' outside the list.
    virtual std::string OwnAccountBankName(int row) = 0;
    virtual void CheckPostcodes(TfOrg& partners) = 0;
    virtual void PrintPostalOrders(TfOrg& partners) = 0;
};

// nullptr puts the code lists back. The caller keeps ownership.
void SetPartnerPickers(tPartnerPickers* pickers);
tPartnerPickers& PartnerPickers();
