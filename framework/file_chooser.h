#pragma once
// TfInOut ("Vstup - Výstup"), the file chooser: a drive box, the folder and file fields and the
// sorted entries of the folder, folders marked by a leading "\". It remembers the last drive,
// folder and file per title in par\vyber.par, but only when the choice is confirmed with "OK".
// Hidden entries (a name beginning with ".") are no folders to walk into: they are listed
// plain and taken as a file name.
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

#include <string>

class TfInOut : public tForm {
public:
    TfInOut();

    tLabel Label1{this, "Label1"};  // "Disk"
    tComboBox ComboBox1{this, "ComboBox1"};
    tLabel Label2{this, "Label2"};  // "Složka"
    tEdit ePath{this, "ePath"};
    tLabel Label3{this, "Label3"};  // "Soubor"
    tEdit eSoub{this, "eSoub"};
    tLabel Label5{this, "Label5"};  // drive + folder + file as typed
    tListBox ListBox1{this, "ListBox1"};
    tButton Button1{this, "Button1"};  // "OK"

    std::string ChosenDrive, ChosenFolder, ChosenFile, ChosenPath;
    bool FileAccepted = false;

    // Prepares the chooser; the caller shows it modally and, when FileAccepted, takes ChosenPath.
    void ChooseFile(const std::string& title, const std::string& defaultPath);
    void ListFolder();

private:
    bool Listing = false;  // ListFolder sets the controls itself
    void ChooseEntry();
    void DriveChosen(const std::string& drive);
    void Accept();
};

TfInOut& fInOut();

inline constexpr const char* kChoicesFile = "par\\vyber.par";
