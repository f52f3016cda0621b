/*
 * Shows a fixed-width report file as a one-column list and lets the user search, edit, split,
 * convert and print it. SetUpFile measures the lines and sizes the buffers, so it has to run
 * before the file is opened. ReadRecord and WriteRecord carry a line between the stored bytes in
 * RecordBytes and the plain text in LineText, following gScrambleOutput, while RawLine and
 * WriteRawLine move the bytes unchanged. Edits of one line are written in place; inserting and
 * deleting go through RewriteReport and then Reload, because line numbers shift. Printing is
 * passed on to ReportPrinting.
 */
#include "reports/report_viewer.h"

#include "framework/common_dialogs.h"

#include "framework/desk_calculator.h"
#include "framework/file_chooser.h"
#include "framework/flash_window.h"
#include "framework/line_editor.h"
#include "framework/list_services.h"
#include "framework/options_list.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/vat_calculator.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/ui/dialogs.h"
#include "reports/report_rewrite.h"
#include "reports/scramble_switch.h"
#include "reports/stored_reports.h"
#include "reports/text_scrambler.h"
#include "reports/translation_dictionary.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_files.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <filesystem>

namespace {

const std::string kNotAllowed = "Dešifrovat smí jen správce omezení"_cp;

constexpr tColor kViewerColour = 240 | (240 << 8) | (240 << 16);
constexpr tColor kHelpColour = 255 | (200 << 8) | (200 << 16);
constexpr tColor kEditorColour = 255 | (255 << 8) | (160 << 16);
constexpr int kSectionWidth = 250;
constexpr int kReadBlock = 1 << 20;
constexpr const char* kRegistryFile = "REGISTRY.DTA";
constexpr const char* kSystemFile = "sys.par";

const std::string kHelpLine =
    " F1-Help F2-Znaky ^F2-Nová_sestava F3-Najdi F4-Najdi_list F10,F9-Tisk MEZERA-Edit "
    "F5-Počet_opakování ~F9-Tisk_z_velkého_archivu ^F5-Nový_list ~F5-Řádek ^F6-Do_souboru "
    "~F6-Překlad F7-Vlož_řádek F8-Zruš_radek ^F7-Vlož_text"_cp;

// Cuts or pads with blanks to exactly width characters; a negative width gives an empty string.
// Lines are stored as fixed records, so text passes through here before it is written.
std::string Fit(const std::string& text, int width) {
    std::string s = text.substr(0, static_cast<std::size_t>(std::max(0, width)));
    s.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
    return s;
}

// The search folds each byte as the list's search does (visible control characters, accents
// dropped, upper case), through one table instead of two text conversions per line.
std::array<char, 256> SearchFolding() {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        std::string folded = UpperCz(StripAccents(VisibleLine(std::string(1, static_cast<char>(c)))));
        // A byte that does not fold to exactly one character stays as it is. The folded block thus
        // keeps its length, and RunSearch can still work out line and column from an offset.
        table[static_cast<std::size_t>(c)] = folded.size() == 1 ? folded[0] : static_cast<char>(c);
    }
    return table;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    std::filesystem::path pa = MapHostPath(a), pb = MapHostPath(b);
    // equivalent sees through links but needs files that exist. For a target not created yet it
    // gives false, and the resolved paths are compared instead.
    if (std::filesystem::equivalent(pa, pb, error)) return true;
    return std::filesystem::weakly_canonical(pa, error) == std::filesystem::weakly_canonical(pb, error);
}

// The second viewer shows a report while the first one is open.
TfPozri& ViewerInstance(int instance) { return instance == 2 || fPozri().Visible ? fPozri_2() : fPozri(); }

class tViewers : public tReportViewer {
public:
    TfRol& ViewerWindow(int instance) override { return ViewerInstance(instance); }
    void LoadReport(int instance, const std::string& fileName) override { ViewerInstance(instance).LoadReport(fileName); }
};

tViewers gViewers;

}  // namespace

// A form feed at a line's start begins a page: the line is drawn as a rule of dots up to its
// words and after them, so a page break reads as one and never as a character of the report.
std::string VisibleLine(std::string_view line) {
    std::string shown(line);
    for (char& c : shown) {
        switch (c) {
        case 12: c = ' '; break;
        case 14: c = '#'; break;
        case 15: c = '~'; break;
        case 18: c = '^'; break;
        default: break;
        }
    }
    // The test looks at line, since the form feed in shown is already a blank by now and counts
    // among the leading ones. "\f  List: 3  " becomes three rule characters, "List: 3" and two
    // more; blanks between words stay, and a page line with no words becomes a full rule.
    if (line.empty() || line[0] != '\f') return shown;
    std::size_t first = shown.find_first_not_of(' '), last = shown.find_last_not_of(' ');
    if (first == std::string::npos) return std::string(shown.size(), kPageRule);
    std::fill(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(first), kPageRule);
    std::fill(shown.begin() + static_cast<std::ptrdiff_t>(last) + 1, shown.end(), kPageRule);
    return shown;
}

