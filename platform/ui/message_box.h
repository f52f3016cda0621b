#pragma once
// The plain message boxes every part of the program may show. All wait for the user (the timed
// one also for its time) and are logged by the front end as they appear.
#include <string>

void ShowMessageBox(const std::string& text);                  // OK only
bool AskYesNoBox(const std::string& question);                 // "Ano" / "Ne"; Esc answers no
void ShowTimedMessageBox(const std::string& text, int milliseconds);  // any key closes it early
