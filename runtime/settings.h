#pragma once
// Program-wide settings that the start-up loader fills and every subsystem reads.
#include <string>

// Report lines, fixed-width line files and picture copies are written scrambled
// (master.job GDPR of the data folder not empty).
extern bool gScrambleOutput;

// The key of the scrambled output. All workstations of an installation must use the same key,
// and it must not change while scrambled data exist. It is a setting of the installation,
// never shown or logged.
extern std::string gScrambleKey;

// Name of the installation setting that holds the scramble key; empty or missing keeps the
// built-in default.
inline constexpr const char* kScrambleKeySetting = "ScrambleKey";

// Takes the key from the installation's setting; the scrambler works with its first
// 17 characters.
void ApplyScrambleKeySetting(const std::string& configuredKey);

// Pixel sizes of the text windows are multiplied by it (1.25 on a 120-dpi screen).
extern double gDpiScale;

// The VAT rates of codes 1, 2 and 3 in percent, and each rate laid out by the picture "##".
extern double gVatRate1, gVatRate2, gVatRate3;
extern std::string gVatRateText1, gVatRateText2, gVatRateText3;

// The user codes (separated by blanks or commas) that may lift the restrictions an
// installation set for its users: the editor of forbidden menu lines and of forbidden options.
// Empty lets every user do it.
extern std::string gRestrictionAdmins;
inline constexpr const char* kRestrictionAdminsSetting = "SpravciOmezeni";