TfPozri::TfPozri(std::string name)
    : TfSoub(std::move(name)),
      miTisk(PopupMenu1.Add("Tisk1", "Tisk")),
      miNastaveni(PopupMenu1.Add("Nastaveni1", "Nastavení tiskárny"_cp)),
      miParametry(PopupMenu1.Add("Parametry1", "Parametry systému"_cp)),
      miPridejText(PopupMenu1.Add("PridejText1", "Přidej text"_cp)),
      miPar91(PopupMenu1.Add("Par911", "§91 - zvláštní způsob výpočtu DPH"_cp)),
      miKalkulacka(PopupMenu1.Add("Kalkulacka1", "Kalkulačka"_cp)),
      miRazitko(PopupMenu1.Add("Razitko1", "Tisk s razítkem ['F10]"_cp)),
      miStredniky(PopupMenu1.Add("Stredniky1", "Viditelnost středníků v tisku"_cp)),
      miZasifruj(PopupMenu1.Add("Zasifruj1", "Zasifruj")),
      miDesifruj(PopupMenu1.Add("Desifruj1", "Dešifruj"_cp)),
      miDoWin(PopupMenu1.Add("DoWin1", "Překóduj do Win"_cp)),
      miDoDos(PopupMenu1.Add("DoDos1", "Překóduj do Dos"_cp)),
      miTavnier(PopupMenu1.Add("Tavnier1", "Tavnier-Mendrak")),
      miFoto(PopupMenu1.Add("Foto1", "Foto")),
      miVyrobPP(PopupMenu1.Add("VyrobPP1", "Vyrob znova PP")),
      miPoklDoklad(PopupMenu1.Add("PoklDoklad1", "Grafický pokl. doklad"_cp)),
      miRozdel(PopupMenu1.Add("Rozdel1", "RozdelUpom")) {
    // Both entries stay grey until CtrlClick enables them, and LoadReport greys them again for the
    // next report.
    miZasifruj.Enabled = miDesifruj.Enabled = false;
    miFoto.Visible = false;
    miTisk.OnClick = [this](tMenuItem&) { ReportPrinting().PrintOnPrinter(*this); };
    miNastaveni.OnClick = [](tMenuItem&) { ChoosePrinter(); };
    miParametry.OnClick = [](tMenuItem&) { RunSystemParameters(); };
    miPridejText.OnClick = [this](tMenuItem&) { KeyCtrlF7(0); };
    miPar91.OnClick = [](tMenuItem&) { fCalc().ShowModal(); };
    miRazitko.OnClick = [this](tMenuItem&) { ReportPrinting().PrintGraphicPages(*this); };
    miStredniky.OnClick = [](tMenuItem&) {
        gCsvSemicolons = !gCsvSemicolons;
        SetReg(kSystemFile, "stredniky", gCsvSemicolons ? "Ano" : "");
    };
    miZasifruj.OnClick = [this](tMenuItem&) { EncryptReport(); Redraw(); };
    miDesifruj.OnClick = [this](tMenuItem&) {
        // Writes protected data in the clear: only for those who may lift restrictions.
        if (!MayEditRestrictions()) {
            Messages().ShowMessage(kNotAllowed);
            return;
        }
        DecryptReport();
        Redraw();
    };
    miDoWin.OnClick = [this](tMenuItem&) { ConvertCodePage(true); };
    miDoDos.OnClick = [this](tMenuItem&) { ConvertCodePage(false); };
    miTavnier.OnClick = [this](tMenuItem&) { ReportPrinting().PrintGraphicPages(*this); };
    miFoto.OnClick = [this](tMenuItem&) { ReportPrinting().SaveWindowPicture(*this); };
    miVyrobPP.OnClick = [this](tMenuItem&) { RebuildPaymentOrders(); };
    miRozdel.OnClick = [this](tMenuItem&) { SplitIntoPages(); };

    // Esc while the help text is shown goes back to the report it was opened from.
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) {
        if (key != vkEscape || shift != 0 || FileBeforeHelp.empty() ) return;
        // The name is copied because FileBeforeHelp is emptied first; an empty FileBeforeHelp is
        // what marks that no help is shown, so a second Esc passes through here with its key
        // untouched.
        std::string previous = FileBeforeHelp;
        FileBeforeHelp.clear();
        SwitchReport(previous);
        ListColour = kViewerColour;
        Redraw();
        key = 0;
    };
}

// ---- Opening ----

void TfPozri::SetUpFile(const std::string& file, bool firstLineEnd) {
    // Sets everything that depends on the file's line width: the two record buffers, the pointers
    // the list reads through, and the single field. LoadReport and SwitchReport ask for different
    // rules of finding the width through firstLineEnd. The 2 added to LineWidth is room for CR LF.
    FileName = file;
    int lines = 0;
    LineWidth = firstLineEnd ? LineFileLengthFirst(file, lines) : LineFileLength(file, lines);
    RecordBytes.assign(static_cast<std::size_t>(LineWidth) + 2, ' ');
    ShownBytes.assign(static_cast<std::size_t>(LineWidth) + 2, ' ');
    // The pointers are taken after both assigns, because assign may move the storage. Anything
    // that resizes these vectors later must set the pointers again.
    MainBuffer = RecordBytes.data();
    DisplayBuffer = ShownBytes.data();
    FieldCount = 1;
    FieldDescriptors.Allocate(1);
    // The field only names the column: rows are drawn by RowText from the line itself.
    DefineField(FieldDescriptors.Field(1), " Soubor: " + file, 1, 1, "m",
                Spaces(std::min(255, LineWidth + 1)), 0, 0, "");
}

