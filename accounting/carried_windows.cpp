/*
 * Each accessor makes its window on the first call and returns that same one afterwards;
 * CreateCarriedWindows calls them in turn, so at start-up its sequence decides the order in which
 * the windows are constructed.
 */
#include "accounting/carried_windows.h"

#include "platform/codepage.h"

TfOFPF::TfOFPF() : TfSoub("fOFPF") { Caption = "Předměty fakturace"_cp; }
TfOFTX::TfOFTX() : TfSoub("fOFTX") { Caption = "Doplňkové texty"_cp; }
TfDLVK::TfDLVK() : TfSoub("fDLVK") { Caption = "Výběrová kritéria"_cp; }
TfPPVK::TfPPVK() : TfSoub("fPPVK") { Caption = "Výběrová kritéria"_cp; }

TfOFPF& fOFPF() {
    static TfOFPF form;
    return form;
}

TfOFTX& fOFTX() {
    static TfOFTX form;
    return form;
}

TfDLVK& fDLVK() {
    static TfDLVK form;
    return form;
}

TfPPVK& fPPVK() {
    static TfPPVK form;
    return form;
}

void CreateCarriedWindows() {
    fOFPF();
    fOFTX();
    fDLVK();
    fPPVK();
}
