/*
 * Keeps the phrase dictionary in a list window and applies it to report lines. TranslateLine works
 * on Pairs, a copy of the records in memory that LoadPairs fills on the first line after
 * PairsStale was set; opening, sorting, adding an entry and changing the language set it. The
 * language digit kept in the job parameter SLOVNIK selects the file. TranslateSection joins the
 * steps: the user checks the dictionary, picks a target file, and the viewer writes the section
 * through TranslateLine.
 */
#include "reports/translation_dictionary.h"

#include "framework/flash_window.h"
#include "framework/help_calls.h"
#include "framework/pick_list.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "reports/report_viewer.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <fcntl.h>

namespace {

// The place in this list, counted from 1, is the digit in the file name, so the order must stay:
// the fourth language opens slov4.dta.
const std::vector<std::string> kLanguages = {"Anglicky", "Německy"_cp, "Francouzsky", "Španělsky"_cp,
                                             "Polsky", "Maďarsky"_cp};

std::string DictionaryFile(const std::string& digit) { return "slov" + digit + ".dta"; }

// The first n characters of the text, filled up with blanks: "ab" with 4 gives "ab" and two
// blanks, and 0 gives an empty string.
std::string First(const std::string& text, int n) {
    std::string padded = text + Spaces(50);
    return padded.substr(0, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(padded.size()))));
}

}  // namespace

TfSlov::TfSlov()
    : TfSoub("fSlov"),
      miSort(PopupMenu1.Add("Setrid1", "Setřiď"_cp)),
      miLanguage(PopupMenu1.Add("Vymena1", "Výměna slovníku"_cp)) {
    miSort.OnClick = [this](tMenuItem&) { SortEntries(); };
    miLanguage.OnClick = [this](tMenuItem&) { ChangeLanguage(); };
}

void TfSlov::OpenDictionary(const std::string& file) {
    std::string digit = GetJobParamIn(DataPath(""), "SLOVNIK").substr(0, 1);
    Language = digit.empty() || digit == " " ? "1" : digit;
    MainBuffer = reinterpret_cast<uint8_t*>(&Entry);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = 4;
    FieldDescriptors.Allocate(4);
    // The four fields follow the layout of tDictionaryEntry, and their blank values of 50, 2, 50
    // and 2 characters match its CStr sizes; both must change together.
    DefineField(FieldDescriptors.Field(1), "Česky   "_cp, 2, 1, "X", Spaces(50), 0, 0, "");
    DefineField(FieldDescriptors.Field(2), "znaků   "_cp, 2, 2, "X", Spaces(2), 0, 0, "");
    DefineField(FieldDescriptors.Field(3), "Překlad "_cp, 2, 3, "X", Spaces(50), 0, 0, "");
    DefineField(FieldDescriptors.Field(4), "znaků   "_cp, 2, 4, "X", Spaces(2), 0, 0, "");
    PresetHeads = true;
    ColumnCount = 1;
    ColumnHeads = {"     česky                            překlad"_cp + Spaces(40)};
    OpenRecordWindow(file, "", " Enter,F1,F4,Mezera ", " Slovník "_cp, " F2=zápis Esc=ven "_cp, 1, 1, 100, 30,
                     clWhite, clBlack, 10, 5, 80, 11, clWhite, clBlack, 1, sizeof(tDictionaryEntry), 4, -1);
    EditMode = true;
    Blank = tDictionaryEntry{};
    PairsStale = true;
}

void TfSlov::OpenCurrentDictionary() {
    std::string digit = GetJobParamIn(DataPath(""), "SLOVNIK").substr(0, 1);
    OpenDictionary(DictionaryFile(digit.empty() || digit == " " ? "1" : digit));
}

std::string TfSlov::RowText(int n) {
    ReadDisplayRecord(n);
    std::string text = FormatPicD("#### ", n) + PadStr(Shown.Czech.Get(), "L", " ", 30) + " : " +
                       Shown.Translation.Get();
    if (ColumnText.empty()) ColumnText.resize(1);
    ColumnText[0] = text;
    return text;
}

void TfSlov::ShowFormHelp(int) { ShowHelpTopic("DZ", "Kurs"); }

void TfSlov::NewRecord(int key) {
    // The blank goes into Entry before the base class takes over, so that a new entry does not
    // begin with the record read last.
    Entry = Blank;
    UnpackRecord();
    TfSoub::NewRecord(key);
    PairsStale = true;
}

