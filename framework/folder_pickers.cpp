/*
 * Runs two modal pickers over one folder walk and converts JPEG files to BMP. Walk splits the
 * start path into DriveLetter and FolderPath, calls the virtual Refill and shows the window; a
 * chosen folder or drive changes those fields and calls Refill again. TfDirDialog refills only the
 * folder list, while TfFotoDialog also rebuilds its picture list and thumbnails. Accept joins
 * drive and folder into the result, which stays in the form's fields for the caller to read before
 * the next Walk resets them.
 */
#include "framework/folder_pickers.h"

#include "framework/list_picture.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace {

constexpr int kMaxListed = 500;
// A slot is one length byte and up to 100 characters of name.
constexpr int kNameSlot = 101;
constexpr int kThumbnailSize = 150;

// The names a lister wrote into its slots.
std::vector<std::string> SlotNames(const std::vector<uint8_t>& slots, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Slot 2 starts at byte 202, which holds the length, and its text starts at byte 203. The
        // length byte bounds the name, so no terminator is needed.
        const uint8_t* slot = slots.data() + static_cast<std::size_t>(i) * kNameSlot;
        names.emplace_back(reinterpret_cast<const char*>(slot + 1), slot[0]);
    }
    return names;
}

std::vector<std::string> ListedNames(const std::string& mask, bool folders) {
    std::vector<uint8_t> slots(static_cast<std::size_t>(kMaxListed) * kNameSlot);
    int count = folders ? ListDirs(mask, slots.data(), kNameSlot, kMaxListed)
                        : ListFiles(mask, slots.data(), kNameSlot, kMaxListed);
    return SlotNames(slots, count);
}

// Nothing is written to test a drive: its root must exist, and be writable.
bool DriveUsable(char letter) {
    std::string root = MapHostPath(std::string(1, letter) + ":\\");
    // Existence is tested first, because a missing root would fail the write test as well and get
    // the wrong message.
    if (access(root.c_str(), F_OK) != 0) {
        Messages().ShowMessage("Tato jednotka není připojena"_cp);
        return false;
    }
    if (access(root.c_str(), W_OK) != 0) {
        // The number is the fixed code for denied access, whatever the reason the write test
        // failed for.
        Messages().ShowMessage("V této jednotce došlo k chybě "_cp + std::to_string(kErrAccessDenied));
        return false;
    }
    return true;
}

// While typing only the characters are filtered; the name is cut at its first "." when the
// edit is left, so "Žluť.txt" typed gives "lu" and not "lutxt".
std::string NewFolderCharacters(const std::string& typed) {
    std::string name;
    for (char c : typed) {
        // std::isalnum is undefined for negative values, which a plain char may hold for bytes
        // from 128 up.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 128 && (std::isalnum(u) || c == '-' || c == '_' || c == '.')) name += c;
    }
    return name;
}

// Writes the low byte first whatever the byte order of the machine: 54 in four bytes becomes 36 00
// 00 00 in hexadecimal.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string BmpBytes(const tPicture& picture) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const uint32_t stride = (static_cast<uint32_t>(picture.Width) * 3 + 3) & ~3u;
    const uint32_t dataSize = stride * static_cast<uint32_t>(picture.Height);
    std::string out = "BM";
    // The file size: 14 bytes of file header, 40 of info header and the padded rows. The 54
    // written below is the offset where the pixels start.
    PutLittleEndian(out, 54 + dataSize, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 54, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, static_cast<uint32_t>(picture.Width), 4);
    PutLittleEndian(out, static_cast<uint32_t>(picture.Height), 4);
    // One plane with 24 bits a pixel; the 0 after them means uncompressed.
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 24, 2);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, dataSize, 4);
    // The resolution in pixels per metre, across and down; 2835 is about 72 dots per inch.
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 0, 8);
    // A positive height in the header means that the bottom row comes first.
    for (int y = picture.Height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < picture.Width; ++x) {
            std::size_t at = (static_cast<std::size_t>(y) * picture.Width + x) * 3;
            // Rgb holds red, green and blue without row padding, while BMP wants blue first, so
            // the three bytes go out in reverse.
            row += static_cast<char>(picture.Rgb[at + 2]);
            row += static_cast<char>(picture.Rgb[at + 1]);
            row += static_cast<char>(picture.Rgb[at]);
        }
        row.resize(stride, '\0');
        out += row;
    }
    return out;
}

}  // namespace

