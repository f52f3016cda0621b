#pragma once
// Choosing things on disk outside the record files: PickFolder walks the folders of a drive in
// TfDirDialog ("Urči složku "), where a new folder can be made, and PickPicture shows the
// pictures of a folder as thumbnails in TfFotoDialog ("Urči fotku") with a preview in TfFoto.
// Results are Windows-style ("c:\x\y\"); the host layer maps them. Folder names are shown and
// sorted in capitals, but the result keeps each name as it is on disk.
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/list_controls.h"

#include <string>
#include <vector>

// What both pickers share: a drive box, the folder list and the chosen folder.
class tFolderWalker : public tForm {
public:
    explicit tFolderWalker(std::string name);

    tComboBox DriveComboBox1{this, "DriveComboBox1"};
    tListBox ListBox1{this, "ListBox1"};  // ".", ".." and the subfolders
    tLabel lSlozka{this, "lSlozka"};      // the chosen folder
    tButton Button2{this, "Button2"};     // "OK"

    std::string DriveLetter;    // one letter
    std::string FolderPath;     // from the root, "\" at both ends; after OK drive + ":" + folder
    std::string SubfolderName;  // the entry just clicked (empty between steps)
    bool Confirmed = false;
    bool Filling = false;       // the picker sets its own drive box

protected:
    // Shows the window from the start folder ("c:\x\" or a folder of drive c); Confirmed.
    bool Walk(const std::string& caption, const std::string& start);
    void ListFolders();
    std::string ShownFolder() const { return DriveLetter + ":" + FolderPath + SubfolderName; }
    void Accept();
    virtual void Refill() = 0;

private:
    std::vector<std::string> FolderNames;  // the names on disk behind ListBox1's entries
    void FolderChosen(int index);
    void DriveChosen();
};

class TfDirDialog : public tFolderWalker {
public:
    TfDirDialog();

    tLabel lVybrana{this, "lVybrana"};  // "Vybraná složka"
    tLabel lNova{this, "lNova"};        // "Nová složka"; a click opens eNova
    tEdit eNova{this, "eNova"};         // the new folder's name

    bool PickFolder(const std::string& caption, const std::string& start) { return Walk(caption, start); }

protected:
    void Refill() override;

private:
    void OpenNewFolder();
    void NewFolderTyped();
    void NewFolderLeft();
};

class TfFoto : public tForm {
public:
    TfFoto();
    tImage Image1{this, "Image1"};
};

class TfFotoDialog : public tFolderWalker {
public:
    TfFotoDialog();

    tLabel lVybrana{this, "lVybrana"};  // "Vybraná složka:"
    tLabel lVybrany{this, "lVybrany"};  // "Vybraný soubor:"
    tLabel lSoubor{this, "lSoubor"};    // the chosen file
    tListBox ListBox2{this, "ListBox2"};  // "  n name" per picture

    std::string PictureFile;  // name of the selected picture
    std::string FileMask;
    int Selection = 0;        // number of the selected picture, from 1; 0 = none

    bool PickPicture(const std::string& caption, const std::string& start, const std::string& mask);
    // Selects picture n and shows it in the preview window.
    void PreviewPicture(int n);
    // Takes picture n as the result.
    void ChoosePicture(int n);

protected:
    void Refill() override;

private:
    struct tThumbnail {
        tImage* Image;
        tLabel* Label;
    };
    std::vector<std::string> Pictures;  // the listed file names, [n - 1]
    std::vector<tThumbnail> Thumbnails;
    void SelectPicture(int n);
    void FreeThumbnails();
};

TfDirDialog& fDirDialog();
TfFotoDialog& fFotoDialog();
TfFoto& fFoto();

// True when OK was pressed; the folder is then fDirDialog().FolderPath.
bool PickFolder(const std::string& caption, const std::string& start);
// True when a picture was taken; it is fFotoDialog().FolderPath + fFotoDialog().PictureFile.
bool PickPicture(const std::string& caption, const std::string& start, const std::string& mask);

// Decodes a JPEG file and writes it as a 24-bit BMP file; throws tIoError or tPictureError.
void JpegToBmp(const std::string& jpegFile, const std::string& bmpFile);

// The folder above ("\x\y\" gives "\x\"; "\" for the root and for an empty text).
std::string ParentFolder(const std::string& folder);
// The letters of the drives a drive box offers: the drive table's, or "C" alone.
std::string OfferedDrives();

// The place of thumbnail n (from 1): five to a row, 160 pixels apart, rows 200 apart.
inline int ThumbnailLeft(int n) { return 20 + 160 * ((n - 1) % 5); }
inline int ThumbnailTop(int n) { return 250 + 200 * ((n - 1) / 5); }
