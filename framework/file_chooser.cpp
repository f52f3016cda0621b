/*
 * Lets the user walk drives and folders and pick or type one file name. ChooseFile splits the
 * default path into drive, folder and file, lays remembered values over them and fills the window;
 * the caller then shows it. The Chosen fields hold the state, and ListFolder copies them into the
 * controls and rereads the folder, so handlers change the fields first and call it afterwards.
 * Accept and Enter in the file field end the dialog.
 */
#include "framework/file_chooser.h"

#include "framework/folder_pickers.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

namespace {

// "." and ".." do not count as hidden, so ListFolder can mark them as folders and ChooseEntry can
// walk through them.
bool Hidden(const std::string& name) { return name.size() > 1 && name[0] == '.' && name != ".."; }

}  // namespace

TfInOut::TfInOut() : tForm("fInOut") {
    Caption = "Vstup - Výstup"_cp;
    BorderStyle = tBorderStyle::Dialog;
    KeyPreview = true;
    SetBounds(160, 40, 460, 540);
    Label1.Caption = "Disk";
    Label1.SetBounds(8, 8, 60, 18);
    ComboBox1.Style = tComboBox::tStyle::DropDownList;
    ComboBox1.SetBounds(80, 8, 80, 21);
    Label2.Caption = "Složka"_cp;
    Label2.SetBounds(8, 36, 60, 18);
    ePath.SetBounds(80, 36, 360, 21);
    Label3.Caption = "Soubor";
    Label3.SetBounds(8, 64, 60, 18);
    eSoub.SetBounds(80, 64, 360, 21);
    Label5.Font.Color = clGreen;
    Label5.SetBounds(80, 90, 360, 18);
    ListBox1.Sorted = true;
    ListBox1.Hint = "DblClick - vyber položku"_cp;
    ListBox1.SetBounds(8, 116, 432, 330);
    Button1.Caption = "OK";
    Button1.Hint = "Potvrď soubor (zelený)"_cp;
    Button1.SetBounds(8, 456, 64, 25);

    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
    Button1.OnClick = [this](tControl&) { Accept(); };
    ListBox1.OnDblClick = [this](tControl&) { ChooseEntry(); };
    ListBox1.OnKeyDown = KeyAction(vkEnter, [this] { if (ListBox1.ItemIndex > 0) ChooseEntry(); });
    eSoub.OnChange = [this](tControl&) {
        if (!Listing) Label5.Caption = ComboBox1.Text() + ePath.Text() + eSoub.Text();
    };
    eSoub.OnExit = [this](tControl&) {
        // The typed text is taken before ListFolder, which writes the field back from ChosenFile
        // and would otherwise undo the typing.
        ChosenFile = eSoub.Text();
        ListFolder();
    };
    eSoub.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key != vkEnter) return;
        key = 0;
        ChosenFile = eSoub.Text();
        ChosenPath = Label5.Caption;
        // An empty name still closes the window with mrOk, so FileAccepted, not the modal result,
        // tells whether there is a file.
        FileAccepted = !ChosenFile.empty();
        ModalResult = mrOk;
    };
    ePath.OnExit = [this](tControl&) {
        ChosenFolder = ePath.Text();
        ListFolder();
    };
    ComboBox1.OnChange = [this](tControl&) {
        if (!Listing) DriveChosen(ComboBox1.Text());
    };
    ComboBox1.OnDblClick = [this](tControl&) { DriveChosen(ComboBox1.Text()); };
    ComboBox1.OnExit = [this](tControl&) {
        int item = ComboBox1.ItemIndex();
        if (item >= 0) DriveChosen(ComboBox1.Items[static_cast<std::size_t>(item)]);
        ListBox1.ItemIndex = -1;
    };
}

