#pragma once
// The two dialogs the viewer asks through: the line editor over a report row and the chooser of
// a file name for a section. Both are the framework's one-line prompt for now; the line editor
// and the file chooser of the framework take their place when they exist.
#include <string>

// Edits text; true when the user confirmed it (Enter, or leaving the line up or down).
bool EditReportLine(int column, int row, int width, int offset, std::string& text);
// Asks for a file name under the title, starting from name; true when one was accepted.
bool ChooseReportFile(const std::string& title, std::string& name);
