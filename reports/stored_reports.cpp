/*
 * Keeps the stored .txt reports as an in-memory array, shows them in a list window and carries out
 * the work offered on them: opening, deleting, sorting, repairing, merging, splitting and
 * scrambling. BuildList collects the files folder by folder, adds titles and opens the window,
 * whose record operations then read and write array elements instead of a data file. Row numbers
 * start at 1, and EntryPath turns one into a file path. Operations that create or rename files end
 * in Rebuild. Reports are scrambled or unscrambled through a report viewer. OpenReportList leaves
 * the array filled, so its callers close the list themselves.
 */
#include "reports/stored_reports.h"

#include "framework/flash_window.h"
#include "framework/help_calls.h"
#include "framework/list_services.h"
#include "framework/options_list.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "reports/partner_scrambling.h"
#include "reports/report_rewrite.h"
#include "reports/report_viewer.h"
#include "reports/text_scrambler.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/outside_names.h"
#include "runtime/settings.h"
#include "runtime/text_files.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const std::string kStoredReportsNotAllowed = "Dešifrovat smí jen správce omezení"_cp;

// Opened by its bare name, so it is looked up in the current folder, while listw.tab goes through
// ProgPath.
constexpr const char* kFoldersFile = "_sestavy.kde";
constexpr const char* kTitlesFile = "listw.tab";
constexpr const char* kCurrentFolder = ".\\";
constexpr int kMaxTitleLines = 2000;
constexpr int kMaxDocumentFolders = 1000;
constexpr int kMaxDocumentFiles = 10000;
// Must begin with "#": DeleteRecord and both report conversions recognise a deleted row by that
// first character alone.
const std::string kDeletedName = "########";

// Host names are UTF-8, while masks, prefixes and program paths here work in the Windows code
// page, so a name is converted before it is compared or joined to a path.
std::string HostName(const fs::path& path) { return Utf8ToWin(path.filename().string()); }

// Gives the modification day as six characters, day, month and two-digit year, in local time.
// tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the % 100: a tm_year of 124 gives
// 24. A file that cannot be examined gets six blanks, which keeps the field width.
std::string DateOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "      ";
    std::time_t t = info.st_mtime;
    std::tm local{};
    localtime_r(&t, &local);
    return FormatPicD("@@", local.tm_mday) + FormatPicD("@@", local.tm_mon + 1) + FormatPicD("@@", local.tm_year % 100);
}

// The files of a host folder whose names match the mask, sorted by name. Each is worked by its
// program path: a name that is no plain file name would lead out of the folder.
std::vector<fs::path> FilesMatching(const std::string& hostFolder, const std::string& mask) {
    // The whole list is gathered before the caller touches a file, so files replaced or created
    // during a conversion cannot disturb the walk. A folder that cannot be opened gives an empty
    // list, not an exception.
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(hostFolder, error)) {
        std::string name = HostName(entry.path());
        if (entry.is_regular_file(error) && MaskMatches(mask, name) && PlainFileName(name)) files.push_back(entry.path());
    }
    // A directory walk has no defined order; sorting makes the result repeatable, which matters
    // where callers cut the list to a limit.
    std::sort(files.begin(), files.end());
    return files;
}

// Accepts both CR LF and bare LF. Empty lines inside the text are kept, a last line without a line
// end still counts, and a final line end adds no extra line: "A", LF, LF, "B", LF gives "A", ""
// and "B".
std::vector<std::string> TextLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The inverse of TextLines, except that every line, the last one too, now ends with CR LF whatever
// it had before.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// A mask of listw.tab against the first 8 characters of a name: "*" on either side matches
// any character, and both must be equally long.
bool TitleMaskMatches(const std::string& mask, const std::string& name8) {
    // For example "OFAR****" matches "OFAR1234", but "OFAR" does not, because the lengths differ.
    // The comparison is case-sensitive, so masks have to be written the way ListFolder stores
    // names.
    if (mask.size() != name8.size()) return false;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i] != name8[i] && mask[i] != '*' && name8[i] != '*') return false;
    return true;
}

