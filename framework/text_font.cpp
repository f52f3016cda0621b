#include "framework/text_font.h"

#include "platform/ui/form.h"
#include "runtime/file_helpers.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"

#include <functional>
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

// Each reader leaves its global alone when the value is empty.
void ReadFont(const std::function<std::string(const std::string&)>& read) {
    auto number = [&](const char* key, auto& target) {
        std::string value = read(key);
        if (!value.empty()) target = static_cast<std::remove_reference_t<decltype(target)>>(StrToInt0(value));
    };
    auto text = [&](const char* key, std::string& target) {
        std::string value = read(key);
        if (!value.empty()) target = value;
    };
    number("VyskaFontu", gRowHeight);
    number("SirkaFontu", gCharWidth);
    text("FontName", gTextFontName);
    text("FontStyle", gTextFontStyle);
    text("FontSize", gTextFontSize);
    number("FontColor", gTextFontColor);
    number("FontPaper", gTextFontPaper);
}

}  // namespace

void LoadTextFont(const std::string& windowKey, tColor& fontColor, tColor& paperColor) {
    gTextFontColor = fontColor;
    gTextFontPaper = paperColor;
    if (FileLength(kSharedLookFile) > 6) {
        ReadFont([](const std::string& key) { return GetReg(kSharedLookFile, key); });
        gSharedTextFont = true;
    } else {
        ReadFont([&](const std::string& key) {
            std::string value = GetReg(kWindowsFile, key);
            if (value.empty() && !windowKey.empty()) value = GetReg(kWindowsFile, windowKey + " " + key);
            return value;
        });
        gSharedTextFont = false;
    }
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
