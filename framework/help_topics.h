#pragma once
// Help files: <name>.hlp of the program folder, cp1250 text lines. A line beginning with "@" is a
// comment and shows empty, one beginning with "$" is a topic's title, and a word in square
// brackets shows in capitals without its brackets. The file becomes the 80-column report "help"
// (help.txt in the current folder), shown in the viewer at the topic's title line.
#include <string>

// The first title line that begins with the topic (both without accents, in capitals); the
// first line when none does. A help file that cannot be read shows nothing.
void ShowHelpFile(const std::string& helpFile, const std::string& topic);

// One help line as it is shown: "[word]" gives "WORD" (letters a-z only), "[]" two blanks, and
// a "[" without a "]" a blank.
std::string ShowBrackets(std::string line);

// Whether a main window of another program of the suite is open. A terminal has no window
// list, so there is none: callers that start a sibling program wait for its process instead.
int FindAppWindow(const std::string& className, const std::string& title);