// listw.tab is shared by every workstation: it is read, changed and written under its
// exclusive lock, and replaced whole, so no update is lost and no reader sees half a file.
void UpdateTitles(const std::function<void(std::vector<std::string>&)>& change) {
    std::string path = ProgPath(kTitlesFile);
    // Held until the function returns, so the reading, the change and the replacement are one step
    // for other holders of this lock. The change callback runs inside it and should stay short.
    tFileLock lock(path, "W");
    std::string bytes;
    ReadWholeFile(path, bytes);
    std::vector<std::string> lines = TextLines(bytes);
    change(lines);
    if (int error = WriteFileAtomically(path, JoinLines(lines))) throw tIoError(error, path);
}

// Expects a two-letter prefix followed by AR1, as in "OFAR1234". A large archive carries an "l" as
// its fifth character, which upper-cases to "ARL", so it does not pass and is never merged with
// itself.
bool IsArchive(const std::string& name) { return name.size() >= 5 && UpperCz(name.substr(2, 3)) == "AR1"; }

// Swaps the digit at the fifth position for a small "l": "OFAR1234" becomes "OFARl234". The name
// must have at least five characters, which IsArchive has checked for the caller.
std::string LargeArchive(std::string name) {
    name[4] = 'l';
    return name;
}

// A whole file transformed in blocks of 250 bytes, as the scrambler's file form does, but
// through a work file that replaces it: a crash leaves it whole-plain or whole-scrambled.
void ConvertPicture(const std::string& path, bool scramble) {
    std::string bytes;
    if (int error = ReadWholeFile(path, bytes)) throw tIoError(error, path);
    if (bytes.size() <= 1) return;
    // Both directions must cut at the same places, or a picture could not be turned back: 600
    // bytes are worked as 250, 250 and 100. Each result overwrites bytes from the start of its
    // block, so it must be as long as the block for the following offsets to hold.
    for (std::size_t at = 0; at < bytes.size(); at += 250) {
        std::string_view block(bytes.data() + at, std::min<std::size_t>(250, bytes.size() - at));
        std::string done = scramble ? ScrambleText(block, gScrambleKey) : UnscrambleText(block, gScrambleKey);
        bytes.replace(at, done.size(), done);
    }
    if (int error = WriteFileAtomically(path, bytes)) throw tIoError(error, path);
}

// Lets the framework open the list without knowing this window. The chosen path is dropped,
// because here the user only browses, and CloseList frees what OpenReportList left loaded.
class tStoredReportServices : public tStoredReportsList {
public:
    void ShowStoredReports() override {
        TfSpool& list = fSpool();
        list.ArchiveOnly = false;
        OpenReportList();
        list.CloseList();
    }
};

// Has static storage because InstallStoredReports hands out its address, which must stay valid for
// the rest of the run.
tStoredReportServices gServices;

}  // namespace

