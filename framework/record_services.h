#pragma once
// Functions of the record windows built apart from the window itself: the column sort (a click
// on a column heading), the exports (Ctrl+E text, Ctrl+D DBF) and the record templates
// (Ctrl+F12 stores the current record, Shift+F12 loads one). The framework's own are in place
// from the start; a test may install others.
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

// nullptr puts the framework's own back. The caller keeps ownership.
void SetRecordServices(tRecordServices* services);
tRecordServices& RecordServices();
