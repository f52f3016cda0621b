/*
 * Maintains the municipalities of obce.dta in the order of a name without accents. WriteRecord
 * rebuilds that order key from the name at each write, so the postcode filling needs no care for
 * it. OpenMunicipalities converts an older layout, resets the list state and opens the window;
 * CloseList sorts when needed before the file is let go. Filling and printing walk all records
 * through the shared Record buffer and end by showing a report.
 */
#include "codebooks/municipalities.h"

#include "codebooks/postcodes.h"
#include "framework/field_declarations.h"
#include "framework/flash_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

// Cuts but does not pad, so a short name gives a short key; WriteRecord adds the blanks.
std::string MunicipalitySortName(const std::string& name) { return UpperCz(StripAccents(name)).substr(0, 30); }

TfObce::TfObce() : TfCodeList("fObce", 0) {
    Caption = "Obce";
    ListFile = "obce.dta";
    ListRecordLength = sizeof(tMunicipality);
    Key = {offsetof(tMunicipality, SortName), 30};
    NameField = {offsetof(tMunicipality, Name), 30};
    Guarded = true;
    SortWaitText = "Třídím Obce"_cp;
    AddMenuItem("Opis1", "Opis", [this] { PrintMunicipalities(); });
    AddMenuItem("Nacti1", "Načti z číselníku"_cp, [this] { Redraw(); });
}

std::string TfObce::SearchText(int n) {
    // With n outside 1..RecordCount nothing is read, and the text comes from the record already in
    // the buffer.
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return UpperCz(StripAccents(Record.Name.Get()));
}

void TfObce::WriteRecord(int n) {
    // The key fills its whole field: "Ústí" gives USTI and 26 blanks.
    Record.SortName.Set((MunicipalitySortName(Record.Name.Get()) + std::string(30, ' ')).substr(0, 30));
    TfCodeList::WriteRecord(n);
}

void TfObce::CloseList() {
    // Record 1 is read to look for a blank code, the sign of a deleted record at the front, so the
    // file must be open and hold at least one record.
    if (DataFile.IsOpen() && RecordCount > 0) {
        ReadRecord(1);
        if (TrimRightBlanks(Record.Code.Get()).empty() || WantsSort()) SortWhileAlone();
    }
    // Calls the plain record window's closing directly, not through TfCodeList, as this file is
    // closed whenever the window is left.
    TfSoub::CloseList();
}

void TfObce::FillMissingPostcodes() {
    if (RecordCount < 1) return;
    OpenReport("PSCchybi", 80);
    OpenPostcodes();
    Tfpsc& postcodes = fPsc();
    {
        // The block limits the wait window to the loop, so it is gone before the report is shown.
        tWaitWindowShown wait("Doplňuji PSČ"_cp);
        for (int i = 1; i <= RecordCount; ++i) {
            SetWaitProgress(RecordCount, i);
            ReadRecord(i);
            // A postcode counts as present when it reads as a non-zero number; the same test
            // judges what the two lookups return. The municipality's own name is tried first, the
            // post office of that name second, both with the district.
            if (StrToInt0(Record.Postcode.Get()) != 0) continue;
            std::string name = Record.Name.Get(), district = Record.District.Get();
            std::string postcode = postcodes.FindPostcodeByMunicipality(name, district);
            if (StrToInt0(postcode) == 0) postcode = postcodes.FindPostcodeByPostOffice(name, district);
            if (StrToInt0(postcode) != 0) {
                Record.Postcode.Set(postcode);
                WriteRecord(i);
            } else {
                PrintLine(FormatPic("#####", i) + " : " + name);
            }
        }
    }
    postcodes.CloseList();
    CloseReport();
    ShowReport("PSCchybi");
    Redraw();
}

void TfObce::PrintMunicipalities() {
    OpenReport("Obce", 132);
    // Starting at 200 makes the first record print the heading, as long as gPageLines is lower. An
    // empty list prints no heading at all.
    int lines = 200, page = 0;
    for (int n = 1; n <= RecordCount; ++n) {
        if (lines > gPageLines) {
            PrintLine("\f");
            PrintLine("");
            PrintLine(gFirmName + std::string(13, ' ') + "Seznam obcí"_cp + " " + std::string(33, ' ') + "L:" +
                      IntToStrW(++page, 3) + " D:" + WorkDate());
            PrintLine("");
            PrintLine("IČO obce  PSČ  Název               Okres"_cp);
            PrintLine(std::string(94, '='));
            // The five heading lines after the form feed count towards the page.
            lines = 5;
        }
        ReadRecord(n);
        PrintLine(Record.Code.Get() + " " + Record.Postcode.Get() + " " + Record.Name.Get() + " " + Record.District.Get() +
                  " " + Record.SortName.Get() + " ");
        ++lines;
    }
    CloseReport();
    ShowReport("Obce");
}

void TfObce::DeclareFields() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(8);
    const char* const captions[] = {"IČO              "_utf8, "IČO ZUJ          "_utf8, "ORP              ",
                                    "Název            "_utf8, "Okres            ", "Název bez diakr. "_utf8,
                                    "PSČ              "_utf8, "rez              "};
    // In the order of tMunicipality: 139 characters and one more byte for each of the eight fields
    // make its 147 bytes.
    const int widths[] = {8, 12, 4, 30, 20, 30, 5, 30};
    for (int i = 1; i <= 8; ++i)
        DefineField(FieldDescriptors.Field(i), Utf8ToCp1250(captions[i - 1]), 2, i, " ",
                    std::string(static_cast<std::size_t>(widths[i - 1]), ' '), 0, 0, "");
}

tCodeListWindow TfObce::WindowLayout() const {
    tCodeListWindow w{" OBCE ", " F1-Help F4-Nová F5-doplň PSČ  F10-Opis "_cp, " Obce ", " F2=zápis  Esc=nic "_cp,
                      {1, 1, 80, 20}, {45, 1, 90, 15}};
    w.ListColour = w.EditorPaper = 0xD0FFD0;
    return w;
}

TfObce& fObce() { return TheForm<TfObce>(); }

void OpenMunicipalities() {
    // Has to come before OpenList, which takes the file to be in the present layout.
    ConvertListLayout("obce.dta", "\\dlib\\obce_puv.pol", "\\dlib\\obce.pol");
    TfObce& f = fObce();
    gCodeListState[static_cast<std::size_t>(f.ListNumber)] = 0;  // no open flag: every call sets it up
    f.OpenList();
    f.ListFontColour = f.NaturalFontColour = 0xA0FFFF;
    f.FieldState[8] = -1;
    f.lhled.Caption = "Najdi obec podle názvu[F3]"_cp;
}