TfSpool::TfSpool()
    : TfSoub("fSpool"),
      miByFile(PopupMenu1.Add("DleSouboru1", "Dle souboru")),
      miBySize(PopupMenu1.Add("DleVelikosti1", "Dle velikosti")),
      miByDate(PopupMenu1.Add("DleData1", "Dle data")),
      miByTitle(PopupMenu1.Add("DleNazvu1", "Dle názvu"_cp)),
      miByFolder(PopupMenu1.Add("DleUmisteni1", "Dle umístění"_cp)),
      miRepair(PopupMenu1.Add("SpravDelku1", "Sprav délku vět"_cp)),
      miTitlesOF(PopupMenu1.Add("NazvyOF1", "Přenes názvy archívů OF "_cp)),
      miTitlesZF(PopupMenu1.Add("NazvyZF1", " Přenes názvy archívů ZF "_cp)),
      miMerge1l(PopupMenu1.Add("Spoj1l1", "Spoj archiv 1+ l -> l")),
      miMergel1(PopupMenu1.Add("Spojl11", "Spoj archiv l + 1 -> l")),
      miSplit(PopupMenu1.Add("Rozdel1", "Rozděl archiv"_cp)),
      miEncrypt(PopupMenu1.Add("Zasifruj1", "Zašifruj sestavy (lok. nebo glob)."_cp)),
      miDecrypt(PopupMenu1.Add("Desifruj1", "Dešifruj sestavy"_cp)),
      miEncryptAll(PopupMenu1.Add("ZasifrujOrg1", "Zašifruj  ORG a DOKLADY (.txt a .jpg)"_cp)),
      miDecryptDocs(PopupMenu1.Add("DesifrujDoklady1", "Dešifruj jen Doklady (.txt a .jpg)"_cp)),
      miEncryptDF(PopupMenu1.Add("ZasifrujDF1", "Zašifruj předkontace DF"_cp)) {
    miByFile.Enabled = false;
    miBySize.OnClick = [this](tMenuItem&) { SortByColumn(2); };
    miByDate.OnClick = [this](tMenuItem&) { SortByColumn(3); };
    miByTitle.OnClick = [this](tMenuItem&) { SortByColumn(4); };
    miByFolder.OnClick = [this](tMenuItem&) { SortByColumn(5); };
    miRepair.OnClick = [this](tMenuItem&) { RepairLineLengths(); };
    miTitlesOF.OnClick = [this](tMenuItem&) { CopyArchiveTitles("OF"); };
    miTitlesZF.OnClick = [this](tMenuItem&) { CopyArchiveTitles("ZF"); };
    miMerge1l.OnClick = [this](tMenuItem&) { MergeArchives(true); };
    miMergel1.OnClick = [this](tMenuItem&) { MergeArchives(false); };
    miSplit.OnClick = [this](tMenuItem&) { SplitArchive(); };
    miEncrypt.OnClick = [this](tMenuItem&) { EncryptReports(); };
    miDecrypt.OnClick = [this](tMenuItem&) { DecryptReports(); };
    // The order matters: partners come first, and when that step gives up, the documents, the GDPR
    // setting and the switch stay as they were. The setting and the switch are turned on only
    // after the document folders have been converted, so an exception on the way leaves both
    // unchanged.
    miEncryptAll.OnClick = [this](tMenuItem&) {
        ShowWaitWindow("Převádím ORG"_cp);
        if (!PartnerScrambling().ScrambleAllPartners()) {
            CloseWaitWindow();
            return;
        }
        ShowWaitWindow("Převádím archivy"_cp);
        ConvertDocumentFolders({"OF", "ZF", "PO", "PZ", "DF", "DZ"}, true, true);
        SetJobParamIn(DataPath(""), "GDPR", "ANO");
        gScrambleOutput = true;
        CloseWaitWindow();
        Messages().ShowMessage("Hotovo");
    };
    miDecryptDocs.OnClick = [this](tMenuItem&) {
        // Writes protected data in the clear: only for those who may lift restrictions.
        if (!MayEditRestrictions()) {
        Messages().ShowMessage(kStoredReportsNotAllowed);
        return;
    }
        ConvertDocumentFolders({"OF", "ZF", "PO", "PZ", "DF", "DZ"}, false, true);
        CloseWaitWindow();
        Messages().ShowMessage("Hotovo");
    };
    // Converts only the texts of the DF and DZ folders; unlike the entry for everything, it
    // touches neither partners nor the GDPR setting nor the scramble switch.
    miEncryptDF.OnClick = [this](tMenuItem&) {
        ConvertDocumentFolders({"DF", "DZ"}, true, false);
        CloseWaitWindow();
        Messages().ShowMessage("Hotovo");
    };
    // These ten entries rewrite archives, titles or many files at once; they stay disabled until
    // CtrlClick enables them. The line length repair is not among them and is available from the
    // start.
    for (tMenuItem* item : {&miTitlesOF, &miTitlesZF, &miMerge1l, &miMergel1, &miSplit, &miEncrypt, &miDecrypt,
                            &miEncryptAll, &miDecryptDocs, &miEncryptDF})
        item->Enabled = false;
}

// ---- Building the list ----

