#pragma once
// TfCnDen "Aktualizace ceníků": the price lists of two dates side by side (A left, B right),
// each date a folder CENDEN\YYMMDD\ of the data folder or, with no date, the general lists of
// the data folder. It edits the lists of either side or of the general folder and copies all
// lists, one list, or chosen rows of one list from A to B.
//
// A copy takes the exclusive lock on each target list first, so a list another workstation
// has open is not overwritten; what was not copied is listed with the reason, and "Hotovo"
// stands only for a copy that is whole.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

#include <string>

extern std::string gPriceListDirA, gPriceListDirB;  // YYMMDD, '' for the general lists
extern std::string gGeneralPriceListDate;           // sk.par DatCenikuObec of the data folder
extern std::string gTransferredPriceList;           // sk.par JedenCen

class TfCnDen : public tForm {
public:
    TfCnDen();

    tLabel Label1{this, "Label1"}, Label2{this, "Label2"};
    tButton bDatum{this, "bDatum"}, bDatumB{this, "bDatumB"};
    tButton bAkt{this, "bAkt"}, bAktB{this, "bAktB"};
    tButton bkopie{this, "bkopie"}, bKopieB{this, "bKopieB"};
    tButton bJedenCenik{this, "bJedenCenik"};
    tButton bPrenosJeden{this, "bPrenosJeden"}, bPrenosJedenB{this, "bPrenosJedenB"};
    tButton bPrenosVybr{this, "bPrenosVybr"};
    tButton bObecny{this, "bObecny"};
    tLabel lDenCen{this, "lDenCen"}, LabSrt{this, "LabSrt"};

    void FormActivate();
    void ChooseDate(bool sideB);
    void EditSide(const std::string& dir);
    void CopyAll(bool toB);
    void ChooseTransferredList();
    void CopyOne(bool toB);
    void CopyChosenRows();

private:
    void SetCaptions();
};

TfCnDen& fCnDen();
// The menu's " Aktualizace ceníků ": the window shown modally.
void ShowDatedPriceLists();
