#pragma once
// Windows the list windows open that other parts of the program build: the list of stored
// reports (Ctrl+F2), which the report layer installs, and the system parameters window of the
// appearance menu (F11), which the framework's dialogs install. Until then a call says that the
// window is not available.

class tStoredReportsList {
public:
    virtual ~tStoredReportsList() = default;
    // The stored reports of the data folder, shown modally and closed again.
    virtual void ShowStoredReports() = 0;
};

class tSystemParametersWindow {
public:
    virtual ~tSystemParametersWindow() = default;
    // The system parameters window: filled, shown modally, then stored.
    virtual void RunSystemParameters() = 0;
};

// nullptr removes the installed implementation. The caller keeps ownership.
void SetStoredReportsList(tStoredReportsList* list);
void SetSystemParametersWindow(tSystemParametersWindow* window);

void ShowStoredReportsList();
void RunSystemParameters();