void TfPozri::LoadReport(const std::string& file) {
    // Comes first because OpenRecordWindow below is given the record length, LineWidth + 2, and
    // the caption uses the same file name.
    SetUpFile(file, true);
    Caption = " Soubor: " + file;
    sgRol.Font.Name = "Fixedsys";
    OpenRecordWindow("=" + file, "", kHelpLine, "", "", 1, 1, 120, 34, kViewerColour, clBlack, 60, 1, 110,
                     8, clWhite, clBlack, 1, LineWidth + 2, 1, -1);
    // The field width is one byte, hence the cap: a line of 132 gives 142, a line of 300 gives 255
    // instead of wrapping round to a small number.
    FieldDescriptors.Field(1).Width = static_cast<uint8_t>(std::min(255, LineWidth + 10));
    LayoutList();
    CharScroll = true;
    FileBeforeHelp.clear();
    miZasifruj.Enabled = miDesifruj.Enabled = false;
    std::string bare = file.substr(file.find_last_of('\\') + 1);
    if (UpperCz(bare) != "HELP.TXT") GoToRecord(1, 1);
}

// Puts another file into the window that is already open. A file of two bytes or less, at most a
// bare line end, is refused before anything is touched, so on false the present report stays as it
// was. After that the order matters: the old file is closed before its buffers and width are
// replaced, and RecordLength is set before the new file is opened.
bool TfPozri::SwitchReport(const std::string& file) {
    if (FileLength(file) <= 2) return false;
    CloseDataFile();
    SetUpFile(file, false);
    DataFileName = "=" + file;
    RecordLength = LineWidth + 2;
    OpenDataFile();
    // Marks go by line number, so those of the old report would fall on unrelated lines of the new
    // one.
    ResetMarks();
    eHled.SetText("");
    FieldDescriptors.Field(1).Width = static_cast<uint8_t>(std::min(255, LineWidth + 10));
    LayoutList();
    CharScroll = true;
    TopOffset = 0;
    RowsShown = std::min(RowsFit, RecordCount);
    ResizeGrid();
    GoToRecord(1, 1);
    return true;
}

