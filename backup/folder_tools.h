#pragma once
// The console's folder tools. The document folders (a folder per document series in the data
// folder's "doklady") and the daily price lists ("CenDen") are copied to a folder the user
// picks, and documents copied back, two levels deep: each folder, then each file in it. The
// data cleaner moves work files and the yearly files up to a chosen year into the data
// folder's WRK folder, where nothing is lost.
#include "platform/ui/basic_controls.h"

#include <string>

// Where a tool shows its folders and files; the bars are shown only while it copies.
struct tFolderToolProgress {
    tLabel& Folders;
    tProgressBar& FolderBar;
    tLabel& Files;
    tProgressBar& FileBar;
};

void CopyDocumentsOut(const tFolderToolProgress& progress);
void CopyDailyPriceListsOut(const tFolderToolProgress& progress);
void CopyDocumentsBack(const tFolderToolProgress& progress);

void CleanData();
// True when the cleaner moves the file of this name away, yy being the chosen year's last two
// digits.
bool CleanerTakes(const std::string& name, const std::string& yy);
