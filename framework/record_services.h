#pragma once
// Functions of the record windows that other parts of the framework build: the column sort
// (a click on a column heading), the exports (Ctrl+E text, Ctrl+D DBF) and the record
// templates (Ctrl+F12 stores the current record, Shift+F12 loads one). Those parts install
// themselves here; until then a call says that the function is not available and changes
// nothing.
class TfSoub;

class tRecordServices {
public:
    virtual ~tRecordServices() = default;
    virtual void SortByColumn(TfSoub& window, int column) = 0;
    virtual void ExportText(TfSoub& window) = 0;
    virtual void ExportDbf(TfSoub& window) = 0;
    virtual void SaveTemplate(TfSoub& window) = 0;
    virtual void LoadTemplate(TfSoub& window) = 0;
};

// nullptr removes the installed implementation. The caller keeps ownership.
void SetRecordServices(tRecordServices* services);
tRecordServices& RecordServices();
