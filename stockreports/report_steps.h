#pragma once
// The steps the report menu actions are made of: the item and document selections, the period
// data of the closing reports, and the report itself. The launchers call them only through
// tReportSteps, so that a test can put one that records the calls in their place.
#include <functional>
#include <string>

class tReportSteps {
public:
    virtual ~tReportSteps() = default;
    // The item selection over sourceFile with its flags, shown to the user or not.
    virtual void SelectItems(const std::string& sourceFile, const std::string& flags, bool shown);
    // The document selection in mode (kind, overview, closings); true when documents were found.
    virtual bool SelectDocuments(const std::string& mode);
    virtual bool PrepareClosingSnapshot(const std::string& itemFile);
    virtual bool BuildStockCardEntries(const std::string& source);
    virtual void PrintSelectedStockCards(const std::string& closing);
    // The report routine named name, with its argument.
    virtual void Report(const std::string& name, const std::function<void(const std::string&)>& report,
                        const std::string& argument);
};

// nullptr puts the program's own steps back. The caller keeps ownership.
void SetReportSteps(tReportSteps* steps);
tReportSteps& ReportSteps();

// The stock cards of the items the user selects, for the open period or the closing worked on
// (a range is not looked at).
void RunSelectedItemStockCards();