// Clears the mark bits, their count and the block limits together. A block limit left behind would
// still steer SectionBounds; the bit array may not be allocated, hence the test.
void TfPozri::ResetMarks() {
    if (MarkBits) std::fill_n(MarkBits.get(), 50'001, uint8_t{0});
    MarkedCount = 0;
    RangeStart = RangeEnd = 0;
}

// ---- Lines ----

void TfPozri::ReadRecord(int n) {
    // The switch is noted before the inner scope turns it off for LoadRecord, so RecordBytes
    // receives the line as stored and the unscrambling happens once, here. Just LineWidth bytes
    // are taken: the CR LF is stored plain and must not go through UnscrambleText.
    bool scrambled = gScrambleOutput;
    {
        tScrambleSwitch off(false);
        LoadRecord(n);
    }
    LineText.assign(reinterpret_cast<const char*>(RecordBytes.data()), static_cast<std::size_t>(LineWidth));
    if (scrambled) LineText = UnscrambleText(LineText, gScrambleKey);
}

// Works like ReadRecord but with ShownBytes and ShownText, so that drawing rows leaves the line
// held in LineText and RecordBytes alone.
void TfPozri::ReadDisplayRecord(int n) {
    bool scrambled = gScrambleOutput;
    {
        tScrambleSwitch off(false);
        TfSoub::ReadDisplayRecord(n);
    }
    ShownText.assign(reinterpret_cast<const char*>(ShownBytes.data()), static_cast<std::size_t>(LineWidth));
    if (scrambled) ShownText = UnscrambleText(ShownText, gScrambleKey);
}

void TfPozri::WriteRecord(int n) {
    // Fitted before scrambling, so the padding blanks are scrambled too and reading the whole
    // width back gives the plain line.
    std::string stored = Fit(LineText, LineWidth);
    if (gScrambleOutput) stored = ScrambleText(stored, gScrambleKey);
    WriteRawLine(n, stored);
}

std::string TfPozri::RawLine(int n) {
    tScrambleSwitch off(false);
    LoadRecord(n);
    return std::string(reinterpret_cast<const char*>(RecordBytes.data()), static_cast<std::size_t>(LineWidth));
}

// bytes must be exactly LineWidth long. The copy does not check: a shorter string would leave the
// end of the record last loaded, and a longer one would run past the text into the line end. The
// CR LF is set anew, and the scramble switch is off because the bytes already have their stored
// form.
void TfPozri::WriteRawLine(int n, const std::string& bytes) {
    std::copy(bytes.begin(), bytes.end(), RecordBytes.begin());
    RecordBytes[static_cast<std::size_t>(LineWidth)] = 13;
    RecordBytes[static_cast<std::size_t>(LineWidth) + 1] = 10;
    tScrambleSwitch off(false);
    StoreRecord(n);
}

// Also leaves line n in LineText and RecordBytes, so a value still needed from an earlier line
// must be copied out first.
std::string TfPozri::ReadLine(int n) {
    ReadRecord(n);
    return LineText;
}

void TfPozri::WriteLine(int n, const std::string& text) {
    LineText = Fit(text, LineWidth);
    WriteRecord(n);
}

std::string TfPozri::RowText(int n) {
    ReadDisplayRecord(n);
    std::string shown = VisibleLine(ShownText);
    if (ColumnText.empty()) ColumnText.resize(1);
    ColumnText[0] = shown;
    return shown;
}

std::string TfPozri::SearchText(int n) { return UpperCz(StripAccents(RowText(n))); }

// The list's search, reading the report in large blocks: the same order, wrap rule and
// results, fast enough for reports of a million lines. Each block is unscrambled and folded
// where it lies (the line ends stay CR LF); a find that runs into a line end is no match.
int TfPozri::RunSearch(const std::string& text) {
    // text is compared as given with folded lines, so it must come in already folded. The result
    // is a line number, or -1 for an empty report, an empty text or a full round without a find.
    // With NoSearchWrap a failed search gives 0 instead.
    if (RecordCount == 0 || text.empty()) return -1;
    static const std::array<char, 256> fold = SearchFolding();
    std::string savedHelp = lHelp.Text();
    lHelp.SetText("Hledám: "_cp + text);
    bool scrambled = gScrambleOutput;
    const std::size_t width = static_cast<std::size_t>(LineWidth), record = width + 2;
    // Whole lines per block, so no line is split between two reads: a width of 132 makes records
    // of 134 bytes and 1048576 / 134 = 7825 lines. A record longer than the block still gets one
    // line.
    const int perBlock = std::max(1, kReadBlock / static_cast<int>(record));
    std::vector<char> block(static_cast<std::size_t>(perBlock) * record);
    // Scrambled lines are unscrambled and folded in one lookup per byte.
    std::vector<std::array<uint8_t, 256>> plainFold;
    if (scrambled) {
        // One table for each position of the key. Folding the table entries in advance turns a
        // scrambled byte directly into its folded plain character.
        plainFold = UnscrambleTables(gScrambleKey);
        for (auto& table : plainFold)
            for (uint8_t& b : table) b = static_cast<uint8_t>(fold[b]);
    }
    auto matchIn = [&](std::string_view lines, std::size_t count) -> int {
        // CompactText may move characters, so offsets in the block would no longer tell the
        // column. Here the lines are compacted and searched one by one, without their line ends.
        if (CompactSearch) {
            std::string line;
            for (std::size_t i = 0; i < count; ++i) {
                line = CompactText(std::string(lines.substr(i * record, width)));
                if (line.find(text) != std::string::npos) return static_cast<int>(i);
            }
            return -1;
        }
        // The remainder is the column and the quotient the line within the block. With width 80,
        // records of 82 and a text of 5, a find at 156 is column 74 of the second line and fits;
        // one at 160 is column 78, would reach 83, and the search goes on one byte later.
        for (std::size_t at = lines.find(text); at != std::string_view::npos; at = lines.find(text, at + 1))
            if (at % record + text.size() <= width) return static_cast<int>(at / record);
        return -1;
    };
    auto scan = [&](int from, int to) {
        for (int first = from; first <= to; first += perBlock) {
            std::size_t count = static_cast<std::size_t>(std::min(perBlock, to - first + 1));
            std::size_t got = 0;
            if (int error = DataFile.ReadAt(block.data(), count * record, (first - 1) * static_cast<int64_t>(record), got))
                throw tIoError(error, "read " + DataFilePath);
            // Counts the whole lines really read, so a short read does not search bytes left from
            // the previous block.
            count = got / record;
            if (scrambled) {
                for (std::size_t i = 0; i < count; ++i) {
                    char* line = block.data() + i * record;
                    // p restarts at 0 with each line, because lines are scrambled separately, and
                    // goes back to 0 after the last table.
                    for (std::size_t c = 0, p = 0; c < width; ++c, p = p + 1 == plainFold.size() ? 0 : p + 1)
                        line[c] = static_cast<char>(plainFold[p][static_cast<uint8_t>(line[c])]);
                }
            } else {
                for (std::size_t i = 0; i < count * record; ++i) block[i] = fold[static_cast<unsigned char>(block[i])];
            }
            if (int hit = matchIn(std::string_view(block.data(), count * record), count); hit >= 0) return first + hit;
            if (first / 1000 != (first + static_cast<int>(count)) / 1000) {
                ShowCounter(first + static_cast<int>(count) - 1);
                Repaint();
            }
        }
        return 0;
    };
    int result = 0;
    if (CurrentRecord + 1 <= RecordCount) result = scan(CurrentRecord + 1, RecordCount);
    if (result == 0 && !NoSearchWrap) result = scan(1, std::max(0, CurrentRecord - 1));
    if (result == 0 && !NoSearchWrap) result = -1;
    lHelp.SetText(savedHelp);
    return result;
}

// ---- Editing one line ----

void TfPozri::SaveEditPlace() {
    int row = GridRow();
    SetReg(kWindowFile, Caption + " AktTop", FormatPicD("@@@@@", Top + (row + 1) * RowHeight + 5));
    SetReg(kWindowFile, Caption + " AktLeft", FormatPicD("@@@@@", Left + 2 * CharWidth + 1));
    SetReg(kWindowFile, Caption + " AktHeight", FormatPicD("@@@@@", RowHeight + 5));
}

void TfPozri::EditLine() {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    SaveEditPlace();
    TfEdituj& editor = fEdituj();
    editor.init(Left + 17, (GridRow() + 3) * RowHeight + Top - 6, ReadLine(CurrentRecord), CharOffset,
                std::max(1, Width / 8 - 3), 1);
    editor.ShowModal();
    // Enter and the up and down arrows store the text; leaving the editor by another key drops it.
    // The text is cut or padded to the line width, because the record cannot grow.
    if (editor.ExitKey == vkEnter || editor.ExitKey == vkUp || editor.ExitKey == vkDown) {
        LineText = Fit(editor.EditText, LineWidth);
        WriteRecord(CurrentRecord);
    }
    Redraw();
}

// Shift+F4 writes over the line through the record editor. Its one field holds the plain line,
// not the stored bytes, so the line is unscrambled into it and stored as every edit is.
void TfPozri::OverwriteRecord(int) {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    ReadRecord(CurrentRecord);
    // The field is loaded by hand with the plain line, and after the editor it is the field, not
    // RecordBytes, that holds the user's text.
    FieldDescriptors.Field(1).Value = LineText;
    ShowRecordEditor();
    if (!EditorCancelledFlag) {
        LineText = Fit(FieldDescriptors.Field(1).Value, LineWidth);
        WriteRecord(CurrentRecord);
    }
    Redraw();
}

// The record editor drawn as one bare line of text.
void TfPozri::BeforeEditor() {
    EditorForm->BorderStyle = tBorderStyle::None;
    if (EditorControls.size() > 1) {
        tEdit& line = *EditorControls[1].Edit;
        line.Font.Name = "Fixedsys";
        line.SetBounds(line.Left, 1, Width - 40, 18);
    }
    ListColour = kEditorColour;
}

void TfPozri::EditRecord() { EditLine(); }
void TfPozri::KeyF6(int) { EditLine(); }

void TfPozri::KeyCtrlSpace() {
    if (CurrentRecord < 1) return;
    // Works on the stored bytes whatever gScrambleOutput says, so a single line can be scrambled
    // or, with KeyAltSpace, unscrambled apart from the rest. A further press applies ScrambleText
    // to the result again.
    WriteRawLine(CurrentRecord, ScrambleText(RawLine(CurrentRecord), gScrambleKey));
    Redraw();
}

void TfPozri::KeyAltSpace() {
    if (CurrentRecord < 1) return;
    WriteRawLine(CurrentRecord, UnscrambleText(RawLine(CurrentRecord), gScrambleKey));
    Redraw();
}

void TfPozri::LetterKey(int keyCode) {
    if (keyCode != 'P' || CurrentRecord < 1) return;
    ReadRecord(CurrentRecord);
    if (LineText.empty()) return;
    // The form feed replaces the first character instead of being inserted, so the line keeps its
    // width and now begins a page for VisibleLine, FindPage and SplitIntoPages.
    LineText[0] = '\f';
    WriteRecord(CurrentRecord);
}

// ---- Help text ----

void TfPozri::ShowFormHelp(int) {
    // Copied before SwitchReport changes FileName, and put into FileBeforeHelp only once the help
    // text is open. If the help file cannot be shown, Esc keeps its usual meaning.
    std::string current = FileName;
    if (!SwitchReport(ProgPath("2\\spool.hhh"))) return;
    FileBeforeHelp = current;
    ListColour = kHelpColour;
    Redraw();
}

// ---- Finding a page ----

void TfPozri::NewRecord(int) {
    std::string page = "    ";
    if (!PromptText(10, 10, "List", page)) return;
    FindPage(page);
}

bool TfPozri::FindPage(const std::string& page) {
    std::string wanted = TrimLeftBlanks(TrimRightBlanks(page));
    if (wanted.empty() || RecordCount < 1) return false;
    std::string savedHelp = lHelp.Text();
    lHelp.SetText("Hledám list č. "_cp + wanted);
    static const std::array<std::string, 4> labels = {"L:", "L :", "List:", "List :"};
    int start = std::clamp(CurrentRecord, 1, RecordCount);
    int line = start;
    bool found = false;
    for (int walked = 0; walked < RecordCount && !found; ++walked) {
        if (walked > 0 && walked % 1000 == 0) {
            lHelp.Enabled = !lHelp.Enabled;
            lKolik.Caption = FormatPicD("######", RecordCount) + "/" + FormatPicD("######", line);
            Repaint();
        }
        std::string first = ReadLine(line);
        if (!first.empty() && first[0] == '\f') {
            // The page number may stand on the form feed line or on one of the three after it;
            // they are joined without line ends. Of "List:  12 " the four characters after the
            // label are "  12", trimmed to "12". The first label present decides, even if its
            // number is a different one.
            std::string window = first;
            for (int k = 1; k <= 3 && line + k <= RecordCount; ++k) window += ReadLine(line + k);
            for (const std::string& label : labels) {
                std::size_t at = window.find(label);
                if (at == std::string::npos) continue;
                std::string number = TrimLeftBlanks(TrimRightBlanks(window.substr(at + label.size(), 4)));
                found = number == wanted;
                break;
            }
        }
        if (!found && ++line > RecordCount) line = 1;
    }
    lHelp.Enabled = true;
    lHelp.SetText(savedHelp);
    GoToRecord(found ? line : start, 0);
    return found;
}

// ---- Inserting and deleting lines ----

void TfPozri::RewriteReport(int insertAt, const std::vector<std::string>& inserted, bool dropMarked) {
    // 64 bits, so that the byte offsets below do not overflow in reports over 2 GB.
    const int64_t record = LineWidth + 2;
    {
        tReportRewrite work(FileName);
        auto insertHere = [&] {
            for (const std::string& line : inserted) {
                std::string stored = Fit(line, LineWidth);
                if (gScrambleOutput) stored = ScrambleText(stored, gScrambleKey);
                work.Write(stored + "\r\n");
            }
        };
        // Kept lines go over as stored, in runs: scrambled lines stay exactly as they were.
        int runStart = 1;
        auto copyRun = [&](int end) {
            if (end > runStart) work.CopyFrom(DataFile, (runStart - 1) * record, (end - runStart) * record);
        };
        for (int n = 1; n <= RecordCount; ++n) {
            bool drop = dropMarked && IsMarked(n);
            if (n != insertAt && !drop) continue;
            copyRun(n);
            runStart = drop ? n + 1 : n;
            if (n == insertAt) insertHere();
        }
        copyRun(RecordCount + 1);
        if (insertAt > RecordCount) insertHere();
        work.Commit();
    }
    // Called after the block, when the work object is gone. DataFile was opened on the old
    // content, so it has to be reopened before any line is read by its new number.
    Reload();
}

void TfPozri::Reload() {
    ReopenDataFile();
    RowsShown = std::min(RowsFit, RecordCount);
    // Keeps the window full when the report has become shorter: with 30 rows shown and 95 lines
    // left, an offset of 70 goes back to 65.
    TopOffset = std::max(0, std::min(TopOffset, RecordCount - RowsShown));
    ResizeGrid();
    Redraw();
}

void TfPozri::InsertLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // In an empty report this gives 1, which is beyond RecordCount, so RewriteReport takes its
    // appending path.
    int at = std::clamp(CurrentRecord, 1, RecordCount + 1);
    RewriteReport(at, lines, false);
}

