/*
 * Remembers a window's left and top in the window settings file, under keys made from its caption
 * and a suffix. Storing and applying must use the same caption and suffixes to meet on the same
 * keys.
 */
#include "framework/window_places.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

namespace {

// Captions that agree in their first 15 characters share a key.
std::string PlaceKey(const std::string& caption, const std::string& suffix) {
    return caption.substr(0, 15) + suffix;
}

// Returns 0 for a zero or negative position, which leaves that coordinate of the form unchanged.
int ReadPlace(const std::string& key) {
    int value = StrToInt0(GetReg(kWindowSettingsFile, key));
    return value > 0 ? value : 0;
}

}  // namespace

void ApplyRememberedPlace(tForm& form, const std::string& caption, const std::string& leftSuffix,
                          const std::string& topSuffix) {
    if (int left = ReadPlace(PlaceKey(caption, leftSuffix))) form.Left = left;
    if (int top = ReadPlace(PlaceKey(caption, topSuffix))) form.Top = top;
}

void StoreRememberedPlace(const tForm& form, const std::string& caption,
                          const std::string& leftSuffix, const std::string& topSuffix) {
    SetReg(kWindowSettingsFile, PlaceKey(caption, leftSuffix), FormatPic("@@@@@@", form.Left));
    SetReg(kWindowSettingsFile, PlaceKey(caption, topSuffix), FormatPic("@@@@@@", form.Top));
}

// Limits the right and bottom sides: in a work area 1024 wide, Left becomes at most 924.
void KeepOnScreen(tForm& form) {
    int width = 0, height = 0;
    Application().WorkAreaSize(width, height);
    if (form.Left > width - 100) form.Left = width - 100;
    if (form.Top > height - 100) form.Top = height - 100;
}

// Drops the fraction: 15 pixels at 1.25 give 18.
int Scaled(double pixels) { return static_cast<int>(gDpiScale * pixels); }