std::string ParentFolder(const std::string& folder) {
    std::string parent = folder;
    // Without the closing backslash the search finds the one before the last name: "\x\y\" becomes
    // "\x\y", the cut falls at 2 and "\x\" is left. The root becomes empty, finds no cut and stays
    // "\".
    if (!parent.empty() && parent.back() == '\\') parent.pop_back();
    std::size_t cut = parent.find_last_of('\\');
    return cut == std::string::npos ? "\\" : parent.substr(0, cut + 1);
}

std::string OfferedDrives() {
    std::string letters = DriveLetters();
    return letters.empty() ? "C" : letters;
}

// ---- The folder walk both pickers share ----

tFolderWalker::tFolderWalker(std::string name) : tForm(std::move(name)) {
    BorderStyle = tBorderStyle::Dialog;
    KeyPreview = true;
    DriveComboBox1.Style = tComboBox::tStyle::DropDownList;
    // The handlers lead to Refill, which is pure virtual here, so this constructor only installs
    // them and lists nothing.
    DriveComboBox1.OnChange = [this](tControl&) { DriveChosen(); };
    lSlozka.Font.Style = fsBold;
    lSlozka.Font.Color = clRed;
    Button2.Caption = "OK";
    Button2.OnClick = [this](tControl&) { Accept(); };
    ListBox1.OnClick = [this](tControl&) { FolderChosen(ListBox1.ItemIndex); };
    ListBox1.OnKeyDown = KeyAction(vkEnter, [this] { FolderChosen(ListBox1.ItemIndex); });
    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
    OnActivate = [this](tForm&) { lSlozka.Color = Rgb(255, 200, 200); };
    // Every showing starts in the folder list, where the walk is done from the keyboard.
    OnShow = [this](tForm&) { ListBox1.SetFocus(); };
}

// Prepares all fields and the first listing before ShowModal blocks. The start folder must end
// with a backslash, because masks and subfolder names are appended to it directly. Closing with
// Escape leaves Confirmed false.
bool tFolderWalker::Walk(const std::string& caption, const std::string& start) {
    Confirmed = false;
    // Keeps DriveChosen from answering the changes made to the drive box below, which would reset
    // the start folder to the root.
    Filling = true;
    DriveLetter.clear();
    FolderPath = start;
    SubfolderName.clear();
    if (start.find(':') != std::string::npos) {
        DriveLetter = start.substr(0, 1);
        // "d:\x\" gives drive "d" and folder "\x\"; a bare "d:" gives an empty folder, which
        // becomes the root below. A start without a colon is taken as a folder of drive c.
        FolderPath = start.size() > 2 ? start.substr(2) : std::string();
    }
    if (DriveLetter.empty()) DriveLetter = "c";
    if (FolderPath.empty()) FolderPath = "\\";
    DriveComboBox1.Items.clear();
    for (char letter : OfferedDrives())
        DriveComboBox1.Items.push_back(std::string(1, static_cast<char>(std::tolower(letter))) + ":");
    // The box entries are in small letters, so "C" must be lowered to find its entry.
    const std::string shown = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(DriveLetter[0])))) + ":";
    auto item = std::find(DriveComboBox1.Items.begin(), DriveComboBox1.Items.end(), shown);
    if (item != DriveComboBox1.Items.end()) DriveComboBox1.SetItemIndex(static_cast<int>(item - DriveComboBox1.Items.begin()));
    else DriveComboBox1.SetText(DriveLetter + ":");
    Filling = false;
    Refill();
    Caption = caption;
    ShowModal();
    return Confirmed;
}

