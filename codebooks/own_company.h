#pragma once
// The own firm's data for document heads and forms: one record in fmw<user code>.dta, so every
// user of a shared data folder may keep firm data of his own. Callers open it and read record 1;
// the editor makes sure record 1 exists before it edits it.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tOwnCompany {          // the one record of fmwNN.dta, 582 bytes
    CStr<8> Ico;
    CStr<16> Dic;
    CStr<30> Adr1, Adr2, Adr3, Adr4;  // name, name 2 or operation, street, town
    CStr<5> Psc;
    CStr<30> Adr5;            // country
    CStr<20> Phone, Fax;
    CStr<40> Email;
    CStr<20> BankName;
    CStr<19> Account;
    CStr<4> BankCode;
    CStr<15> Swift;
    CStr<6> TaxAccount2, TaxAccount1, TaxAccount3;  // in cash-book mode cash-book keys
    CStr<6> BankLedger;
    CStr<18> Clerk;
    CStr<18> PaymentMethod;
    CStr<50> Registration;
    CStr<30> Iban;
    CStr<50> Note1;           // the currency of the bank account
    CStr<50> Note2;
};
#pragma pack(pop)
static_assert(sizeof(tOwnCompany) == 582);
static_assert(offsetof(tOwnCompany, Psc) == 150);
static_assert(offsetof(tOwnCompany, BankName) == 270);
static_assert(offsetof(tOwnCompany, TaxAccount2) == 332);
static_assert(offsetof(tOwnCompany, Clerk) == 360);
static_assert(offsetof(tOwnCompany, Iban) == 449);
static_assert(offsetof(tOwnCompany, Note2) == 531);

class TfFMA : public TfSoub {
public:
    TfFMA();
    tOwnCompany Record{}, Shown{};
    std::vector<uint8_t> BlankTemplate;

    void EditRecord() override;
    void ShowFormHelp(int) override;
    void BeforeEditor() override;
    void FieldChanged(int field, std::string& text) override;
    void FieldExit(int field, std::string& text) override;
    void FieldChecked(int field, std::string& text) override;
};

TfFMA& fFMA();

// The file of this user: "fmw" + gUserCode + ".dta".
std::string OwnCompanyFile();
// Converts older layouts, declares the fields and opens the window; every call again.
void OpenOwnCompany();