void TfSpool::ListFolder(const std::string& prefix, bool& more) {
    std::string host = prefix == kCurrentFolder ? std::string(".") : MapHostPath(prefix);
    for (const fs::path& file : FilesMatching(host, "*.txt")) {
        std::error_code error;
        auto size = fs::file_size(file, error);
        // Empty files, and those whose size cannot be read, are left out of the list.
        if (error || size == 0) continue;
        if (Reports.size() >= kMaxStoredReports) {
            more = true;
            return;
        }
        std::string name = UpperCz(Utf8ToWin(file.stem().string()));
        // Upper-casing would turn the small "l" of a large archive into "L". It is put back, so
        // "ofarl234.txt" is listed as "OFARl234" and matches its title line, which is compared
        // case-sensitively.
        if (std::size_t arl = name.find("ARL"); arl != std::string::npos) name[arl + 2] = 'l';
        tStoredReport report{};
        report.Name.Set(PadStr(name, "L", " ", 30));
        // Whole thousands of bytes plus one, so a small file never shows 0: 999 bytes give 1 and
        // 1000 bytes give 2.
        report.SizeK = static_cast<int32_t>(size / 1000 + 1);
        report.Date.Set(DateOf(file));
        report.Title.Set(Spaces(45));
        report.Folder.Set(prefix);
        Reports.push_back(report);
    }
}

void TfSpool::ReadTitles() {
    std::string bytes;
    if (ReadWholeFile(ProgPath(kTitlesFile), bytes) != 0) return;
    for (const std::string& line : TextLines(bytes)) {
        std::string mask = line.substr(0, 8);
        // Two layouts are read. With "|" at offset 17 the title starts at 18, as in the lines
        // CopyArchiveTitles writes: key 8, "|", 8 characters, "|", title. Otherwise it starts at
        // offset 9, right after the mask and one separator; a shorter line gives a blank title.
        std::string title = line.size() > 17 && line[17] == '|' ? line.substr(18)
                            : line.size() > 9                   ? line.substr(9)
                                                                : std::string();
        title = PadStr(title.substr(0, 50), "L", " ", 45);
        // Every line is tried on every report and a match overwrites the earlier one, so when
        // several masks fit, the last line in the file wins. Specific masks therefore belong below
        // general ones.
        for (tStoredReport& report : Reports)
            if (TitleMaskMatches(mask, report.Name.Get().substr(0, 8))) report.Title.Set(title);
    }
}

void TfSpool::BuildList() {
    Reports.clear();
    bool more = false;
    // Fewer than 3 bytes cannot hold more than a line end and one character, so such a file counts
    // as having no folder list and the current folder is shown.
    if (FileLength(kFoldersFile) < 3) {
        ListFolder(kCurrentFolder, more);
    } else {
        std::string bytes;
        ReadWholeFile(kFoldersFile, bytes);
        // Each line is used as a path prefix, and EntryPath puts the report name directly behind
        // it, so a folder has to end with a backslash. Once the limit is hit, the remaining
        // folders are not searched.
        for (const std::string& line : TextLines(bytes))
            if (!line.empty() && !more) ListFolder(line, more);
    }
    if (!Reports.empty()) ReadTitles();
    // Being stable, the sort keeps reports of the same name in the order in which their folders
    // were listed.
    std::stable_sort(Reports.begin(), Reports.end(), [](const tStoredReport& a, const tStoredReport& b) {
        return a.Name.Get() < b.Name.Get();
    });

    // Two separate buffers: ReadRecord fills Entry and ReadDisplayRecord fills Shown, so painting
    // other rows does not overwrite the record being worked on. Both must keep the layout of
    // tStoredReport, whose size is passed below as the record length.
    MainBuffer = reinterpret_cast<uint8_t*>(&Entry);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = 5;
    FieldDescriptors.Allocate(5);
    DefineField(FieldDescriptors.Field(1), "Soubor", 2, 1, "X", Spaces(30), 0, 0, "");
    DefineField(FieldDescriptors.Field(2), " Velikost ", 2, 2, "#########I", Spaces(9), 0, 0, "");
    DefineField(FieldDescriptors.Field(3), "DD.MM.RR  ", 2, 3, "d", Spaces(8), 0, 0, "");
    DefineField(FieldDescriptors.Field(4), "Název sestavy"_cp, 2, 4, "X", Spaces(45), 0, 0, "");
    DefineField(FieldDescriptors.Field(5), "Kde leží"_cp, 2, 5, "X", Spaces(50), 0, 0, "");
    Caption = "Seznam tiskových sestav"_cp;
    // No data file: the window works over the array.
    OpenRecordWindow("", "", " Enter,Mezera-Rožni  F8-Zruš "_cp, "", "", 1, 1, 120, 30, clWhite, clBlack, 10, 5,
                     80, 11, clWhite, clBlack, 1, sizeof(tStoredReport), 5, -1);
    int count = static_cast<int>(Reports.size());
    InitListWindow(1, 1, 120, 30, count, count, "", ListHelpLine, clWhite, clBlack);
    GoToRecord(count, 2);
    if (more) Messages().ShowMessage("Sestav je více než 1000, zobrazeno je prvních 1000"_cp);
}

