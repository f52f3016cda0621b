#pragma once
// The VAT calculator of the special scheme "§91": purchases with VAT split by rate, each
// amount scaled by the ratio of sales to costs. Its inputs survive between showings.
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"

#include <array>

class TfCalc : public tForm {
public:
    TfCalc();

    tLabel lTitle{this, "lTitle"};
    tLabel hBase{this, "hBase"}, hVat{this, "hVat"}, hTotal{this, "hTotal"};
    tLabel l0{this, "l0"}, l10{this, "l10"}, l3{this, "l3"}, l20{this, "l20"};
    tEdit esum0{this, "esum0"};
    tEdit ez10{this, "ez10"};
    tLabel lNd10{this, "lNd10"};
    tEdit esum10{this, "esum10"};
    tEdit ez3{this, "ez3"};
    tLabel lNd3{this, "lNd3"};
    tEdit eSum3{this, "eSum3"};
    tEdit ez20{this, "ez20"};
    tLabel lNd20{this, "lNd20"};
    tEdit esum20{this, "esum20"};
    tLabel lSumCaption{this, "lSumCaption"};
    tLabel lSum{this, "lSum"};
    tLabel lTrzby{this, "lTrzby"};
    tEdit eTrzby{this, "eTrzby"};
    tLabel lLiability{this, "lLiability"};
    tLabel ld0{this, "ld0"}, ld10{this, "ld10"}, ld3{this, "ld3"}, ld20{this, "ld20"};
    tLabel lds{this, "lds"};
    tLabel ldz10{this, "ldz10"}, ldd10{this, "ldd10"}, lds10{this, "lds10"};
    tLabel lDz3{this, "lDz3"}, lDD3{this, "lDD3"}, lDS3{this, "lDS3"};
    tLabel ldz20{this, "ldz20"}, ldd20{this, "ldd20"}, lds20{this, "lds20"};
    tButton btisk{this, "btisk"};
    tButton bNastavT{this, "bNastavT"};

    void Recalculate();

private:
    struct tVatRow {
        tEdit* Base;
        tLabel* Vat;
        tEdit* Total;
        tLabel *LiabilityBase, *LiabilityVat, *LiabilityTotal;
        const double* Rate;
    };
    std::array<tVatRow, 3> Rows;  // rate 1, rate 3, rate 2, as the table shows them
    void BaseExit(const tVatRow& row);
    void TotalExit(const tVatRow& row);
    void RoundField(tEdit& field);
};

TfCalc& fCalc();
