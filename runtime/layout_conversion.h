#pragma once
// Bringing a data file to a new record layout. Each layout version of a file is described in a
// small text file (\dlib\*.pol of the program folder), one field a line:
//
//     Kód zboží: S9; "Kód zboží" "P"
//
// the name (blanks removed, upper-cased), after ": " the type letter (B byte, W word, I or L
// 32-bit integer, R Real6, D double, C fixed-point amount, S counted string with its length up
// to ";"), then the caption and the type specification in quotes; the first character of an S
// field's specification picks its kind (X text, Y right-aligned text, L/l and P/p digits,
// D/d DDMMYY/YYMMDD dates, T/t six characters, Q/q DDMMYYYY/YYYYMMDD dates). Lines without ":"
// are ignored. Fields lie one after another from offset 0.
//
// Callers convert before they use a file, whether a conversion is due or not: a file that does
// not have the old layout is left alone. A file that went through several versions is brought
// up by a chain of calls, oldest first. The caller holds whatever lock its file needs.
#include <string>

// Converts oldFile, laid out by oldDescription, into newFile laid out by newDescription,
// matching fields by name. newFile '' (normally it is the same) converts in place. A "," in
// place of the dot of oldFile's name marks an optional file: a missing one is passed over
// without a message. True only when the file was converted.
//
// Whether the file still has the old layout is told by its size and by the length bytes of the
// first two string fields in its second record, which must equal their declared lengths.
// Descriptions of the same record length cannot be told apart that way: such a pair is
// refused (nothing to do when the fields are the same).
//
// The new content is written beside the target and takes its place at once: an error or a crash
// leaves the old file as it was. I/O errors raise tIoError to the caller.
bool ConvertDataFile(const std::string& oldFile, const std::string& newFile, const std::string& oldDescription,
                     const std::string& newDescription);
