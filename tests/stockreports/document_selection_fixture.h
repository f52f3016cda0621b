#pragma once
// The document selection on the report fixture, in the open period 007, run without its window.
#include "report_fixture.h"

#include "framework/shell_state.h"
#include "stockreports/document_selection.h"

#include <string>

class DocumentSelectionTest : public tReportTest {
protected:
    void SetUp() override {
        tReportTest::SetUp();
        UseFolder();
        gCurrentClosingNo = gSelectedClosingNo = "007";
        gClosingRangeFrom = "";
    }
    // The selection without the window: the keys answer its dialogs.
    std::string Select(const std::string& mode) {
        TfPVVK& window = fPVVK();
        window.DocumentsFound = false;
        window.PrepareDocumentSelection();
        window.Mode = mode;
        window.AskBounds = true;
        window.CloseList();
        return ReadBytes(Start / "sk01.wrk");
    }
};
