// The document pictures of a record window: JPEG files doklady\<PictureFolder>\<key>-NN.jpg of
// the data folder, numbered from 00 without gaps.
#include "framework/common_dialogs.h"
#include "framework/folder_pickers.h"
#include "framework/list_picture.h"
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>

namespace {

constexpr int kMaxPictures = 100;
constexpr int kPanelBorder = 3;
constexpr const char* kPictureFolderKey = "SlozkaObr";
constexpr const char* kSystemParameters = "par\\sys.par";
constexpr const char* kMarginsFile = "OF.PAR";

// PictureKey is virtual and a form may build it from record text. Made safe, the file stays in
// its folder, and a delete mask made from it never reaches other records' pictures.
std::string SafePictureKey(std::string key) {
    for (char& c : key)
        if (static_cast<unsigned char>(c) < 32 || std::strchr("\\/:*?\"", c) != nullptr) c = '_';
    if (!key.empty() && key[0] == '.') key[0] = '_';
    return key;
}

}  // namespace

std::string TfSoub::PictureFile(int n, int number) {
    return DataPath("doklady\\") + PictureFolder + "\\" + SafePictureKey(PictureKey(n)) + "-" +
           FormatPicD("@@", number) + ".jpg";
}

std::string TfSoub::PicturePath(int pictureIndex) {
    ShownPicture = 0;
    if (!PicturesOn) return {};
    return PictureFile(CurrentRecord, pictureIndex);
}

void TfSoub::LetterKey(int keyCode) {
    if (keyCode == 'F') AttachPicture();
    else if (keyCode == 'T') PrintPicture();
    Redraw();
}

void TfSoub::AttachPicture() {
    auto freeNumber = [this] {
        for (int number = 0; number < kMaxPictures; ++number)
            if (FileLength(PictureFile(CurrentRecord, number)) < 0) return true;
        return false;
    };
    const std::string full = "Záznam má již "_cp + std::to_string(kMaxPictures) + " obrázků, další nelze připojit"_cp;
    if (!freeNumber()) {
        Messages().ShowMessage(full);
        return;
    }
    if (!PickPicture("Vyber obrázek"_cp, GetReg(kSystemParameters, kPictureFolderKey), "*.jpg")) return;
    const TfFotoDialog& picker = fFotoDialog();
    SetReg(kSystemParameters, kPictureFolderKey, picker.FolderPath);
    std::string chosen = picker.FolderPath + picker.PictureFile;
    if (FileLength(chosen) <= 2) return;
    std::string bytes;
    if (int error = ReadWholeFile(chosen, bytes)) {
        Messages().ShowMessage("Obrázek nelze přečíst: "_cp + chosen + " err " + std::to_string(error));
        return;
    }
    bytes = StoredPictureBytes(bytes, gScrambleOutput);
    MakeDirPath(PictureFile(CurrentRecord, 0));
    // The lowest free number, created exclusively: two workstations attaching to one record at
    // once never share a number, and a gap left outside the program is filled, not overwritten.
    for (int number = 0; number < kMaxPictures; ++number) {
        std::string target = PictureFile(CurrentRecord, number);
        if (FileLength(target) >= 0) continue;
        tHostFile file;
        int error = file.Open(target, O_WRONLY | O_CREAT | O_EXCL);
        if (error != 0 && FileLength(target) >= 0) continue;
        if (error == 0) error = file.WriteAt(bytes.data(), bytes.size(), 0);
        if (error == 0) error = file.Close();
        if (error != 0) {
            DeleteFiles(target);
            Messages().ShowMessage("Obrázek nelze uložit: "_cp + target + " err " + std::to_string(error));
        }
        return;
    }
    Messages().ShowMessage(full);
}

void TfSoub::PrintPicture() {
    if (!Panel.Visible) return;
    double scaleX = 0, scaleY = 0;
    if (!ChoosePicturePrinter(scaleX, scaleY)) return;
    tPicture picture;
    if (!ReadListPicture(PictureFile(CurrentRecord, ShownPicture), gScrambleOutput, picture)) return;
    // The margins cross on purpose: the left edge takes "Horni okraj", the top "Levy okraj", and
    // firms have set OF.PAR against it. Right and bottom are the picture's printed size itself.
    tPrintRect rect;
    rect.Left = StrToInt0(GetReg(kMarginsFile, "Horni okraj"));
    rect.Top = StrToInt0(GetReg(kMarginsFile, "Levy okraj"));
    rect.Right = static_cast<int>(std::lround(picture.Width * scaleX));
    rect.Bottom = static_cast<int>(std::lround(picture.Height * scaleY));
    ::PrintPicture(picture, rect);
}

void TfSoub::NextPicture() {
    for (++ShownPicture;; ShownPicture = 0) {
        std::string file = PictureFile(CurrentRecord, ShownPicture);
        if (ShownPicture < kMaxPictures && FileLength(file) > 2) {
            LoadListPicture(Image, file, gScrambleOutput);
            Panel.Width = Image.Picture.Width + 2 * kPanelBorder;
            Panel.Height = Image.Picture.Height + 2 * kPanelBorder;
            Image.SetBounds(kPanelBorder, kPanelBorder, Image.Picture.Width, Image.Picture.Height);
            return;
        }
        if (ShownPicture == 0) return;
    }
}

void TfSoub::DeletePicture() {
    int number = ShownPicture;
    DeleteFiles(PictureFile(CurrentRecord, number));
    while (number + 1 < kMaxPictures && FileLength(PictureFile(CurrentRecord, number + 1)) > 0) {
        CopyFile(PictureFile(CurrentRecord, number + 1), PictureFile(CurrentRecord, number));
        DeleteFiles(PictureFile(CurrentRecord, number + 1));
        ++number;
    }
    Redraw();
}
