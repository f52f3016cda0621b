#pragma once
// Names and paths that come from outside the program: the files of a copy folder, a volume or
// an archive, the lines of another program's file, a setting. Inside the program a name is a
// program path, so "\" is a folder step, a drive letter or "\" at the start names another root,
// "=" takes the rest literally (beside the current folder) and "^" names a redirect file; a name
// taken from outside must not carry any of that into a path the program writes to.
#include <string>

// A plain file name of a data set (code page 1250): not empty, no folder step ("\" or "/"), no
// drive (":"), no ".." anywhere, no mask character ("*", "?") or other character a file name of
// the suite cannot hold ('"', "<", ">", "|"), no control character, no leading blank, "=" or "^",
// and not made of dots alone.
bool PlainFileName(const std::string& name);

// The tables of the workstations running now, in any letter case: the share table FOT.tab and
// the session files FOT.ses and UZIVATEL.tab. A copy's are those of workstations long gone, and
// written over the live ones they would take their locks and sessions away.
bool LiveTableName(const std::string& name);

// The code page 1250 form of a host (UTF-8) name; false when the name is no valid UTF-8 or
// holds a character the code page lacks, so that two host names could read as one.
bool NameInCodePage(const std::string& hostName, std::string& name);

// True when no part of a path made from data or a setting (parts split at "\" or "/", after a
// leading "=") is "..", which would take the program's writes outside the folders meant;
// otherwise "Chybná cesta " and the path are shown and false returned.
bool DataMadePathAccepted(const std::string& path);
