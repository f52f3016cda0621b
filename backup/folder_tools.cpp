/*
 * Copies folders two levels deep to or from a folder the user picks, and moves work files and old
 * yearly files out of the data folder. The three copy tools share the picking, CopyTwoLevels with
 * its bars and the closing message; they differ in their texts and in the function that names each
 * target folder. The first failed file ends a copy, and what was copied before it stays. CleanData
 * asks for a year and lets CleanerTakes decide on each name.
 */
#include "backup/folder_tools.h"

#include "framework/flash_window.h"
#include "framework/folder_pickers.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/outside_names.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Only names that stay one plain part of a program path: on Linux a backslash may sit inside a
// name, and it would take a copied file into another folder.
std::vector<std::string> EntryNames(const std::string& folder, bool folders) {
    std::vector<std::string> names;
    for (const tFolderEntry& entry : FolderEntries(folder))
        if (entry.IsFolder == folders && PlainFileName(entry.Name)) names.push_back(entry.Name);
    // Sorted, so the captions advance in order of name. Names refused above are neither copied nor
    // counted in the bars.
    std::sort(names.begin(), names.end());
    return names;
}

std::string WithBackslash(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

// The bars shown for the life of the object.
struct tBarsShown {
    const tFolderToolProgress& Progress;
    explicit tBarsShown(const tFolderToolProgress& progress) : Progress(progress) { Show(true); }
    // Hides the bars on each way out of CopyTwoLevels, including the early return after a failed
    // copy.
    ~tBarsShown() { Show(false); }
    void Show(bool shown) const { Progress.FolderBar.Visible = Progress.FileBar.Visible = shown; }
};

// Every file of every subfolder S of source into target(S); 0, or the error of the first copy
// that failed.
int CopyTwoLevels(const std::string& source, const std::function<std::string(const std::string&)>& target,
                  const tFolderToolProgress& progress) {
    tBarsShown bars(progress);
    std::vector<std::string> folders = EntryNames(source, true);
    progress.FolderBar.Max = static_cast<int>(folders.size());
    for (std::size_t i = 0; i < folders.size(); ++i) {
        progress.Folders.Caption = folders[i];
        // Counted from 1, so with three folders the bar goes 1, 2, 3 and is full while the last
        // one is copied.
        progress.FolderBar.Position = static_cast<int>(i + 1);
        std::string from = source + folders[i] + "\\", to = target(folders[i]);
        // Made before the files are listed, so a folder without files is created in the target
        // too.
        MakeDirPath(to);
        std::vector<std::string> files = EntryNames(from, false);
        progress.FileBar.Max = static_cast<int>(files.size());
        for (std::size_t j = 0; j < files.size(); ++j) {
            progress.Files.Caption = files[j];
            progress.FileBar.Position = static_cast<int>(j + 1);
            if (int error = CopyFile(from + files[j], to + files[j]); error != 0) return error;
        }
    }
    return 0;
}

// The folder the user picks, '' when none.
std::string PickToolFolder(const std::string& caption) {
    // The dialog object is shared: its position is set before it opens, and the chosen folder is
    // read from it afterwards.
    fDirDialog().Left = 200;
    if (!PickFolder(caption, "c:\\")) return "";
    return WithBackslash(fDirDialog().FolderPath);
}

void ShowOutcome(int error, const std::string& success) {
    if (error != 0) Messages().ShowMessage("Kopírování skončilo chybou "_cp + IntToStrW(error, 5));
    else Messages().ShowMessage(success);
}

void CopyOut(const std::string& caption, const std::string& dataFolder, const std::string& success,
             const tFolderToolProgress& progress) {
    std::string chosen = PickToolFolder(caption);
    // A cancelled choice ends the tool without a message.
    if (chosen.empty()) return;
    int error = CopyTwoLevels(DataPath(dataFolder), [&](const std::string& sub) { return chosen + sub + "\\"; },
                              progress);
    ShowOutcome(error, success + chosen);
}

// Characters from..from+count-1 (from 1) of the name, shorter or '' past its end.
std::string FolderToolsChars(const std::string& name, std::size_t from, std::size_t count) {
    return from - 1 < name.size() ? name.substr(from - 1, count) : "";
}

}  // namespace

