#pragma once
// TfMZP, the export of the annual waste report for the outside waste program DALMOUR: the
// output folder (par\MZP.par KamExport, with its final "\"), the operations register, and the
// two runs that write SUBODP.TXT and SUBODPX.TXT there, each with its listing. A file that
// cannot be written leaves the old one in place.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

#include <string>

class TfMZP : public tForm {
public:
    TfMZP();

    tButton bfirma{this, "bfirma"};
    tButton bKam{this, "bKam"};
    tLabel lKam{this, "lKam"};  // the output folder
    tButton Button1{this, "Button1"};
    tProgressBar ProgressBar1{this, "ProgressBar1"};
    tButton Button2{this, "Button2"};
    tProgressBar ProgressBar2{this, "ProgressBar2"};

    void FormCreate();
    void bKamClick();
    void bfirmaClick();
    void Button1Click();
    void Button2Click();
};

TfMZP& fMZP();

inline constexpr const char* kWasteExportSettings = "par\\MZP.par";