void TfSlov::FieldExit(int field, std::string& text) {
    // The base class comes first, as it gets the text by reference and may change it before it is
    // measured.
    TfSoub::FieldExit(field, text);
    // The length belonging to a text is the next field: 2 for the phrase, 4 for the translation.
    // Leaving "faktura" with a blank length enters 7; a length already typed stays.
    std::size_t lengthField = static_cast<std::size_t>(field + 1);
    if ((field != 1 && field != 3) || lengthField >= EditorControls.size()) return;
    tEdit& length = *EditorControls[lengthField].Edit;
    if (RemoveSpaces(length.Text()).empty())
        length.SetText(FormatPicD("##", static_cast<int>(TrimRightBlanks(text).size())));
}

void TfSlov::LoadPairs() {
    Pairs.clear();
    int count = RecordCount;
    for (int i = 1; i <= count; ++i) {
        ReadRecord(i);
        // The length of the Czech phrase cuts both texts, so a longer translation loses its end
        // and a shorter one is filled with blanks that cover the rest of the phrase.
        int n = StrToInt0(Entry.CzechLength.Get());
        Pairs.push_back({First(Entry.Czech.Get(), n), First(Entry.Translation.Get(), n)});
    }
    PairsStale = false;
}

std::string TfSlov::TranslateLine(std::string line) {
    if (PairsStale) LoadPairs();
    if (line.size() < 2) return line;
    // Pairs apply in file order, each to the line the earlier ones left, so a longer phrase has to
    // stand before a shorter one it contains. SortEntries changes this order.
    for (const tPair& pair : Pairs) {
        // A length of 0 gives an empty phrase, which find would report at position 0 of any line.
        if (pair.Phrase.empty()) continue;
        std::size_t previous = std::string::npos;
        // A replacement that holds its own phrase at the same place stops after one round.
        for (std::size_t at = line.find(pair.Phrase); at != std::string::npos && at != previous;
             at = line.find(pair.Phrase)) {
            // As many characters go out as come in. With "ano" replaced by "yes", "ano ano"
            // becomes "yes ano" and, after the next search from the start, "yes yes".
            line.replace(at, pair.Replacement.size(), pair.Replacement);
            previous = at;
        }
    }
    return line;
}

void TfSlov::SortEntries() {
    ShowWaitWindow("Třídím slovnik"_cp);
    std::vector<tDictionaryEntry> entries;
    for (int i = 1; i <= RecordCount; ++i) {
        ReadRecord(i);
        // Entries whose phrase begins with six blanks are left out and so vanish from the file;
        // this is how emptied entries are cleared away.
        if (Entry.Czech.Get().rfind(Spaces(6), 0) != 0) entries.push_back(Entry);
    }
    // Compares plain bytes, not Czech alphabetical order; entries with the same phrase keep their
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const tDictionaryEntry& a, const tDictionaryEntry& b) {
        return a.Czech.Get() < b.Czech.Get();
    });
    std::string bytes(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(tDictionaryEntry));
    int error = WriteFileAtomically(DataFilePath, bytes);
    // Closed before the error is thrown, so that the wait window does not stay on the screen.
    CloseWaitWindow();
    if (error) throw tIoError(error, DataFilePath);
    // The file was replaced as a whole, so the window has to open it anew before it reads records
    // again.
    ReopenDataFile();
    PairsStale = true;
    Redraw();
}

void TfSlov::ChangeLanguage() {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        lines.push_back((Language == std::to_string(i + 1) ? "*" : " ") + kLanguages[i]);
    int choice = PickFromList(20, 8, NoDialogCallback, "Vyber slovnik", lines);
    // Without a choice the parameter and the open dictionary stay as they were.
    if (choice < 1) return;
    Language = std::to_string(choice);
    SetJobParamIn(DataPath(""), "SLOVNIK", Language);
    // The old file is closed before DataFileName changes; choosing 2 then opens slov2.dta.
    CloseDataFile();
    DataFileName = DictionaryFile(Language);
    OpenDataFile();
    PairsStale = true;
    TopOffset = 0;
    Redraw();
}

TfSlov& fSlov() { return TheForm<TfSlov>(); }

void TranslateSection(TfPozri& viewer) {
    TfSlov& dictionary = fSlov();
    dictionary.OpenCurrentDictionary();
    dictionary.ShowModal();
    dictionary.CloseList();
    int from = 0, to = 0;
    viewer.SectionBounds(from, to);
    bool append = false;
    std::string file = viewer.ChooseSectionFile("Urči, kam preložený úsek zapsat (.TXT)"_cp, "aaa", append);
    if (file.empty()) return;
    // The list was closed after the check, so it is opened again; this also marks the pairs stale,
    // and entries edited in the window count in the translation.
    dictionary.OpenCurrentDictionary();
    ShowWaitWindow("Čekejte - překládám "_cp);
    viewer.WriteSection(file, append, from, to, [&](const std::string& line) { return dictionary.TranslateLine(line); });
    CloseWaitWindow();
    dictionary.CloseList();
}