// The row number starts at 1, and at() throws for a row outside the array, so callers check the
// range first. The padding blanks of the name have to go, or they would end up in front of ".txt".
std::string TfSpool::EntryPath(int n) const {
    const tStoredReport& report = Reports.at(static_cast<std::size_t>(n - 1));
    return report.Folder.Get() + TrimRightBlanks(report.Name.Get()) + ".txt";
}

// The row number is remembered before closing, because BuildList moves to the last row. The cursor
// returns to the same number, not necessarily to the same report, and stays at the end when the
// list became shorter than that.
void TfSpool::Rebuild() {
    int current = CurrentRecord;
    CloseList();
    BuildList();
    if (current >= 1 && current <= RecordCount) GoToRecord(current, 0);
}

void TfSpool::CloseList() {
    TfSoub::CloseList();
    Reports.clear();
}

// ---- Records of the array ----

void TfSpool::ReadRecord(int n) {
    // A row outside the array is ignored and Entry keeps its previous contents.
    if (n < 1 || n > static_cast<int>(Reports.size())) return;
    LastPhysicalRecord = n;
    Entry = Reports[static_cast<std::size_t>(n - 1)];
}

void TfSpool::ReadDisplayRecord(int n) {
    if (n < 1 || n > static_cast<int>(Reports.size())) return;
    LastPhysicalRecord = n;
    Shown = Reports[static_cast<std::size_t>(n - 1)];
}

// Changes the array only; nothing reaches the disk, and the change is lost when the list is
// rebuilt.
void TfSpool::WriteRecord(int n) {
    if (n < 1 || n > static_cast<int>(Reports.size())) return;
    Reports[static_cast<std::size_t>(n - 1)] = Entry;
}

std::string TfSpool::RowText(int n) { return FormatPicD(" ### ", n) + TfSoub::RowText(n); }

// ---- Keys ----

void TfSpool::EditRecord() {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    std::string path = EntryPath(CurrentRecord);
    // ShowReport gets the path without its four-character ".txt".
    ShowReport(path.substr(0, path.size() - 4));
    // Replaces the key that opened the report, because OpenReportList later takes vkEnter in
    // LastKey as the sign that a report was chosen.
    LastKey = 10;
    Redraw();
}

void TfSpool::ShowFormHelp(int) { ShowHelpTopic("\\2\\spool", "Seznam"); }

// The row stays in the list under a name of "#" characters, so the numbers of the other rows do
// not shift. The name is read afresh from the array, and a row already marked is left alone, as
// its path no longer leads to a file.
void TfSpool::DeleteRecord(int) {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    ReadRecord(CurrentRecord);
    if (Entry.Name.Get().rfind('#', 0) == 0) return;
    std::string path = EntryPath(CurrentRecord);
    {
        // Not under another user's viewer: the lock waits until the report is free.
        tFileLock lock(path, "W");
        DeleteFiles(path);
        DeleteFiles(path.substr(0, path.size() - 4) + ".txz");
    }
    Entry.Name.Set(PadStr(kDeletedName, "L", " ", 30));
    WriteRecord(CurrentRecord);
    Redraw();
}

