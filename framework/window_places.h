#pragma once
// Where the dialogs were last left: pixel coordinates in par\okna2.par under the first 15
// characters of the window's caption followed by a suffix of the window kind (" DotazLeft").
// Dialogs that share those 15 characters share their place.
#include <string>

class tForm;

inline constexpr const char* kWindowSettingsFile = "par\\okna2.par";

// The remembered left and top replace the form's own when they are above 0.
void ApplyRememberedPlace(tForm& form, const std::string& caption, const std::string& leftSuffix,
                          const std::string& topSuffix);
void StoreRememberedPlace(const tForm& form, const std::string& caption,
                          const std::string& leftSuffix, const std::string& topSuffix);
// An option or check mark takes four cells of the screen ("(*) ", "[x] ") before its text.
inline constexpr int kMarkCells = 4;
// The "F2-OK" button of the lists and prompts, wide enough for its caption in brackets.
inline constexpr int kF2ButtonWidth = 56;

// Keeps the form's left and top at least 100 pixels inside the work area.
void KeepOnScreen(tForm& form);
// A pixel size times gDpiScale, truncated as the windows always do.
int Scaled(double pixels);