void tFolderWalker::ListFolders() {
    std::vector<std::pair<std::string, std::string>> entries = {{".", "."}, {"..", ".."}};
    for (std::string& name : ListedNames(DriveLetter + ":" + FolderPath + "*.*", true))
        entries.emplace_back(UpperCz(name), std::move(name));
    // Only the capitals are compared, and names equal in capitals, such as "Foto" and "foto", keep
    // the order in which they were listed.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ListBox1.Items.clear();
    FolderNames.clear();
    // Both lists are filled in one pass, because FolderChosen uses the index of an entry in
    // ListBox1 to find its disk name in FolderNames.
    for (auto& [shown, real] : entries) {
        ListBox1.Items.push_back(std::move(shown));
        FolderNames.push_back(std::move(real));
    }
    ListBox1.ItemIndex = 0;
    ListBox1.TopIndex = 0;
    lSlozka.Caption = ShownFolder();
}

void tFolderWalker::FolderChosen(int index) {
    if (index < 0 || index >= static_cast<int>(FolderNames.size())) return;
    // A copy is needed, since Refill rebuilds FolderNames.
    SubfolderName = FolderNames[static_cast<std::size_t>(index)];
    if (SubfolderName == ".") FolderPath = "\\";
    else if (SubfolderName == "..") FolderPath = ParentFolder(FolderPath);
    else FolderPath += SubfolderName + "\\";
    // ShownFolder appends SubfolderName, so after entering "x" from the root a name left here
    // would show "c:\x\x".
    SubfolderName.clear();
    Refill();
}

void tFolderWalker::DriveChosen() {
    if (Filling) return;
    std::string text = DriveComboBox1.Text();
    // A drive that fails the test leaves the letter, folder and list of the walk as they were.
    if (text.empty() || !DriveUsable(text[0])) return;
    DriveLetter = text.substr(0, 1);
    FolderPath = "\\";
    Refill();
}

void tFolderWalker::Accept() {
    if (FolderPath.empty() || FolderPath.back() != '\\') FolderPath += '\\';
    // From here FolderPath carries the drive, as in "c:\x\". ListFolders and ShownFolder add the
    // drive themselves, so they must not run again until Walk has set the field anew.
    FolderPath = DriveLetter + ":" + FolderPath;
    Confirmed = true;
    ModalResult = mrOk;
}

// ---- TfDirDialog ----

TfDirDialog::TfDirDialog() : tFolderWalker("fDirDialog") {
    SetBounds(200, 60, 420, 560);
    lVybrana.Caption = "Vybraná složka"_cp;
    lVybrana.SetBounds(8, 8, 120, 18);
    lSlozka.SetBounds(8, 30, 300, 18);
    Button2.SetBounds(330, 8, 64, 25);
    DriveComboBox1.SetBounds(8, 62, 145, 21);
    ListBox1.SetBounds(8, 92, 390, 380);
    lNova.Caption = "Nová složka"_cp;
    lNova.Hint = "Klik nebo F4 - založí novou složku"_cp;
    lNova.SetBounds(8, 482, 100, 18);
    lNova.OnClick = [this](tControl&) { OpenNewFolder(); };
    eNova.SetBounds(120, 480, 200, 21);
    eNova.Visible = false;
    eNova.OnChange = [this](tControl&) { NewFolderTyped(); };
    eNova.OnExit = [this](tControl&) { NewFolderLeft(); };
    // Moving the focus away is what creates the folder, through eNova's OnExit; Enter makes
    // nothing itself.
    eNova.OnKeyDown = KeyAction(vkEnter, [this] { ListBox1.SetFocus(); });
    // The walker's handler is kept and called for the other keys, so Escape still closes the
    // window.
    auto walkerKeys = OnKeyDown;
    OnKeyDown = [this, walkerKeys](tControl& sender, uint16_t& key, tShiftState shift) {
        if (key == vkF4) {
            key = 0;
            OpenNewFolder();
            return;
        }
        walkerKeys(sender, key, shift);
    };
}

void TfDirDialog::Refill() { ListFolders(); }

void TfDirDialog::OpenNewFolder() {
    eNova.SetText("");
    eNova.Visible = true;
    eNova.SetFocus();
}