void TfPozri::KeyF7(int) { InsertLines({std::string()}); }

// Deletes all marked lines and the current one with them; it is marked first because RewriteReport
// chooses by marks. A report of a single line is left alone.
void TfPozri::DeleteRecord(int) {
    if (RecordCount <= 1 || CurrentRecord < 1) return;
    if (!IsMarked(CurrentRecord)) MarkRecord(CurrentRecord);
    RewriteReport(0, {}, true);
    // Every marked line went, and the block with them.
    ResetMarks();
}

void TfPozri::KeyCtrlF7(int) {
    tForm block("fPozriText");
    block.Caption = " Esc - konec ";
    block.SetBounds(Left + 8, Top + (GridRow() + 1) * RowHeight, std::max(200, Width - 40), 10 * RowHeight);
    tMemo memo(&block, "MemoPozri");
    memo.SetBounds(0, 0, block.Width - 8, block.Height - 24);
    // The stamp is ordinary text of the memo and goes into the report with the rest unless the
    // user removes it. The lines are inserted however the window is closed.
    memo.Lines = {WorkDate() + " " + TimeOfDay() + " **********************"};
    block.KeyPreview = true;
    block.OnKeyDown = KeyAction(vkEscape, [&] { block.Close(); });
    block.ShowModal();
    std::vector<std::string> lines;
    for (const std::string& line : memo.Lines) lines.push_back(PadStr(line, "L", " ", LineWidth));
    InsertLines(lines);
}