void CopyDocumentsOut(const tFolderToolProgress& progress) {
    CopyOut("Urči složku pro kopii dokladů"_cp, "doklady\\", "Doklady jsou zkopírovány do "_cp, progress);
}

void CopyDailyPriceListsOut(const tFolderToolProgress& progress) {
    CopyOut("Urči složku pro kopii denních ceníků"_cp, "CenDen\\", "Denní ceníky jsou zkopírovány do "_cp, progress);
}

void CopyDocumentsBack(const tFolderToolProgress& progress) {
    std::string chosen = PickToolFolder("Urči složku s kopií dokladů"_cp);
    if (chosen.empty()) return;
    // A series folder of four characters is a year of issued invoices, kept as DF<year>.
    auto target = [](const std::string& sub) {
        // A folder "2019" in the copy goes to doklady\DF2019\, while "OF24P1" keeps its name.
        return DataPath("doklady\\" + (sub.size() == 4 ? "DF" + sub : sub) + "\\");
    };
    ShowOutcome(CopyTwoLevels(chosen, target, progress), "Doklady jsou zkopírovány z "_cp + chosen);
}

bool CleanerTakes(const std::string& name, const std::string& yy) {
    std::string upper = UpperCz(name);
    // Work and old files go whatever the chosen year, in capitals or small letters.
    if (upper.ends_with("WRK") || upper.ends_with("OLD")) return true;
    std::string head = FolderToolsChars(name, 1, 4);
    // Years are compared as two-character text, which orders "07" before "20". In MZSP.DTA these
    // characters are "TA"; letters sort after digits, so the file stays.
    if (UpperCz(head) == "MZSP" || UpperCz(head) == "MZSO") return FolderToolsChars(name, 7, 2) <= yy;
    // With "20" chosen, MZHM0119.012 is taken: "19" is not above "20", and ".0" follows it.
    if (head == "MZHM") return FolderToolsChars(name, 7, 2) <= yy && FolderToolsChars(name, 9, 2) == ".0";
    // Characters 5 to 8 must also read as a year from 2000: MZPR2019 passes with "20", while
    // MZPR0119 gives 119 and stays.
    if (head == "MZPR") return FolderToolsChars(name, 7, 2) <= yy && std::atoi(FolderToolsChars(name, 5, 4).c_str()) > 1999;
    // The number test keeps names without a year: VYSL.DTA gives ".D", which sorts before "20" as
    // text but reads as 0. The year "00" stays for the same reason.
    if (head == "VYSL") return FolderToolsChars(name, 5, 2) <= yy && std::atoi(FolderToolsChars(name, 5, 2).c_str()) > 0;
    if (FolderToolsChars(name, 1, 3) == "ROZ") return FolderToolsChars(name, 4, 2) <= yy && std::atoi(FolderToolsChars(name, 4, 2).c_str()) > 0;
    return false;
}

void CleanData() {
    std::string year = "2020";
    if (!PromptText(0, 0, " Zadejte rok, do kterého rušit data: "_cp, year)) return;
    year = TrimRightBlanks(TrimLeftBlanks(year));
    // Text that is not a number reads as 0 and is refused by the range check below.
    int number = std::atoi(year.c_str());
    if (number < 2000 || number > 2036) {
        FlashMessage("Rok je menší než 2000 nebo větší než 2036"_cp, 3000);
        return;
    }
    // The range check guarantees four digits, so 2007 gives "07".
    std::string yy = std::to_string(number).substr(2, 2);
    MakeDirPath(DataPath("\\WRK\\"));
    // The names are gathered before the first move, so moving files does not disturb the listing.
    for (const std::string& name : EntryNames(DataPath(""), false))
        if (CleanerTakes(name, yy)) ReplaceFile(DataPath(name), DataPath("\\WRK\\" + name));
}
