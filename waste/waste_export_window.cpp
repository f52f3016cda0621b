/*
 * Runs the two exports behind the form's buttons. Export takes the folder from lKam, asks for the
 * year where needed and for the operation, reads the input lines and writes one output record per
 * line, with a listing beside it. The output is built in a tReplacementFile and takes its place
 * only at Commit, after the lines were written without error. The folder is kept in the settings
 * file, the year in the job parameter ODP_ROK.
 */
#include "waste/waste_export_window.h"

#include "codebooks/countries.h"
#include "framework/dialog_results.h"
#include "framework/folder_pickers.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/outside_names.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "waste/operations_register.h"
#include "waste/waste_export_lines.h"
#include "waste/waste_text.h"

#include <optional>
#include <vector>

namespace {

// One of the two exports: which lines, into which file, with which listing.
struct tExportRun {
    const char* Input;    // in the data folder
    const char* Output;   // in the output folder
    const char* Listing;  // the report
    bool Detailed;        // the header's columns 172-181 hold the movement date, not the year
};

// The year of the report: ODP_ROK as the last chain run left it, else the year before the
// working date's, since an annual report is made after its year has ended. False on Esc.
bool AskReportYear(std::string& year) {
    year = RemoveSpaces(GetJobParam("ODP_ROK"));
    // With a working date whose year digits are 25 the offer is 2000 + 25 - 1 = 2024.
    if (year.empty()) year = std::to_string(2000 + StrToInt0(WorkDate().substr(6, 2)) - 1);
    if (!PromptFields(10, 5, NoDialogCallback, "Hlášení za rok"_cp, {"RRRR", year})) return false;
    year = Fit(RemoveSpaces(gAnswers[0]), 4);
    // Stored before the export starts, so the typed year is kept even if the run fails.
    SetJobParam("ODP_ROK", year);
    return true;
}

// The operation the report is made for: the only one, or the one the user takes with Enter;
// nothing when the user leaves the list.
std::optional<tExportOperation> ChooseOperation() {
    OpenOperationsRegister("provZP.dta");
    Tfprovozy& operations = fprovozy();
    // Starts as an all-blank operation: an empty register still allows the export, with blank
    // header columns, while an empty optional is left for a user who gave up.
    std::optional<tExportOperation> chosen = tExportOperation{};
    if (operations.RecordCount > 1) {
        operations.ListHelpLine =
            "                Vyberte řádek s provozem za který tvoříte hlášení a stisněte ENTER"_cp;
        operations.Redraw();
        // Cleared so that an Enter from an earlier showing cannot count as a choice.
        operations.LastKey = 0;
        operations.ShowModal();
        if (operations.LastKey != 13 || operations.CurrentRecord < 1 || operations.CurrentRecord > operations.RecordCount)
            chosen.reset();
    }
    if (chosen && operations.RecordCount >= 1) {
        operations.ReadRecord(operations.RecordCount == 1 ? 1 : operations.CurrentRecord);
        // The fields are copied out before the register is closed below.
        chosen = ExportOperation(operations.Record);
    }
    CloseOperationsRegister();
    return chosen;
}

std::string ExportCountryName(const std::string& code) {
    std::string name;
    CountryName(code, name);
    return name;
}

void ShowFileError(int error, const std::string& path) { ShowWarning("Chyba "_cp + std::to_string(error) + " " + path); }

// The questions and the input file come before Create, so leaving a dialog or failing to read the
// input touches no output.
void Export(TfMZP& window, tProgressBar& progress, const tExportRun& run) {
    if (!DataMadePathAccepted(window.lKam.Caption)) return;
    std::string year;
    if (!run.Detailed && !AskReportYear(year)) return;
    std::optional<tExportOperation> chosen = ChooseOperation();
    if (!chosen) return;
    const tExportOperation& operation = *chosen;
    std::vector<std::string> lines;
    std::string input = DataPath(run.Input);
    if (int error = ReadTextLines(input, lines); error != 0) return ShowFileError(error, input);
    // Plain joining: the folder must already end with its backslash.
    std::string output = window.lKam.Caption + run.Output;
    tReplacementFile target;
    if (int error = target.Create(output); error != 0) return ShowFileError(error, output);
    OpenCountries();
    progress.Min = 1;
    // At least 1, so an empty input still gives the bar a valid range.
    progress.Max = std::max<int>(1, static_cast<int>(lines.size()));
    progress.Visible = true;
    OpenReport(run.Listing, 200);
    // The 171 header columns are filled up to 181: with "31.12." and the year here, or with the
    // date added to each line in the detailed run.
    std::string header = operation.Header + (run.Detailed ? "" : "31.12." + year);
    PrintLine(std::string(run.Output) + " opis vytvořených dat (bez prázných údajů)"_cp + std::string(30, ' ') + "Datum:" +
              FormatDate6Long(UnformatDate(WorkDate())));
    PrintLine(header);
    PrintLine("");
    int error = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // MovementLine puts the date after one blank in its date columns, so it stands in columns
        // 28-37; padding makes a short line give blanks.
        std::string date = run.Detailed ? Fit(line, 37).substr(27, 10) : "";
        std::string body = ExportBody(line, operation, ExportCountryName);
        // After the first failed write nothing more is appended, but the listing runs on and the
        // error is reported at the end.
        if (error == 0) error = target.Append(header + date + body + "\r\n");
        PrintLine((run.Detailed ? date + " " : "") + ExportListingLine(line, operation, ExportCountryName));
        progress.Position = static_cast<int>(i) + 1;
    }
    if (error == 0) error = target.Commit();
    progress.Visible = false;
    fStaty().CloseList();
    CloseReport();
    if (error != 0) {
        target.Discard();
        return ShowFileError(error, output);
    }
    ShowReport(run.Listing);
}

}  // namespace

