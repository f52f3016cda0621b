#pragma once
// The code lists the partner register picks from, its VORTA postcode check (F5) and its
// postal-order print, installed into the register's picker interface.
#include "codebooks/partner_pickers.h"
#include "codebooks/partners.h"

#include <string>

// Accents stripped, upper-cased, blanks removed and the digits 1-9 dropped ("0" stays): how a
// partner's town is matched with a municipality's name.
std::string MunicipalityNameKey(const std::string& name);

// F5 of the VORTA customer: every Czech partner's postcode, and where blank its municipality
// code and (for municipalities and towns) its IČO, from the municipalities found by the town,
// else by the postcode; the partners found by neither go to the report PSC-ZUJ.
void CheckPartnerPostcodes(TfOrg& partners);

// The partner register's lists as the code lists serve them (codebooks/partner_pickers.h).
tPartnerPickers& CodeListPickers();