void TfDirDialog::NewFolderTyped() { eNova.SetText(NewFolderCharacters(eNova.Text())); }

void TfDirDialog::NewFolderLeft() {
    eNova.Visible = false;
    // "foto.2" gives "foto", and a name without a dot is taken whole. Text starting with a dot
    // gives an empty name, and no folder is made.
    std::string name = eNova.Text().substr(0, eNova.Text().find('.'));
    if (name.empty()) return;
    MakeDirPath(DriveLetter + ":" + FolderPath + name + "\\");
    // Cleared so that leaving the field again does not create the same folder a second time.
    eNova.SetText("");
    // The walk stays in the current folder and only lists it again, now with the new one.
    Refill();
}

// ---- The picture picker ----

TfFoto::TfFoto() : tForm("fFoto") {
    KeyPreview = true;
    SetBounds(500, 40, 480, 400);
    Image1.Stretch = true;
    Image1.SetBounds(0, 0, 472, 372);
    // Keeps the margins of the first layout: 480 by 400 gives a picture of 472 by 372.
    OnResize = [this](tForm&) { Image1.SetBounds(0, 0, Width - 8, Height - 28); };
    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
}

TfFotoDialog::TfFotoDialog() : tFolderWalker("fFotoDialog") {
    AutoScroll = true;
    SetBounds(40, 20, 840, 700);
    // The chosen folder, file and OK stand above the lists, within the 78 columns of the
    // smallest screen: a label cannot scroll to show a long path.
    DriveComboBox1.SetBounds(8, 8, 145, 21);
    Button2.SetBounds(8, 30, 64, 25);
    lVybrana.Caption = "Vybraná složka:"_cp;
    lVybrana.SetBounds(168, 10, 130, 18);
    lSlozka.SetBounds(296, 10, 320, 18);
    lVybrany.Caption = "Vybraný soubor:"_cp;
    lVybrany.SetBounds(168, 32, 130, 18);
    lSoubor.SetBounds(296, 32, 320, 18);
    ListBox1.SetBounds(8, 58, 260, 180);
    ListBox2.SetBounds(280, 58, 300, 180);
    // Replaces the walker's handler, so that the entry current in ListBox2 becomes PictureFile
    // before the window is accepted.
    Button2.OnClick = [this](tControl&) {
        if (ListBox2.ItemIndex >= 0) SelectPicture(ListBox2.ItemIndex + 1);
        Accept();
    };
    ListBox2.OnClick = [this](tControl&) { PreviewPicture(ListBox2.ItemIndex + 1); };
    ListBox2.OnDblClick = [this](tControl&) { ChoosePicture(ListBox2.ItemIndex + 1); };
    ListBox2.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key == vkEnter) ChoosePicture(ListBox2.ItemIndex + 1);
        else if (key == vkSpace) PreviewPicture(ListBox2.ItemIndex + 1);
        else return;
        // Reached only for Enter and Space; other keys have returned above and keep their value.
        key = 0;
    };
}

bool TfFotoDialog::PickPicture(const std::string& caption, const std::string& start, const std::string& mask) {
    // Set before Walk, whose first Refill already lists the files by this mask.
    FileMask = mask;
    PictureFile.clear();
    bool taken = Walk(caption, start);
    // The preview is a separate window shown without waiting, so it has to be hidden however the
    // walk ended.
    fFoto().Hide();
    FreeThumbnails();
    return taken;
}

void TfFotoDialog::FreeThumbnails() {
    for (tThumbnail& thumbnail : Thumbnails) {
        Free(*thumbnail.Image);
        Free(*thumbnail.Label);
    }
    // The entries are plain pointers to controls just freed, so none may stay for the next call.
    Thumbnails.clear();
}

