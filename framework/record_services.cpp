#include "framework/record_services.h"

#include "framework/column_sort.h"
#include "framework/record_templates.h"

#include "platform/codepage.h"
#include "platform/messages.h"

namespace {

class tMissingRecordServices : public tRecordServices {
public:
    void SortByColumn(TfSoub& window, int column) override { SortListByColumn(window, column); }
    void ExportText(TfSoub&) override { Messages().ShowMessage("Export do textu není k dispozici"_cp); }
    void ExportDbf(TfSoub&) override { Messages().ShowMessage("Export do DBF není k dispozici"_cp); }
    void SaveTemplate(TfSoub& window) override { SaveListTemplate(window); }
    void LoadTemplate(TfSoub& window) override { LoadListTemplate(window); }
};

tMissingRecordServices gMissingServices;
tRecordServices* gServices = &gMissingServices;

}  // namespace

void SetRecordServices(tRecordServices* services) { gServices = services ? services : &gMissingServices; }

tRecordServices& RecordServices() { return *gServices; }
