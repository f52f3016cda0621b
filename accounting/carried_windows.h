#pragma once
// Four windows of the suite's invoicing and sales programs that this program carries: made at
// start-up with the other windows and kept to the end, but nothing here opens or shows them, so
// they never read or write the files and master.job keys they name. Their work belongs to the
// programs that own those files.
#include "framework/record_window.h"

#include <array>

// "Předměty fakturace": the suite's code list of invoicing items.
class TfOFPF : public TfSoub {
public:
    TfOFPF();
    static constexpr const char* kItemFile = "ofpf.dta";
    static constexpr const char* kAppendLock = "OFPF";  // held exclusively while an item is appended
};

// "Doplňkové texty": the supplementary texts of invoices.
class TfOFTX : public TfSoub {
public:
    TfOFTX();
    static constexpr const char* kPartnerFile = "ORG.DTA";
};

// "Výběrová kritéria" of delivery notes and orders.
class TfDLVK : public TfSoub {
public:
    TfDLVK();
    static constexpr const char* kHeaderFiles = "dl###h.dta";
    static constexpr const char* kNotesFile = "DLPOZN.DTA";
    static constexpr std::array<const char*, 7> kJobKeys = {"PPDOD", "PPDDO", "DDDOD", "DDDDO", "DLPRIJEM", "DLNAKUP", "ZAK1"};
};

// "Výběrová kritéria" of sales for the overviews.
class TfPPVK : public TfSoub {
public:
    TfPPVK();
    static constexpr const char* kHeaderFile = "skpph.dta";
    static constexpr const char* kRowFile = "skppr.dta";
    static constexpr const char* kSelectionFile = "=skpph.vyb";
    static constexpr const char* kPartnerFile = "org.dta";
    static constexpr std::array<const char*, 4> kJobKeys = {"PPDOD", "PPDDO", "PPVK", "PPVYB"};
};

TfOFPF& fOFPF();
TfOFTX& fOFTX();
TfDLVK& fDLVK();
TfPPVK& fPPVK();

// The four made, in this order.
void CreateCarriedWindows();
