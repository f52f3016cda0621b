#pragma once
// Where files live: the shared data folder named by data.adr, the program folder named by
// prog.adr (both pointer files in the start folder, the current folder of the process), and
// per-file redirects "^" + name.
#include <string>

// The folders read from the pointer files, with their trailing "\", '' when there is none;
// "*" until the first resolution.
extern std::string gDataFolderCache;
extern std::string gProgFolderCache;
// Set by the settings loader: the start folder as a program path, and whether it is the data
// folder (then no named locks are taken).
extern std::string gStartFolder;
extern bool gDataIsStartFolder;

std::string DataPath(const std::string& name);
std::string DataPathVia(const std::string& suffix, const std::string& name);
std::string ProgPath(const std::string& name);
std::string DataDirName();

void ResetFolderCaches();  // a new start: the pointer files are read again
