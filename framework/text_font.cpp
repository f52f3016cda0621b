/*
 * Reads the stored look of the text windows, keeps it in globals and turns its parts into the
 * texts used on file. LoadTextFont sets gSharedTextFont from the file that supplied the values,
 * and ApplySharedTextFont does nothing until that flag is set, so loading has to come first.
 * LeaveSharedLook removes the shared file and clears the flag, after which reads fall back to the
 * windows' file.
 */
#include "framework/text_font.h"

#include "platform/ui/form.h"
#include "runtime/file_helpers.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <type_traits>

std::string gTextFontName = "Ms Sans Serif";
std::string gTextFontStyle = "Normal";
std::string gTextFontSize = "8";
tColor gTextFontColor = 0;
tColor gTextFontPaper = 0xFFFFFF;
bool gSharedTextFont = false;

namespace {

constexpr const char* kSharedLookFile = "par\\Oknag.par";
constexpr const char* kWindowsFile = "par\\Okna2.par";

}  // namespace

bool ReadStoredLook(const std::string& windowKey, const std::string& suffix, const tLookTargets& targets) {
    // Decided once per call, so the seven values come from the same file. A file of 6 bytes or
    // fewer counts as holding no look.
    bool shared = FileLength(kSharedLookFile) > 6;
    auto read = [&](const char* word) {
        std::string key = word + suffix;
        if (shared) return GetReg(kSharedLookFile, key);
        std::string value = GetReg(kWindowsFile, key);
        // With windowKey "Okno", suffix "A" and word "FontSize", the key "FontSizeA" is tried
        // first and "Okno FontSizeA" second.
        if (value.empty() && !windowKey.empty()) value = GetReg(kWindowsFile, windowKey + " " + key);
        return value;
    };
    auto number = [&](const char* word, auto& target) {
        std::string value = read(word);
        // The cast lets one lambda fill both int and tColor targets. A stored "0" is not empty and
        // does replace the default.
        if (!value.empty()) target = static_cast<std::remove_reference_t<decltype(target)>>(StrToInt0(value));
    };
    auto text = [&](const char* word, std::string& target) {
        std::string value = read(word);
        if (!value.empty()) target = value;
    };
    number("VyskaFontu", targets.RowHeight);
    number("SirkaFontu", targets.CharWidth);
    text("FontName", targets.FontName);
    text("FontStyle", targets.FontStyle);
    text("FontSize", targets.FontSize);
    number("FontColor", targets.FontColor);
    number("FontPaper", targets.FontPaper);
    return shared;
}

void LoadTextFont(const std::string& windowKey, tColor& fontColor, tColor& paperColor) {
    // The caller's colours go into the globals before reading, so a colour absent on file keeps
    // them. The other five targets are not preset and keep what they held.
    gTextFontColor = fontColor;
    gTextFontPaper = paperColor;
    gSharedTextFont = ReadStoredLook(windowKey, "", {gRowHeight, gCharWidth, gTextFontName, gTextFontStyle,
                                                     gTextFontSize, gTextFontColor, gTextFontPaper});
    fontColor = gTextFontColor;
    paperColor = gTextFontPaper;
}

void ApplySharedTextFont(tForm& form) {
    if (!gSharedTextFont) return;
    form.Font.Name = gTextFontName;
    form.Font.Size = StrToInt0(gTextFontSize);
    ApplyFontStyleWord(gTextFontStyle, form.Font);
}

void ApplyFontStyleWord(const std::string& word, tFont& font) {
    if (word == "Bold") font.Style = fsBold;
    else if (word == "Italic") font.Style = fsItalic;
    else if (word == "BoldItalic") font.Style = fsBold | fsItalic;
    else if (word == "Normal") font.Style = 0;
}

std::string LookColourText(tColor colour) { return FormatPicD("-@@@@@@@@@@@", static_cast<double>(colour)); }
std::string LookSizeText(int size) { return FormatPicD("@@@@-", static_cast<double>(size)); }
std::string LookCellText(int pixels) { return FormatPicD("###", static_cast<double>(pixels)); }

// Only bold and italic have words; other style bits are dropped. ApplyFontStyleWord accepts all
// four results.
std::string FontStyleWord(unsigned style) {
    bool bold = style & fsBold, italic = style & fsItalic;
    return bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Normal";
}

void LeaveSharedLook() {
    DeleteFiles(kSharedLookFile);
    gSharedTextFont = false;
}
