/*
 * Brings two folder trees into step by copying missing or older files both ways, and runs that
 * copy from a form. SyncTrees builds a tTreeSync, whose Run takes relative folders from a stack;
 * SyncFolder lists both sides, copies what differs and returns the subfolders to push. Failed
 * copies and links gather in one tTreeSyncResult, which ShowEnd reports after the run. Start
 * reaches the virtual RunCopy, so the derived form keeps the button and the report but copies one
 * way only, from the backup tree into the data folder. Display uses program paths in code page
 * 1250, the file calls use host paths.
 */
#include "backup/document_sync.h"

#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/ui/dialogs.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_copy.h"
#include "runtime/outside_names.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace {

// The picked files of both trees, kept for the next time.
std::string StoredFiles() { return ProgPath("ovrelka.par"); }
// The most names a warning lists: with 12 failed files FirstNames gives ten names and ", ...".
constexpr std::size_t kNamedAtEnd = 10;

// One folder of a tree as listed without following links: the files of at least one byte with
// their packed dates, the subfolders, and the links.
struct tFolderListing {
    // Keyed by the exact host name, so names that differ only in case are two files here. The
    // value is the date that HasCurrent compares.
    std::map<std::string, uint32_t> Files;  // host names
    std::set<std::string> Folders;
    std::vector<std::string> Links;
};