void TfSpool::CtrlClick() {
    for (tMenuItem* item : {&miTitlesOF, &miTitlesZF, &miMerge1l, &miMergel1, &miSplit, &miEncrypt, &miDecrypt,
                            &miEncryptAll, &miDecryptDocs, &miEncryptDF})
        item->Enabled = true;
}

void TfSpool::SortByColumn(int column) {
    int count = static_cast<int>(Reports.size());
    if (count < 2 || column < 1 || column > 5) return;
    // The cursor is to follow its report through the sort, so the name is noted before the array
    // is reordered. Where two folders hold the same name, the first one found afterwards is taken.
    std::string current = CurrentRecord >= 1 && CurrentRecord <= count
                              ? Reports[static_cast<std::size_t>(CurrentRecord - 1)].Name.Get()
                              : std::string();
    // Each sort by date turns the direction round, while the other columns always sort upwards.
    if (column == 3) DateDescending = !DateDescending;
    std::vector<std::pair<std::string, tStoredReport>> keyed;
    for (int i = 0; i < count; ++i) {
        const tStoredReport& r = Reports[static_cast<std::size_t>(i)];
        // Everything is compared as text, so the size is set into a fixed width and the date,
        // stored day first, goes through SwapDate6.
        std::string key = column == 1   ? r.Name.Get()
                          : column == 2 ? FormatPicD("##########", r.SizeK)
                          : column == 3 ? SwapDate6(r.Date.Get())
                          : column == 4 ? r.Title.Get()
                                        : r.Folder.Get();
        // The old position makes each key unique, which settles ties that std::sort leaves open:
        // equal titles keep their order. In a descending date sort the positions run backwards
        // too, so reports of one day come out reversed.
        keyed.emplace_back(key + FormatPicD("#####", i + 1), r);
    }
    bool descending = column == 3 && DateDescending;
    std::sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    int found = 0;
    for (int i = 0; i < count; ++i) {
        Reports[static_cast<std::size_t>(i)] = keyed[static_cast<std::size_t>(i)].second;
        if (found == 0 && Reports[static_cast<std::size_t>(i)].Name.Get() == current) found = i + 1;
    }
    if (found > 0) GoToRecord(found, 0);
    Redraw();
}

// ---- Repairs and archives ----

void TfSpool::RepairLineLengths() {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    std::string path = EntryPath(CurrentRecord);
    std::string bytes;
    if (int error = ReadWholeFile(path, bytes)) throw tIoError(error, path);
    tReportRewrite work(path);
    for (const std::string& line : TextLines(bytes)) work.Write(PadStr(line, "L", " ", 140) + "\r\n");
    work.Commit();
}

// Each line of the code file holds a 4-character code and then a name, of which up to 30
// characters are taken. With prefix OF, "0012Sklad" gives the key "OFAR0012" and the title
// "Sklad". When the code file cannot be read, nothing is changed and no message appears.
void TfSpool::CopyArchiveTitles(const std::string& prefix) {
    std::string codes;
    if (ReadWholeFile(DataPath(prefix + "CRP.DTA"), codes) != 0) return;
    UpdateTitles([&](std::vector<std::string>& lines) {
        std::erase_if(lines, [](const std::string& line) { return line.empty(); });
        if (lines.size() > kMaxTitleLines) lines.resize(kMaxTitleLines);
        for (const std::string& code : TextLines(codes)) {
            if (code.size() < 4) continue;
            std::string key = prefix + "AR" + code.substr(0, 4);
            std::string name = code.size() > 4 ? code.substr(4, 30) : std::string();
            auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(key, 0) == 0; });
            // Only the text from offset 18 on is replaced; padding to 18 first puts the title
            // where ReadTitles looks for it even if the old line was shorter.
            if (line != lines.end()) *line = PadStr(*line, "L", " ", 18).substr(0, 18) + name;
            else if (lines.size() < kMaxTitleLines) lines.push_back(key + "|OF      |" + name);
        }
    });
    // Shown after UpdateTitles has returned, so the lock on listw.tab is not held while the
    // message waits for the user.
    Messages().ShowMessage("OK");
}