// ---- Sections to files ----

void TfPozri::SectionBounds(int& from, int& to) const {
    from = RangeStart > 0 ? RangeStart : CurrentRecord;
    to = RangeEnd > 0 ? RangeEnd : RecordCount;
    from = std::max(from, 1);
    to = std::min(to, RecordCount);
}

// Asks until it has a usable name and returns it in upper case with .TXT, or an empty string when
// the user gives up. append tells the caller whether to add to the file or replace it.
std::string TfPozri::ChooseSectionFile(const std::string& title, const std::string& defaultName, bool& append) {
    std::string name = defaultName;
    for (;;) {
        TfInOut& chooser = fInOut();
        chooser.ChooseFile(title, name);
        // The name is what the user mostly types or confirms.
        chooser.FocusControl(&chooser.eSoub);
        chooser.ShowModal();
        if (!chooser.FileAccepted) return {};
        name = chooser.ChosenPath;
        name = UpperCz(name);
        std::size_t dot = name.find_last_of('.');
        std::size_t slash = name.find_last_of('\\');
        // A dot before the last backslash belongs to a folder and is kept: OUT.1\LIST becomes
        // OUT.1\LIST.TXT, while LIST.PRN becomes LIST.TXT.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
        name += ".TXT";
        // One file may go under two names (case, links, "." parts): compare the files.
        if (SameFile(name, FileName)) {
            ShowWarning("Určete jiný soubor, nemůžu přepsat sám sebe"_cp);
            continue;
        }
        append = false;
        // A file under three bytes holds no more than a line end, so it is replaced without
        // asking.
        if (FileLength(name) < 3) return name;
        int choice = PickFromList(20, 10, NoDialogCallback, "Soubor "_cp + name + " již existuje"_cp,
                                  {" Přepsat"_cp, " Připojit"_cp, " Nová volba"_cp});
        if (choice == 1) return name;
        if (choice == 2) {
            append = true;
            return name;
        }
        if (choice != 3) return {};
    }
}