// A folder that cannot be opened gives an empty listing, which a caller cannot tell from an empty
// folder.
tFolderListing ListFolder(const std::string& host) {
    tFolderListing listing;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), ::closedir);
    if (!dir) return listing;
    while (dirent* item = ::readdir(dir.get())) {
        std::string name = item->d_name;
        struct stat info {};
        // The status is asked relative to the open folder and without following links, so a link
        // is seen as a link and not as its target. An entry that vanished since readdir is passed
        // over.
        if (name == "." || name == ".." || ::fstatat(::dirfd(dir.get()), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Pipes, sockets and empty files match no branch and stay out of the listing. An empty
        // file therefore counts as missing on its side, and a filled one of the same name is
        // copied over it.
        if (S_ISLNK(info.st_mode)) listing.Links.push_back(name);
        else if (S_ISDIR(info.st_mode)) listing.Folders.insert(name);
        else if (S_ISREG(info.st_mode) && info.st_size > 0) listing.Files[name] = DosDateTime(info.st_mtime);
    }
    std::sort(listing.Links.begin(), listing.Links.end());
    return listing;
}

// A folder that already exists is no error. Other errors are dropped and the run goes on.
void MakeHostFolder(const std::string& host) {
    std::error_code ignored;
    std::filesystem::create_directories(host, ignored);
}

// The run over both trees, one folder at a time from a stack of relative folders ("" the root,
// then "SUB/", "SUB/SUB2/").
class tTreeSync {
public:
    // Both roots are turned into host paths once, each ending in "/", so that relative names can
    // be appended directly. The display is held by reference and must outlive the object.
    tTreeSync(const std::string& root1, const std::string& root2, const tTreeSyncDisplay& display)
        : Program{root1, root2}, Display(display) {
        for (int side = 0; side < 2; ++side) {
            MakeDirPath(Program[side]);
            Host[side] = MapHostPath(Program[side]);
            if (!Host[side].empty() && Host[side].back() != '/') Host[side] += '/';
        }
    }

    tTreeSyncResult Run() {
        std::vector<std::string> stack{""};
        while (!stack.empty()) {
            // Taken as a copy: pop_back destroys the element, and the pushes below may move the
            // others.
            std::string current = stack.back();
            stack.pop_back();
            // The current folder is already off the stack, so 1 is added to count it. With
            // subfolders A and B under the root, the display gets 2 while A is worked on and 1 for
            // B, if neither has subfolders.
            if (Display.Folder) Display.Folder(stack.size() + 1, current);
            for (const std::string& sub : SyncFolder(current)) stack.push_back(current + sub + "/");
        }
        return Result;
    }

private:
    // Turns a relative host name into what the user sees: "SUB/a.pdf" becomes the root of that
    // side followed by "SUB\a.pdf".
    std::string ProgramName(int side, const std::string& relative) const {
        std::string name = Utf8ToCp1250(relative);
        std::replace(name.begin(), name.end(), '/', '\\');
        return Program[side] + name;
    }

    // Copies file from side from to the other; true when done. A failed copy's line says so.
    bool Copy(int from, const std::string& relative) {
        int to = 1 - from;
        int error = CopyHostFile(Host[from] + relative, Host[to] + relative);
        // The line names the target file, and the arrow gives the direction: "->" into the second
        // tree, "<-" into the first.
        std::string line = ProgramName(to, relative) + (to == 1 ? "   ->" : " <-");
        // A failure is recorded and shown, and the run goes on with the next file.
        if (error) {
            line += " chyba "_cp + std::to_string(error);
            Result.Failed.push_back(ProgramName(to, relative));
        }
        if (Display.Copied) Display.Copied(line);
        return error == 0;
    }

    // Whether the listing holds the name with a date not older than date.
    static bool HasCurrent(const tFolderListing& listing, const std::string& name, uint32_t date) {
        auto found = listing.Files.find(name);
        // Equal dates count as current; otherwise files already in step would be copied again on
        // each run.
        return found != listing.Files.end() && found->second >= date;
    }

    // One folder on both sides; gives its subfolders.
    std::vector<std::string> SyncFolder(const std::string& current) {
        tFolderListing side[2];
        for (int s = 0; s < 2; ++s) {
            // Made on both sides before listing, so a subfolder found on one side only has its
            // twin ready when its files are copied.
            MakeHostFolder(Host[s] + current);
            side[s] = ListFolder(Host[s] + current);
            for (const std::string& link : side[s].Links) Result.Links.push_back(ProgramName(s, current + link));
        }
        // A file copied to side 1 is entered there with its source's date, so the second loop
        // finds equal dates and does not copy it straight back. After a failed copy the entry
        // stays missing or older, and the second loop leaves that file alone too.
        for (const auto& [name, date] : side[0].Files)
            if (!HasCurrent(side[1], name, date) && Copy(0, current + name)) side[1].Files[name] = date;
        // Side 0 needs no update after a copy, as its file list is not read again.
        for (const auto& [name, date] : side[1].Files)
            if (!HasCurrent(side[0], name, date)) Copy(1, current + name);
        // The union is a set, so a folder present on both sides is visited once.
        std::set<std::string> folders = side[0].Folders;
        folders.insert(side[1].Folders.begin(), side[1].Folders.end());
        // A folder on one side and a link on the other: entering it would follow the link.
        for (int s = 0; s < 2; ++s)
            for (const std::string& link : side[s].Links) folders.erase(link);
        // Given in reverse order because Run takes from the end of its stack: A is pushed after B
        // and so is worked first.
        return {folders.rbegin(), folders.rend()};
    }

    std::string Program[2];
    std::string Host[2];
    const tTreeSyncDisplay& Display;
    tTreeSyncResult Result;
};

// The first names of a list, joined, with "..." when there are more.
std::string FirstNames(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kNamedAtEnd; ++i) text += (i ? ", " : "") + names[i];
    return names.size() > kNamedAtEnd ? text + ", ..." : text;
}

// Keeps the closing backslash: "C:\A\x.dta" gives "C:\A\", and a name without a backslash gives
// ''.
std::string FolderOf(const std::string& file) {
    std::size_t cut = file.find_last_of('\\');
    return cut == std::string::npos ? "" : file.substr(0, cut + 1);
}

}  // namespace

tTreeSyncResult SyncTrees(const std::string& root1, const std::string& root2, const tTreeSyncDisplay& display) {
    return tTreeSync(root1, root2, display).Run();
}