void TfInOut::ChooseFile(const std::string& title, const std::string& defaultPath) {
    Caption = title;
    FileAccepted = false;
    std::size_t cut = defaultPath.find_last_of('\\');
    // A drive without a backslash is cut after its colon: "c:a.txt" gives drive "c:", an empty
    // folder and file "a.txt", while "c:\x\a.txt" gives "c:", "\x\" and "a.txt".
    if (cut == std::string::npos && defaultPath.size() >= 2 && defaultPath[1] == ':') cut = 1;
    std::string folder = cut == std::string::npos ? std::string() : defaultPath.substr(0, cut + 1);
    ChosenFile = cut == std::string::npos ? defaultPath : defaultPath.substr(cut + 1);
    ChosenDrive.clear();
    if (folder.size() >= 2 && folder[1] == ':') {
        ChosenDrive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    // Without a folder the chooser lists the current one.
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    ChosenFolder = folder;
    std::string* remembered[] = {&ChosenDrive, &ChosenFolder, &ChosenFile};
    const char* prefixes[] = {"D-", "P-", "S-"};
    for (int i = 0; i < 3; ++i) {
        std::string value = GetReg(kChoicesFile, prefixes[i] + title);
        // Each part is replaced on its own, so a remembered folder can meet the default file name.
        // Blank values leave the default in place.
        if (!RemoveSpaces(value).empty()) *remembered[i] = value;
    }
    ComboBox1.Items.clear();
    for (char letter : OfferedDrives()) ComboBox1.Items.push_back(std::string(1, letter) + ":");
    ListFolder();
}

void TfInOut::ListFolder() {
    // While Listing is set, the change handlers ignore the texts put in here; a change of the
    // drive box would otherwise run DriveChosen and throw the folder back to the root.
    Listing = true;
    eSoub.SetText(ChosenFile);
    ePath.SetText(ChosenFolder);
    ComboBox1.SetText(ChosenDrive);
    Listing = false;
    Label5.Caption = ChosenDrive + ChosenFolder + ChosenFile;
    ChosenPath = Label5.Caption;
    ListBox1.Items.clear();
    ListBox1.ItemIndex = -1;
    ListBox1.TopIndex = 0;
    for (const tFolderEntry& entry : FolderEntries(ChosenDrive + ChosenFolder))
        ListBox1.Add(entry.IsFolder && !Hidden(entry.Name) ? "\\" + entry.Name : entry.Name);
    if (!ListBox1.Items.empty()) ListBox1.ItemIndex = 0;
}

void TfInOut::ChooseEntry() {
    if (ListBox1.ItemIndex < 0 || ListBox1.ItemIndex >= static_cast<int>(ListBox1.Items.size())) return;
    const std::string entry = ListBox1.Items[static_cast<std::size_t>(ListBox1.ItemIndex)];
    eSoub.SetText(entry);
    if (entry == "\\.") {
        ChosenFolder.assign(1, '\\');
    } else if (entry == "\\..") {
        // Root and parent keep ChosenFile, so the same name can be looked for in another folder;
        // entering a subfolder clears it.
        ChosenFolder = ParentFolder(ChosenFolder);
    } else if (!entry.empty() && entry[0] == '\\') {
        // The leading backslash is only the list's folder mark: in "\a\" the entry "\b" leads to
        // "\a\b\".
        ChosenFolder += entry.substr(1) + "\\";
        ChosenFile.clear();
    } else {
        ChosenFile = entry;
        Label5.Caption = ChosenDrive + ChosenFolder + ChosenFile;
        ChosenPath = Label5.Caption;
        return;
    }
    ListFolder();
}

void TfInOut::DriveChosen(const std::string& drive) {
    ChosenDrive = drive;
    ChosenFolder.assign(1, '\\');
    ListFolder();
    ListBox1.SetFocus();
}

void TfInOut::Accept() {
    if (!ChosenFile.empty()) {
        // Rebuilds ChosenPath from the three parts, so the path the caller takes agrees with the
        // values stored below.
        ListFolder();
        FileAccepted = true;
        // Caption is the title given to ChooseFile, which reads the same three keys back.
        SetReg(kChoicesFile, "D-" + Caption, ChosenDrive);
        SetReg(kChoicesFile, "P-" + Caption, ChosenFolder);
        SetReg(kChoicesFile, "S-" + Caption, ChosenFile);
    }
    ModalResult = mrOk;
}

TfInOut& fInOut() { return TheForm<TfInOut>(); }