// Writes lines of kSectionWidth characters whatever the report's width, 252 bytes each with CR LF;
// longer text is cut. transform gets the plain line. An empty section still creates the file, or
// empties it when not appending.
void TfPozri::WriteSection(const std::string& file, bool append, int from, int to,
                           const std::function<std::string(const std::string&)>& transform) {
    tHostFile out;
    int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    if (int error = out.Open(file, flags)) throw tIoError(error, file);
    std::string buffer;
    BarSrt.Max = std::max(1, to - from + 1);
    Panel1.Visible = true;
    for (int n = from; n <= to; ++n) {
        // Padded before it is scrambled, so a reader unscrambles the whole line to plain text.
        std::string line = Fit(transform(ReadLine(n)), kSectionWidth);
        if (gScrambleOutput) line = ScrambleText(line, gScrambleKey);
        buffer += line + "\r\n";
        if (buffer.size() >= static_cast<std::size_t>(kReadBlock) || n == to) {
            // Writing at the current size puts each buffer after the last one, and after the old
            // content when appending.
            if (int error = out.WriteAt(buffer.data(), buffer.size(), out.Size())) throw tIoError(error, file);
            buffer.clear();
        }
        BarSrt.Position = n - from + 1;
    }
    Panel1.Visible = false;
    if (int error = out.Close()) throw tIoError(error, file);
}

void TfPozri::KeyCtrlF6(int) {
    int from = 0, to = 0;
    SectionBounds(from, to);
    std::string remembered = GetReg(kRegistryFile, "Vstupni soubor");
    if (remembered.empty()) remembered = DataPath("aaa");
    bool append = false;
    std::string file = ChooseSectionFile("Urči, kam úsek zapsat (.TXT)"_cp, remembered, append);
    if (file.empty()) return;
    SetReg(kRegistryFile, "Vstupni soubor", file);
    ShowWaitWindow("Čekejte - pracuji "_cp);
    WriteSection(file, append, from, to, [](const std::string& line) { return line; });
    CloseWaitWindow();
}

void TfPozri::KeyAltF6(int) { TranslateSection(*this); }

// ---- Other outputs ----

void TfPozri::KeyAltF9(int) {
    std::string answer = "    1";
    if (!PromptText(10, 10, "Kolik řádků vytisknout"_cp, answer)) return;
    int count = StrToInt0(TrimLeftBlanks(answer));
    if (CurrentRecord < 1 || count < 1 || count > CurrentRecord + 180) return;
    count = std::min(count, RecordCount - CurrentRecord + 1);
    tTxt document;
    OpenLineFile(document, "doklad.txt");
    for (int k = 0; k < count; ++k) WriteLineAt(document, k + 1, ReadLine(CurrentRecord + k));
    CloseLineFile(document);
    Messages().ShowMessage("Doklad je vytvořen v tiscích"_cp);
}