TfKopieDokladu::TfKopieDokladu(const std::string& name, const std::string& caption) : tForm(name) {
    Caption = Utf8ToCp1250(caption);
    // Lets the form's OnKeyDown see Escape while one of its controls has the focus.
    KeyPreview = true;
    SetBounds(80, 60, 600, 400);
    Label1.Caption = "Zvolte disk kopie:"_cp;
    Label1.SetBounds(16, 12, 140, 18);
    Drive1.SetBounds(160, 10, 60, 21);
    Drive1.Style = tComboBox::tStyle::DropDownList;
    bStart.Caption = "Start";
    bStart.SetBounds(240, 8, 90, 25);
    ListBox1.SetBounds(16, 40, 400, 340);
    ListBox2.SetBounds(424, 40, 160, 340);
    // Hidden, though LoadStoredFiles, PickStoredFile and RunCopy still set the captions of the two
    // root labels.
    for (tLabel* label : {&lRoot1, &lRoot2, &lSoubor}) label->Visible = false;
    lRoot1.Caption = "ROOT1";
    lRoot2.Caption = "ROOT2";
    lSoubor.Caption = "lSoubor";
    bStart.OnClick = [this](tControl&) { bStartClick(); };
    lRoot1.OnClick = [this](tControl&) { PickStoredFile(lRoot1, "Zdroj"); };
    lRoot2.OnClick = [this](tControl&) { PickStoredFile(lRoot2, "Vystup"); };
    OnActivate = [this](tForm&) {
        // The drives of the drive table as it is now; the one chosen stays while it is there.
        std::string chosen = Drive1.Text();
        Drive1.Items.clear();
        for (char letter : DriveLetters()) Drive1.Items.push_back(std::string(1, letter));
        Drive1.SetText(std::find(Drive1.Items.begin(), Drive1.Items.end(), chosen) != Drive1.Items.end() ? chosen : "C");
        // The stored folders are read on the first activation only. Later ones refresh just the
        // drives, so the roots that RunCopy put into the captions stay.
        if (Loaded) return;
        Loaded = true;
        LoadStoredFiles();
    };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key != vkEscape) return;
        key = 0;
        Close();
    };
    Drive1.SetText("C");
}

void TfKopieDokladu::LoadStoredFiles() {
    lRoot1.Caption = FolderOf(GetReg(StoredFiles(), "Zdroj"));
    lRoot2.Caption = FolderOf(GetReg(StoredFiles(), "Vystup"));
}

void TfKopieDokladu::PickStoredFile(tLabel& label, const std::string& key) {
    tOpenDialog dialog;
    std::string stored = GetReg(StoredFiles(), key);
    if (!stored.empty()) dialog.InitialDir = MapHostPath(FolderOf(stored));
    std::error_code ignored;
    std::filesystem::path current = std::filesystem::current_path(ignored);
    bool picked = dialog.Execute();
    // The dialog may change the working folder of the process. It is put back whether or not a
    // file was picked, so relative paths keep their meaning.
    std::filesystem::current_path(current, ignored);
    if (!picked) return;
    std::string name = Utf8ToCp1250(dialog.FileName);
    SetReg(StoredFiles(), key, name);
    label.Caption = FolderOf(name);
}

std::string TfKopieDokladu::BackupRoot(const std::string& tree) const {
    // Only the first character of the choice counts, and an empty choice means drive C.
    std::string drive = Drive1.Text().substr(0, 1);
    return (drive.empty() ? "C" : drive) + ":\\QZ3\\" + DataDirName() + "\\" + tree + "\\";
}

void TfKopieDokladu::bStartClick() {
    // Start stays disabled during the copy, so a click cannot begin a second run inside the first.
    bStart.Enabled = false;
    ListBox1.Items.clear();
    ListBox1.ItemIndex = -1;
    RunCopy();
    bStart.Enabled = true;
}

void TfKopieDokladu::ShowEnd(const tTreeSyncResult& result) {
    ListBox2.Items = {"Hotovo"};
    // The count covers all failures even when the names after it are cut short.
    if (!result.Failed.empty())
        ShowWarning("Nezkopírováno souborů: "_cp + std::to_string(result.Failed.size()) + " - " + FirstNames(result.Failed));
    if (!result.Links.empty())
        ShowWarning("Vynechány symbolické odkazy: "_cp + FirstNames(result.Links));
}

