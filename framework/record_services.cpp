/*
 * Forwards the window's sort, export and template calls to free functions through one replaceable
 * pointer, so callers depend only on the interface.
 */
#include "framework/record_services.h"

#include "framework/column_sort.h"
#include "framework/record_exports.h"
#include "framework/record_templates.h"

namespace {

class tFrameworkRecordServices : public tRecordServices {
public:
    void SortByColumn(TfSoub& window, int column) override { SortListByColumn(window, column); }
    void ExportText(TfSoub& window) override { ExportListText(window); }
    void ExportDbf(TfSoub& window) override { ExportListDbf(window); }
    void SaveTemplate(TfSoub& window) override { SaveListTemplate(window); }
    void LoadTemplate(TfSoub& window) override { LoadListTemplate(window); }
};

tFrameworkRecordServices gFrameworkServices;
tRecordServices* gServices = &gFrameworkServices;

}  // namespace

// Turning nullptr into the default keeps gServices non-null, which RecordServices dereferences
// unchecked. Only the pointer is stored: an installed object must outlive its use.
void SetRecordServices(tRecordServices* services) { gServices = services ? services : &gFrameworkServices; }

tRecordServices& RecordServices() { return *gServices; }