void TfSpool::MergeArchives(bool intoLarge) {
    // Works on the names as they were listed; the array does not follow the file operations until
    // Rebuild at the end. Rows that are not small archives, deleted ones included, are passed
    // over.
    for (int n = 1; n <= RecordCount; ++n) {
        std::string name = TrimRightBlanks(Reports[static_cast<std::size_t>(n - 1)].Name.Get());
        if (!IsArchive(name)) continue;
        std::string current = DataPath(name + ".txt"), large = DataPath(LargeArchive(name) + ".txt");
        if (intoLarge) {
            AppendFile(large, current);
            ReplaceFile(current, large);
        } else {
            AppendFile(current, large);
            ReplaceFile(large, current);
        }
    }
    if (intoLarge) {
        // The title keys must follow the new file names, because ReadTitles tells "1" from "l".
        // Every AR1 line of the table is changed, whether or not its archive is in the list.
        UpdateTitles([](std::vector<std::string>& lines) {
            for (std::string& line : lines)
                if (IsArchive(line)) line[4] = 'l';
        });
    }
    Rebuild();
    Messages().ShowMessage("OK");
}

void TfSpool::SplitArchive() {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    std::string path = EntryPath(CurrentRecord);
    std::string stem = path.substr(0, path.size() - 4);
    // The last two characters of the name are its number, and the parts get the next two:
    // "OFAR0012.txt" is split into "OFAR0013.txt" and "OFAR0014.txt". The source itself is only
    // read.
    int b = stem.size() >= 2 ? StrToInt0(stem.substr(stem.size() - 2)) : 0;
    stem.resize(stem.size() >= 2 ? stem.size() - 2 : 0);
    std::string first = stem + FormatPicD("@@", b + 1) + ".txt", second = stem + FormatPicD("@@", b + 2) + ".txt";
    // Both names are checked before the user is asked or a file is created, so an existing archive
    // is not overwritten by a part.
    for (const std::string& part : {first, second}) {
        if (FileLength(part) >= 0) {
            ShowWarning("Soubor "_cp + part + " již existuje"_cp);
            return;
        }
    }
    std::string answer = Spaces(9);
    if (!PromptText(10, 10, "Zadejte hranici pro střih (číslo řádku)"_cp, answer)) return;
    int cut = StrToInt0(TrimLeftBlanks(answer));
    int lines = 0;
    int width = LineFileLength(path, lines);
    tHostFile source;
    if (int error = source.Open(path, O_RDONLY)) throw tIoError(error, path);
    const int64_t record = width + 2;
    tReportRewrite one(first), two(second);
    std::vector<char> buffer(static_cast<std::size_t>(record));
    // Lines are copied as stored, so scrambled lines stay exactly as they were.
    for (int n = 1; n <= lines; ++n) {
        std::size_t got = 0;
        // Only the bytes really read are passed on, so a last line without its full CR LF is not
        // filled up with leftovers of the previous one.
        if (int error = source.ReadAt(buffer.data(), buffer.size(), (n - 1) * record, got)) throw tIoError(error, path);
        (n <= cut ? one : two).Write(std::string(buffer.data(), got));
        if (n % 1000 == 0) {
            eHled.SetText(FormatPicD("### ###", n / 1000));
            Repaint();
        }
    }
    // Both parts are committed only after the last line has been copied, so a read error leaves
    // the function before either is put in place.
    one.Commit();
    two.Commit();
    Rebuild();
}

// ---- Scrambling ----

void TfSpool::ConvertReport(const std::string& path, bool scramble) {
    ShowWaitWindow("Převádím "_cp + path);
    // A report may be open in the first viewer; the second is then used, so that the conversion
    // does not replace what the user is looking at.
    TfPozri& viewer = fPozri().Visible ? fPozri_2() : fPozri();
    viewer.LoadReport(path);
    if (scramble) viewer.EncryptReport();
    else viewer.DecryptReport();
    viewer.CloseList();
}