void TfKopieDokladu::RunCopy() {
    std::string root1 = DataPath("") + Mode + "\\", root2 = BackupRoot(Mode);
    lRoot1.Caption = root1;
    lRoot2.Caption = root2;
    tTreeSyncDisplay display;
    // Selecting the line just added keeps the newest copied file as the current one in the list.
    display.Copied = [this](const std::string& line) { ListBox1.ItemIndex = ListBox1.Add(line); };
    display.Folder = [this](std::size_t waiting, const std::string& folder) {
        // Replaces the whole list, so it holds two lines: the number of folders waiting and the
        // folder being worked.
        ListBox2.Items = {IntToStrW(static_cast<int64_t>(waiting), 5), Utf8ToCp1250(folder)};
    };
    ShowEnd(SyncTrees(root1, root2, display));
}

TfKopieDokladu& fKopieDokladu() {
    static TfKopieDokladu form;
    return form;
}

namespace {

// Characters from..from+count-1 (from 1) of the text, shorter or '' past its end.
std::string Chars(const std::string& text, std::size_t from, std::size_t count) {
    // The position must be at least 1. Chars("2401 P", 6, 1) gives "P", and a shorter line gives
    // ''.
    return from - 1 < text.size() ? text.substr(from - 1, count) : "";
}

// The folders of the transferred series, in the order found. They are named by the lines of
// DFPOZN.DTA and the names of invoice files, which the invoicing program writes: only a plain
// name is taken, as a series such as "\..\" would lead the copy out of the trees.
std::vector<std::string> TransferredSeriesFolders() {
    std::vector<std::string> folders;
    auto add = [&folders](const std::string& folder) {
        if (PlainFileName(folder)) folders.push_back(folder);
    };
    std::vector<std::string> lines;
    ReadTextLines(DataPath("DFPOZN.DTA"), lines);
    // The series is in the first four characters and its mark in the sixth: "2401 P" gives the
    // folder DF2401.
    for (const std::string& line : lines)
        if (Chars(line, 6, 1) == "P") add("DF" + Chars(line, 1, 4));
    // A file OF24P1.DTA of at least one byte gives the folder OF24P1.
    for (const tFolderEntry& entry : ListFileEntries(DataPath("OF????.DTA")))
        if (entry.Size > 0 && Chars(entry.Name, 5, 1) == "P") add(Chars(entry.Name, 1, 6));
    return folders;
}

}  // namespace

TfKopieDokladuP::TfKopieDokladuP() : TfKopieDokladu("fKopieDokladuP", "Kopie dokladů přenesená pov."_utf8) {}

void TfKopieDokladuP::RunCopy() {
    std::string root1 = DataPath("") + "DOKLADY\\", root2 = BackupRoot("DOKLADY");
    tTreeSyncResult result;
    std::vector<std::string> folders = TransferredSeriesFolders();
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        std::string from = root2 + *folder + "\\", to = root1 + *folder + "\\";
        // Both folders are made first, so a series with no backup yet gives an empty listing and
        // nothing to copy.
        MakeDirPath(from);
        MakeDirPath(to);
        std::string fromHost = MapHostPath(from), toHost = MapHostPath(to);
        tFolderListing listing = ListFolder(fromHost);
        for (const std::string& link : listing.Links) result.Links.push_back(from + Utf8ToCp1250(link));
        for (const auto& [name, date] : listing.Files) {
            if (!MaskMatches("*.rad", Utf8ToCp1250(name))) continue;
            std::string line = from + Utf8ToCp1250(name) + "   ->";
            // No dates are compared here: the backup's file replaces the one in the data folder
            // even when that one is newer. Subfolders are not entered.
            if (int error = CopyHostFile(fromHost + "/" + name, toHost + "/" + name)) {
                line += " chyba "_cp + std::to_string(error);
                result.Failed.push_back(to + Utf8ToCp1250(name));
            }
            ListBox1.ItemIndex = ListBox1.Add(line);
        }
    }
    ShowEnd(result);
}

TfKopieDokladuP& fKopieDokladuP() {
    static TfKopieDokladuP form;
    return form;
}
