#pragma once
// TfSpool, "Seznam tiskových sestav": the report files of the current folder, or of the folders
// named in _sestavy.kde, with size, date, a title from the program folder's listw.tab and
// their folder. From it the user opens, deletes, sorts and repairs reports; hidden commands
// (after a Ctrl+click) keep the report archives and scramble or unscramble all stored output.
// The list lives in memory: it has no data file.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <string>
#include <vector>

#pragma pack(push, 1)
struct tStoredReport {   // one listed report, 139 bytes
    CStr<30> Name;       // without extension, upper-cased, padded; "ARl" keeps its small "l"
    int32_t SizeK;       // size div 1000 + 1
    CStr<6> Date;        // DDMMYY
    CStr<45> Title;      // from listw.tab; blanks when none
    CStr<50> Folder;     // the prefix the file was found under, ending in "\"
};
#pragma pack(pop)
static_assert(sizeof(tStoredReport) == 139);

inline constexpr int kMaxStoredReports = 1000;

class TfSpool : public TfSoub {
public:
    TfSpool();

    std::vector<tStoredReport> Reports;
    tStoredReport Entry, Shown;
    bool ArchiveOnly = false;  // the callers switch it off before OpenReportList
    bool DateDescending = false;
    tMenuItem &miByFile, &miBySize, &miByDate, &miByTitle, &miByFolder, &miRepair, &miTitlesOF, &miTitlesZF,
        &miMerge1l, &miMergel1, &miSplit, &miEncrypt, &miDecrypt, &miEncryptAll, &miDecryptDocs, &miEncryptDF;

    // Builds the list and opens the window over it, on the last entry.
    void BuildList();
    std::string EntryPath(int n) const;  // Folder + Name + ".txt"

    void CloseList() override;
    std::string RowText(int n) override;
    void ReadRecord(int n) override;
    void ReadDisplayRecord(int n) override;
    void WriteRecord(int n) override;
    void EditRecord() override;
    void OpenCurrentRecord() override { EditRecord(); }
    void DoubleClickRecord() override { EditRecord(); }
    void ShowFormHelp(int) override;
    void KeyF5(int) override {}
    void DeleteRecord(int) override;
    void CtrlClick() override;
    void SortByColumn(int column) override;

    void RepairLineLengths();
    void CopyArchiveTitles(const std::string& prefix);
    void MergeArchives(bool intoLarge);
    void SplitArchive();
    void EncryptReports();
    void DecryptReports();
    // Over the document folders (doklady\ of the data folder) whose names begin with one of
    // prefixes: their .txt reports and, in OF and ZF folders, the .jpg pictures.
    void ConvertDocumentFolders(const std::vector<std::string>& prefixes, bool scramble, bool pictures);

private:
    void ListFolder(const std::string& prefix, bool& more);
    void ReadTitles();
    void ConvertReport(const std::string& path, bool scramble);
    void Rebuild();
};

TfSpool& fSpool();

// Builds the list, shows it modally and gives back the chosen report (Folder + Name, without
// ".txt") when the user left it with Enter, '' otherwise. The caller runs fSpool().CloseList().
std::string OpenReportList();
// The viewer's Ctrl+F2: the path of the report chosen from the list ('' for none); the list
// is closed again.
std::string ChooseStoredReport();

// Makes Ctrl+F2 of every list window show the stored reports. Called once at start.
void InstallStoredReports();
