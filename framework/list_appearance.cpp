// The appearance menu of the list windows (F11): colours, fonts and letter cells of this window
// or of all windows, the window's size, and the installation's standard look.
#include "framework/list_window.h"

#include "framework/dialog_results.h"
#include "framework/list_services.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/text_font.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <algorithm>

namespace {

// The standard look the installation ships in the program folder.
constexpr const char* kShippedStandardLook = "2\\Oknag.par";

}  // namespace

// Settings of this window are stored under FormKey, a blank and the name; settings for all windows
// use the bare name. Most choices change the members and the stored values together, so the two
// have to be kept in step.
void TfRol::AppearanceMenu(int) {
    int choice = PickFromList(10, 10, NoDialogCallback, "Úprava vizáže"_cp,
                              {"Parametry systému"_cp, "Změna barvy pozadí"_cp, "Změna písma a jeho barvy"_cp,
                               "Změna písma pro všechna okna (barvy zůstávají)"_cp,
                               "Návrat k režimu pro každé okno samostatně"_cp,
                               "Zmenšení-zvětšení okna na velikost plochy"_cp, "Nastavení standardu ORVENA"_cp});
    // The case numbers are the places of the entries in the list above, counted from 1, so
    // inserting an entry means renumbering the cases.
    switch (choice) {
    case 1:
        RunSystemParameters();
        break;
    case 2: {
        tColorDialog dialog;
        dialog.Color = ListColour;
        // A cancelled dialog leaves both the colour and the stored value as they were.
        if (!dialog.Execute()) break;
        Color = ListColour = dialog.Color;
        SetReg(kWindowFile, FormKey + " FontPaper", LookColourText(ListColour));
        LeaveSharedLook();
        break;
    }
    case 3:
        if (ChooseListFont()) {
            SetReg(kWindowFile, FormKey + " FontName", sgRol.Font.Name);
            SetReg(kWindowFile, FormKey + " VyskaFontu", LookCellText(RowHeight));
            SetReg(kWindowFile, FormKey + " FontSize", LookSizeText(sgRol.Font.Size));
            SetReg(kWindowFile, FormKey + " FontStyle", FontStyleWord(sgRol.Font.Style));
            SetReg(kWindowFile, FormKey + " FontColor", LookColourText(ListFontColour));
            SetReg(kWindowFile, FormKey + " FontPaper", LookColourText(sgRol.Color));
            LeaveSharedLook();
        }
        // Asked even when the font dialog was cancelled, so the cell size can be changed alone.
        // After an accepted font the height is written twice, and the one from this prompt stays.
        LetterCellPrompt(20, false);
        break;
    case 4:
        if (ChooseListFont()) {
            ListColour = sgRol.Color;
            // Each value goes under two names, with and without the "A", and the two must stay
            // equal. No colours are written here, as the menu text promises.
            for (const char* suffix : {"", "A"}) {
                SetReg(kWindowFile, std::string("FontName") + suffix, sgRol.Font.Name);
                SetReg(kWindowFile, std::string("FontSize") + suffix, LookSizeText(sgRol.Font.Size));
                SetReg(kWindowFile, std::string("FontStyle") + suffix, FontStyleWord(sgRol.Font.Style));
            }
            LeaveSharedLook();
        }
        LetterCellPrompt(30, true);
        LoadTextFont(FormKey, ListFontColour, ListColour);
        break;
    case 5:
        // This file also holds the places, sizes and column widths of the list windows
        // (PlaceWindow and LayoutList read them), so those stored values go along with the fonts
        // and colours.
        DeleteFiles(kWindowFile);
        DeleteFiles(kStandardLookFile);
        LoadTextFont(FormKey, ListFontColour, ListColour);
        break;
    case 6: {
        int width = 0, height = 0;
        Application().WorkAreaSize(width, height);
        // Only the size changes; the window keeps its upper left corner.
        SetBounds(Left, Top, width, height);
        break;
    }
    case 7:
        DeleteFiles(kWindowFile);
        // The shipped look becomes the whole file: appended to an older one, the older values
        // would still be read first.
        CopyFile(ProgPath(kShippedStandardLook), kStandardLookFile);
        gSharedTextFont = true;
        break;
    default:
        break;
    }
}

// Changes the list on screen but stores nothing: the caller writes the settings when this returns
// true. The chosen colour is copied to ListFontColour as well, because the labels around the grid
// take theirs from it.
bool TfRol::ChooseListFont() {
    tFontDialog dialog;
    dialog.Font = sgRol.Font;
    if (!dialog.Execute()) return false;
    sgRol.Font = dialog.Font;
    ListFontColour = dialog.Font.Color;
    return true;
}

void TfRol::LetterCellPrompt(int maxCharWidth, bool forAllWindows) {
    PromptFields(10, 10, NoDialogCallback, "Úprava vizáže"_cp,
                 {"Výška písmen"_cp, FormatPicD("####", RowHeight), "Šířka písmen"_cp,
                  FormatPicD("####", CharWidth)});
    // Answers outside the range are pulled to its nearest end, so no later step sees a zero or
    // negative cell. With maxCharWidth 20, a height of 8 and a width of 40 become 10 and 20.
    RowHeight = std::clamp(static_cast<int>(StrToInt0(gAnswers[0])), 10, 30);
    CharWidth = std::clamp(static_cast<int>(StrToInt0(gAnswers[1])), 5, maxCharWidth);
    if (forAllWindows) {
        for (const char* suffix : {"", "A"}) {
            SetReg(kWindowFile, std::string("VyskaFontu") + suffix, LookCellText(RowHeight));
            SetReg(kWindowFile, std::string("SirkaFontu") + suffix, LookCellText(CharWidth));
        }
    } else {
        SetReg(kWindowFile, FormKey + " VyskaFontu", LookCellText(RowHeight));
        SetReg(kWindowFile, FormKey + " SirkaFontu", LookCellText(CharWidth));
    }
}