void TfSpool::EncryptReports() {
    // Partners saved once the switch is on are stored scrambled: those stored before must be
    // too, or org.dta holds both.
    if (!PartnerScrambling().ScrambleAllPartners()) {
        CloseWaitWindow();
        return;
    }
    // Rows marked as deleted have no file behind them any more and are skipped.
    for (int n = 1; n <= RecordCount; ++n)
        if (Reports[static_cast<std::size_t>(n - 1)].Name.Get().rfind('#', 0) != 0) ConvertReport(EntryPath(n), true);
    SetJobParamIn(DataPath(""), "GDPR", "ANO");
    gScrambleOutput = true;
    CloseWaitWindow();
    Messages().ShowMessage("OK");
}

void TfSpool::DecryptReports() {
    // Writes protected data in the clear: only for those who may lift restrictions. GDPR and
    // the switch stay on: partner records and document folders may still be scrambled.
    if (!MayEditRestrictions()) {
        Messages().ShowMessage(kStoredReportsNotAllowed);
        return;
    }
    for (int n = 1; n <= RecordCount; ++n)
        if (Reports[static_cast<std::size_t>(n - 1)].Name.Get().rfind('#', 0) != 0) ConvertReport(EntryPath(n), false);
    CloseWaitWindow();
    Messages().ShowMessage("OK");
}

// Takes the subfolders of doklady whose first two letters, in either case, are among the prefixes,
// and converts their texts one by one. The names are collected and sorted before any file is
// changed, so the limits keep the first ones by name.
void TfSpool::ConvertDocumentFolders(const std::vector<std::string>& prefixes, bool scramble, bool pictures) {
    std::string root = DataPath("doklady\\");
    std::vector<std::string> folders;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(MapHostPath(root), error)) {
        std::string name = HostName(entry.path());
        if (!entry.is_directory(error) || !PlainFileName(name)) continue;
        std::string start = UpperCz(name.substr(0, 2));
        if (std::find(prefixes.begin(), prefixes.end(), start) != prefixes.end()) folders.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    if (folders.size() > kMaxDocumentFolders) folders.resize(kMaxDocumentFolders);
    for (const std::string& folder : folders) {
        std::string programFolder = root + folder + "\\";
        std::string host = MapHostPath(programFolder);
        std::vector<fs::path> texts = FilesMatching(host, "*.txt");
        if (texts.size() > kMaxDocumentFiles) texts.resize(kMaxDocumentFiles);
        for (const fs::path& text : texts) ConvertReport(programFolder + HostName(text), scramble);
        std::string start = UpperCz(folder.substr(0, 2));
        // Pictures are converted only in OF and ZF folders, even when the caller passes other
        // prefixes together with the pictures flag.
        if (!pictures || (start != "OF" && start != "ZF")) continue;
        std::vector<fs::path> jpegs = FilesMatching(host, "*.jpg");
        if (jpegs.size() > kMaxDocumentFiles) jpegs.resize(kMaxDocumentFiles);
        for (const fs::path& jpeg : jpegs) ConvertPicture(programFolder + HostName(jpeg), scramble);
    }
}

// ---- The window of the run ----

TfSpool& fSpool() { return TheForm<TfSpool>(); }

// Returns the path without ".txt", or an empty string unless the window was left with Enter on an
// existing row. The array must still be loaded when the path is built, so closing the list is left
// to the caller.
std::string OpenReportList() {
    TfSpool& list = fSpool();
    list.BuildList();
    list.ShowModal();
    if (list.LastKey != vkEnter || list.CurrentRecord < 1 || list.CurrentRecord > list.RecordCount) return {};
    std::string path = list.EntryPath(list.CurrentRecord);
    return path.substr(0, path.size() - 4);
}

// The path is held as a separate string, so it outlives CloseList, which empties the array. The
// ".txt" cut off by OpenReportList is put back only for a real choice, so giving up still yields
// an empty string.
std::string ChooseStoredReport() {
    TfSpool& list = fSpool();
    list.ArchiveOnly = false;
    std::string chosen = OpenReportList();
    list.CloseList();
    return chosen.empty() ? chosen : chosen + ".txt";
}

void InstallStoredReports() {
    SetStoredReportsList(&gServices);
}