void TfFotoDialog::Refill() {
    ListFolders();
    // Reset first, so that a folder without pictures ends with no file and Selection 0.
    PictureFile.clear();
    Selection = 0;
    // The old controls go before new ones are created under the same names, "Obrazek1" and on.
    FreeThumbnails();
    ListBox2.Items.clear();
    ListBox2.ItemIndex = -1;
    ListBox2.TopIndex = 0;
    Pictures = ListedNames(ShownFolder() + FileMask, false);
    for (int n = 1; n <= static_cast<int>(Pictures.size()); ++n) {
        const std::string& name = Pictures[static_cast<std::size_t>(n - 1)];
        ListBox2.Items.push_back(FormatPicD("### ", n) + name);
        tImage& image = Create<tImage>("Obrazek" + std::to_string(n));
        // Picture 7 is second in the second row: left 180, top 450, with its label at 450 + 150 +
        // 10 = 610.
        image.SetBounds(ThumbnailLeft(n), ThumbnailTop(n), kThumbnailSize, kThumbnailSize);
        image.Stretch = true;
        image.Tag = n;
        // Decoded no larger than the thumbnail needs (an eighth of a camera photo), so a folder of
        // photos opens in seconds.
        if (ReadListPicture(ShownFolder() + name, gScrambleOutput, image.Picture, kThumbnailSize, kThumbnailSize))
            image.FileName = name;
        // The handlers copy n, because they run long after the loop variable is gone.
        image.OnClick = [this, n](tControl&) { PreviewPicture(n); };
        image.OnDblClick = [this, n](tControl&) { ChoosePicture(n); };
        tLabel& label = Create<tLabel>("Popis" + std::to_string(n));
        label.Caption = name;
        label.SetBounds(ThumbnailLeft(n), ThumbnailTop(n) + kThumbnailSize + 10, kThumbnailSize, 22);
        Thumbnails.push_back({&image, &label});
    }
    // Selects the first picture without opening the preview.
    if (!Pictures.empty()) SelectPicture(1);
    lSoubor.Caption = PictureFile;
}

// Keeps PictureFile, Selection, the list entry and the label in step. Callers pass ItemIndex + 1,
// so an empty selection of -1 arrives as 0 and is ignored.
void TfFotoDialog::SelectPicture(int n) {
    if (n < 1 || n > static_cast<int>(Pictures.size())) return;
    PictureFile = Pictures[static_cast<std::size_t>(n - 1)];
    Selection = n;
    ListBox2.ItemIndex = n - 1;
    lSoubor.Caption = PictureFile;
}

void TfFotoDialog::PreviewPicture(int n) {
    // Checked here too, since SelectPicture returns silently and the previous PictureFile would
    // then be loaded.
    if (n < 1 || n > static_cast<int>(Pictures.size())) return;
    SelectPicture(n);
    TfFoto& preview = fFoto();
    LoadListPicture(preview.Image1, DriveLetter + ":" + FolderPath + PictureFile, gScrambleOutput);
    preview.Caption = FormatPicD("@@@ ", n) + PictureFile;
    preview.Show();
}

void TfFotoDialog::ChoosePicture(int n) {
    // Without this check Enter in an empty list would still reach Accept and confirm the dialog.
    if (n < 1 || n > static_cast<int>(Pictures.size())) return;
    fFoto().Hide();
    SelectPicture(n);
    Accept();
}

TfDirDialog& fDirDialog() { return TheForm<TfDirDialog>(); }

TfFotoDialog& fFotoDialog() { return TheForm<TfFotoDialog>(); }

TfFoto& fFoto() { return TheForm<TfFoto>(); }

bool PickFolder(const std::string& caption, const std::string& start) {
    return fDirDialog().PickFolder(caption, start);
}

bool PickPicture(const std::string& caption, const std::string& start, const std::string& mask) {
    return fFotoDialog().PickPicture(caption, start, mask);
}

void JpegToBmp(const std::string& jpegFile, const std::string& bmpFile) {
    std::string bytes;
    // A nonzero result is an error code. The BMP is written only after reading and decoding have
    // succeeded, so a failure before that leaves an existing target as it was.
    if (int error = ReadWholeFile(jpegFile, bytes)) throw tIoError(error, jpegFile);
    tPicture picture = DecodeJpeg(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (int error = WriteFileAtomically(bmpFile, BmpBytes(picture))) throw tIoError(error, bmpFile);
}
