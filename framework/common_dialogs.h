#pragma once
// The platform's common dialogs and form printing that the dialogs offer on F10. The
// user-interface layer installs them when it has them; until then a call says that they are
// not available and nothing is chosen or printed.
#include <string>

class tForm;
struct tPicture;

// A rectangle of printer dots.
struct tPrintRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const tPrintRect&) const = default;
};

class tCommonDialogs {
public:
    virtual ~tCommonDialogs() = default;
    // The file-open dialog; true with the chosen full file name.
    virtual bool ChooseFileToOpen(std::string& fileName) = 0;
    // The print dialog, then the window's picture on the chosen printer.
    virtual void PrintFormImage(tForm& form) = 0;
    // The window's visible controls (pictures, edits and labels in their fonts) at once on the
    // current printer, at the screen's scale.
    virtual void PrintFormControls(tForm& form) = 0;
    // The printer dialog alone: the user sets the printer that later prints use.
    virtual void ChoosePrinter() = 0;
    // The print dialog before a picture is printed: true when the user accepted it; scaleX and
    // scaleY then hold the chosen printer's dots per screen pixel. The printing layer overrides
    // both picture calls; until then printing a picture is not available.
    virtual bool ChoosePicturePrinter(double& scaleX, double& scaleY);
    // One print job: the decoded picture stretched into the rectangle.
    virtual void PrintPicture(const tPicture& picture, const tPrintRect& rect);
};

// nullptr removes the installed implementation. The caller keeps ownership.
void SetCommonDialogs(tCommonDialogs* dialogs);

bool ChooseFileToOpen(std::string& fileName);
void PrintFormImage(tForm& form);
void PrintFormControls(tForm& form);
void ChoosePrinter();
bool ChoosePicturePrinter(double& scaleX, double& scaleY);
void PrintPicture(const tPicture& picture, const tPrintRect& rect);
