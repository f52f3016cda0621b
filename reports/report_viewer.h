#pragma once
// TfPozri, the viewer of every report, help text and calculator tape: a record window whose
// records are the lines of one report file, each line width + 2 bytes (the line and its CR LF).
// Lines of a protected installation are stored scrambled; the viewer reads and writes the file
// with the scramble switch cleared and (un)scrambles whole lines itself, so search, display and
// edits see plain text and the file keeps scrambled lines.
//
// Edits that change the number of lines (insert, delete, a block of text) rewrite the report
// through a private work file beside it that then takes its place (reports/report_rewrite.h).
//
// Two instances live for the whole run: fPozri, and fPozri_2 for a report shown while the first
// one is open (the calculator's tape, a stored report opened from the viewer).
#include "framework/record_window.h"
#include "reports/report_printing.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TfPozri : public TfSoub, public tViewedReport {
public:
    explicit TfPozri(std::string name);

    std::string FileName;        // the report shown, as it was opened
    std::string FileBeforeHelp;  // the report shown before the help text; '' when none
    int LineWidth = 0;           // characters of a line without its CR LF

    tMenuItem &miTisk, &miNastaveni, &miParametry, &miPridejText, &miPar91, &miKalkulacka,
        &miRazitko, &miStredniky, &miZasifruj, &miDesifruj, &miDoWin, &miDoDos, &miTavnier, &miFoto,
        &miVyrobPP, &miPoklDoklad, &miRozdel;

    // Loads a report file (a name without "\" lies in the current folder) and sets the window
    // up on line 1; "help.txt" keeps the line remembered for the window.
    void LoadReport(const std::string& file);
    // Another report in the open viewer; a file of 2 bytes or less is ignored (false).
    bool SwitchReport(const std::string& file);
    // Every line rewritten scrambled, or plain; the scramble switch keeps its value.
    void EncryptReport();
    void DecryptReport();
    // The line as the user sees it, and its storage (scrambled when the switch is on).
    std::string ReadLine(int n);
    void WriteLine(int n, const std::string& text);

    // tViewedReport, for the printing.
    int LineCount() const override { return RecordCount; }
    int LineLength() const override { return LineWidth; }
    std::string Line(int n) override { return ReadLine(n); }
    bool IsLineMarked(int n) const override { return IsMarked(n); }
    int MarkedLineCount() const override { return MarkedCount; }
    int CurrentLine() const override { return CurrentRecord; }
    std::string ReportPath() const override { return FileName; }
    tForm& Window() override { return *this; }

    // The list window's operations.
    std::string RowText(int n) override;
    std::string SearchText(int n) override;
    int RunSearch(const std::string& text) override;
    void ReadRecord(int n) override;
    void ReadDisplayRecord(int n) override;
    void WriteRecord(int n) override;
    void EditRecord() override;
    void KeyCtrlSpace() override;
    void KeyAltSpace() override;
    void ShowFormHelp(int) override;
    void KeyF2(int) override;
    void NewRecord(int) override;
    void KeyF5(int) override;
    void KeyF6(int) override;
    void KeyF7(int) override;
    void DeleteRecord(int) override;
    void KeyF9(int) override;
    void PrintList(int) override;
    void KeyF12(int) override;
    void KeyAltF5(int) override;
    void KeyAltF6(int) override;
    void KeyAltF9(int) override;
    void UseNaturalOrder(int) override;
    void ShowStoredReports(int) override;
    void KeyCtrlF5(int) override;
    void KeyCtrlF6(int) override;
    void KeyCtrlF7(int) override;
    void KeyCtrlF9(int) override;
    void KeyShiftF10(int) override;
    void LetterKey(int keyCode) override;
    void CtrlClick() override;
    void OverwriteRecord(int) override;
    void BeforeEditor() override;

    // The section of the block commands: the marked block, else from the current line to the
    // block end or the last line.
    void SectionBounds(int& from, int& to) const;
    // Asks where a section goes (title, default name); '' when the user gave up. append tells
    // whether an existing file is to be extended.
    std::string ChooseSectionFile(const std::string& title, const std::string& defaultName, bool& append);
    // The section's lines, each through transform, padded and cut to 250 columns, scrambled when
    // the switch is on, into the file.
    void WriteSection(const std::string& file, bool append, int from, int to,
                      const std::function<std::string(const std::string&)>& transform);

    // Popup entries.
    void RebuildPaymentOrders();
    void SplitIntoPages();
    void ConvertCodePage(bool toWindows);

private:
    std::vector<uint8_t> RecordBytes, ShownBytes;
    std::string LineText, ShownText;

    // firstLineEnd: the length is taken at the first line end (a report), else where two
    // equal lines show it (another report switched in).
    void SetUpFile(const std::string& file, bool firstLineEnd);
    void ResetMarks();
    std::string RawLine(int n);
    void WriteRawLine(int n, const std::string& bytes);
    // The report rewritten through a work file: the lines inserted (plain) go before line
    // insertAt, and the marked lines are dropped when asked.
    void RewriteReport(int insertAt, const std::vector<std::string>& inserted, bool dropMarked);
    void Reload();
    void InsertLines(const std::vector<std::string>& lines);
    bool FindPage(const std::string& page);
    void EditLine();
    void SaveEditPlace();
    void TransformEveryLine(bool scramble);
};

TfPozri& fPozri();
TfPozri& fPozri_2();

// Lines as the viewer shows them: the printer's controls for wide, condensed and normal print
// as "#", "~" and "^"; a line that begins a page (a form feed first) as a rule of kPageRule
// around its words.
inline constexpr char kPageRule = '\xB7';  // a middle dot in code page 1250
std::string VisibleLine(std::string_view line);

// Makes ShowReport and ShowReportInSecondViewer show reports in the viewers. Called once at
// start.
void InstallReportViewer();
