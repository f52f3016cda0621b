/*
 * Passes both questions of the viewer on to PromptText; the line editor ignores width and offset.
 */
#include "reports/viewer_dialogs.h"

#include "framework/prompt_window.h"

bool EditReportLine(int column, int row, int width, int offset, std::string& text) {
    (void)width;
    (void)offset;
    return PromptText(column, row, "", text);
}

bool ChooseReportFile(const std::string& title, std::string& name) { return PromptText(10, 10, title, name); }
