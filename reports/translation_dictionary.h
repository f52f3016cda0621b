#pragma once
// TfSlov, the translation dictionary: Czech phrases and their replacements, one file
// slov<language digit>.dta per language in the data folder, applied phrase by phrase to the
// lines of a report section (viewer Alt+F6). A replacement overwrites its phrase in place, cut
// to the phrase's length, so every line keeps its length and its columns.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <string>
#include <vector>

#pragma pack(push, 1)
struct tDictionaryEntry {       // one entry of slov?.dta, 108 bytes
    CStr<50> Czech;             // the phrase to find
    CStr<2> CzechLength;        // characters of the phrase matched and replaced
    CStr<50> Translation;       // the replacement
    CStr<2> TranslationLength;  // shown and edited only
};
#pragma pack(pop)
static_assert(sizeof(tDictionaryEntry) == 108);

class TfPozri;

class TfSlov : public TfSoub {
public:
    TfSlov();

    tDictionaryEntry Entry, Shown, Blank;
    std::string Language = "1";  // the digit of the dictionary open
    tMenuItem &miSort, &miLanguage;

    // Sets the window up over the dictionary file (a path in the data folder).
    void OpenDictionary(const std::string& file);
    // The dictionary of the language in the data folder's master.job (SLOVNIK, "1" when empty).
    void OpenCurrentDictionary();
    std::string TranslateLine(std::string line);
    void SortEntries();
    void ChangeLanguage();

    std::string RowText(int n) override;
    void ShowFormHelp(int) override;
    void NewRecord(int key) override;
    // Leaving a text with its length blank fills the length from the text.
    void FieldExit(int field, std::string& text) override;

private:
    struct tPair {
        std::string Phrase, Replacement;
    };
    // Every entry in file order: beyond a thousand entries all of them still apply.
    std::vector<tPair> Pairs;
    bool PairsStale = true;
    void LoadPairs();
};

TfSlov& fSlov();

// Alt+F6 of the viewer: the dictionary is shown for checking, then the viewer's section is
// translated into a file the user chooses.
void TranslateSection(TfPozri& viewer);