void TfPozri::RebuildPaymentOrders() {
    tHostFile out;
    std::string path = DataPath("KB00.wrk");
    if (int error = out.Open(path, O_WRONLY | O_CREAT | O_TRUNC)) throw tIoError(error, path);
    std::string text;
    for (int n = 1; n <= RecordCount; ++n) {
        if (!IsMarked(n)) continue;
        // Padded to at least 112 because chars cuts up to column 112. chars counts columns from 1
        // with both ends included, while line[1] and line[41] below count from 0, so they are
        // columns 2 and 42. Marked lines that fit neither form are passed over.
        std::string line = Fit(ReadLine(n), std::max(LineWidth, 112));
        auto chars = [&](int a, int b) { return line.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1)); };
        // Multiplied by 100 to drop the decimal point: 1234.50 goes out as 123450.
        std::string amount = FormatPicD("############", StrToReal(TrimLeftBlanks(chars(30, 44))) * 100);
        if (line[1] == '2')
            text += "1|" + chars(4, 22) + "|" + amount + "|" + Spaces(15) + "|" + chars(24, 27) + "|\r\n";
        else if (line[41] == '.')
            text += "2|" + chars(4, 22) + "|" + amount + "|" + chars(49, 58) + "|" + chars(24, 27) + chars(66, 69) +
                    "|" + Spaces(10) + "|" + chars(83, 112) + "\r\n";
    }
    if (int error = out.WriteAt(text.data(), text.size(), 0)) throw tIoError(error, path);
    out.Close();
    Messages().ShowMessage("OK");
}

void TfPozri::SplitIntoPages() {
    int counter = 0;
    std::string page;
    auto flush = [&] {
        if (page.empty()) return;
        std::string name = "XXX" + FormatPicD("@@@", counter) + ".txt";
        if (int error = WriteFileAtomically(name, page)) throw tIoError(error, name);
        page.clear();
    };
    for (int n = 1; n <= RecordCount; ++n) {
        std::string line = ReadLine(n);
        if (!line.empty() && line[0] == '\f') {
            // The finished page is written before the counter moves on. Lines ahead of the first
            // form feed get number 0; when the first line has one, page is still empty, nothing is
            // written, and numbering starts at 1.
            flush();
            ++counter;
        }
        // Pages are stored as the report was: scrambled when the switch is on.
        if (gScrambleOutput) line = ScrambleText(line, gScrambleKey);
        page += line + "\r\n";
    }
    flush();
    Messages().ShowMessage("Hotovo");
}

// Converts the stored lines in place, one after another. Nothing records which code page a report
// is in, so choosing the same entry again converts the converted text once more.
void TfPozri::ConvertCodePage(bool toWindows) {
    for (int n = 1; n <= RecordCount; ++n) {
        std::string line = ReadLine(n);
        WriteLine(n, toWindows ? KamenickyToWin(line) : WinToKamenicky(line));
    }
    Redraw();
}

void TfPozri::TransformEveryLine(bool scramble) {
    {
        tReportRewrite work(FileName);
        for (int n = 1; n <= RecordCount; ++n) {
            // Takes the stored bytes, so the result does not depend on gScrambleOutput. Line count
            // and order stay the same, which keeps the marks valid after Reload.
            std::string raw = RawLine(n);
            work.Write((scramble ? ScrambleText(raw, gScrambleKey) : UnscrambleText(raw, gScrambleKey)) + "\r\n");
        }
        work.Commit();
    }
    Reload();
}

void TfPozri::EncryptReport() { TransformEveryLine(true); }
void TfPozri::DecryptReport() { TransformEveryLine(false); }

void TfPozri::CtrlClick() { miZasifruj.Enabled = miDesifruj.Enabled = true; }

// ---- Printing and the rest ----

void TfPozri::KeyF2(int) { ReportPrinting().ChooseDensity(*this); }
void TfPozri::KeyF5(int) { ReportPrinting().SetRepeatCount(*this); }
void TfPozri::KeyF9(int) { ReportPrinting().PrintRaw(*this); }
void TfPozri::PrintList(int) {
    LastKey = 0;
    ReportPrinting().PrintOnPrinter(*this);
}
void TfPozri::KeyF12(int) { ReportPrinting().SendPrinterInit(*this); }
void TfPozri::KeyAltF5(int) { ReportPrinting().SendLineFeed(*this); }
void TfPozri::KeyCtrlF5(int) { ReportPrinting().SendFormFeed(*this); }
// The list's key for natural order has no use in a report, so here it prints to the folder.
void TfPozri::UseNaturalOrder(int) { ReportPrinting().PrintToFolder(*this); }
void TfPozri::KeyShiftF10(int) { ReportPrinting().PrintGraphicPages(*this); }
void TfPozri::KeyCtrlF9(int) { RunCalculator(0); }

void TfPozri::ShowStoredReports(int) {
    std::string chosen = ChooseStoredReport();
    // A file that SwitchReport refuses leaves the present report on show.
    if (!chosen.empty()) SwitchReport(chosen);
}

// ---- The two viewers ----

TfPozri& fPozri() {
    // Built at the first call and kept until the program ends, so references to the window stay
    // valid.
    static TfPozri form("fPozri");
    return form;
}

TfPozri& fPozri_2() {
    static TfPozri form("fPozri_2");
    return form;
}

void InstallReportViewer() { SetReportViewer(&gViewers); }
