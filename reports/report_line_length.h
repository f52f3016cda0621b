#pragma once
// The line length of a report or line file, whose lines all have one width and end in CR LF,
// and its line count; 0 and no lines when the file cannot be read.
#include <string>

// A length k counts only when the file size is a multiple of k + 2 and CR LF ends every line
// within the bytes read: a scrambled line may hold the bytes 13 10, and a length taken there
// would garble every line after it. firstOnly asks for one line end at k (reports); otherwise
// two equal lines must follow. When no length passes, the first line end found counts, or 491.
int ReportLineLength(const std::string& name, int& lineCount, bool firstOnly);