TfMZP::TfMZP() : tForm("fMZP") {
    Caption = "Export dat do formátu pro DALMOUR"_cp;
    SetBounds(200, 120, 520, 300);
    KeyPreview = true;
    bfirma.Caption = "Firma a provozy - aktualizace";
    bfirma.SetBounds(16, 16, 480, 25);
    bfirma.OnClick = [this](tControl&) { bfirmaClick(); };
    bKam.Caption = "Kam uložit  \"SUBODP.TXT\" a \"SUBODPX.TXT\" pro DALMOUR"_cp;
    bKam.SetBounds(16, 56, 480, 25);
    bKam.OnClick = [this](tControl&) { bKamClick(); };
    lKam.Caption = "c:\\";
    lKam.Font.Style = fsBold;
    lKam.SetBounds(16, 86, 480, 18);
    Button1.Caption = "VYTVOŘENÍ HLÁŠENÍ  \"SUBODP.TXT\"  PRO DALMOUR"_cp;
    Button1.Font.Color = clRed;
    Button1.SetBounds(16, 116, 480, 25);
    Button1.OnClick = [this](tControl&) { Button1Click(); };
    ProgressBar1.SetBounds(16, 146, 480, 16);
    ProgressBar1.Visible = false;
    Button2.Caption = "VYTVOŘENÍ DETAILNÍCH DAT \"SUBODPX.TXT\"  PRO DALMOUR"_cp;
    Button2.SetBounds(16, 176, 480, 25);
    Button2.OnClick = [this](tControl&) { Button2Click(); };
    ProgressBar2.SetBounds(16, 206, 480, 16);
    ProgressBar2.Visible = false;
    // With KeyPreview the form gets Escape ahead of the focused control; zeroing the key stops it
    // there.
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key != vkEscape) return;
        key = 0;
        Close();
    };
}

TfMZP& fMZP() {
    static TfMZP form;
    return form;
}

void TfMZP::FormCreate() { lKam.Caption = GetReg(kWasteExportSettings, "KamExport"); }

// The folder as chosen: blanks are part of a folder's name.
void TfMZP::bKamClick() {
    // When the choice is cancelled the old folder stays and is stored again unchanged.
    if (PickFolder("Urči složku pro výstupní soubor"_cp, lKam.Caption)) lKam.Caption = fDirDialog().FolderPath;
    SetReg(kWasteExportSettings, "KamExport", lKam.Caption);
}

void TfMZP::bfirmaClick() {
    OpenOperationsRegister("provZP.dta");
    fprovozy().ShowModal();
    CloseOperationsRegister();
}

void TfMZP::Button1Click() { Export(*this, ProgressBar1, {"ODPADY.TXT", "SUBODP.TXT", "Hlaseni", false}); }

void TfMZP::Button2Click() { Export(*this, ProgressBar2, {"ODPADYX.TXT", "SUBODPX.TXT", "OpisDat", true}); }
