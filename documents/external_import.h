#pragma once
// TfImpDl "Import dodacích listů": the documents an external warehouse writes into an exchange
// folder (its sk01h.dta, sk01r.dta and sk03.dta, in the own formats) taken into the own files.
// Items the own warehouse does not know are added at zero stock, the documents are appended
// with their quantities applied to the own items, and the own item file goes back to the
// exchange folder for the other side.
//
// The import is one exchange run (documents/exchange_run.h). It first claims the external
// documents by renaming them to sk01h.imp / sk01r.imp, so that documents the other side writes
// meanwhile stay for the next run; it reads and consumes only the claimed files, and a run
// that finds claimed files left takes them first. A refused run renames them back, unless new
// files have arrived meanwhile. A crash leaves the own files as before or as after the import,
// and every document is imported once.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"

#include <string>

class TfImpDl : public tForm {
public:
    TfImpDl();

    tImage Image1{this, "Image1"};
    tLabel lSlozka{this, "lSlozka"}, Label1{this, "Label1"};
    tButton bSlozka{this, "bSlozka"}, bPrijmi{this, "bPrijmi"}, bProhl{this, "bProhl"}, bPosli{this, "bPosli"};
    std::string Folder;  // SK.par ImpDlVarl, ending in "\"

    void FormActivate();
    void bSlozkaClick();
    void bPrijmiClick();
    void bProhlClick();
    void bPosliClick();

private:
    void Progress(const std::string& text);
};

TfImpDl& fImpDl();
// The data-entry menu's " Příjem dokladů z externího skladu (PERKO)": the window shown modally.
void ShowExternalImport();

// The look-ups of own items by warehouse + item number in the last import: one per external
// item and one per external row.
extern long gImportItemLookups;
