/*
 * Runs a list window over a file of fixed 30-character texts, and prints or sorts that file.
 * OpenTexts comes first: it points the window's buffers at Record and Shown, opens the file and
 * takes the blank record that NewRecord and MarkDeleted copy. It also resets SortMode to 1, so a
 * caller that wants date order sets the mode between OpenTexts and SortTexts. Reading a row goes
 * through the shared Record, so printing and sorting replace its contents.
 */
#include "codebooks/text_list.h"

#include "framework/field_declarations.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstring>

TfTXT1::TfTXT1() : TfSoub("fTXT1") {
    Caption = "Seznam textů"_cp;
    A1.Caption = "Opis";
    A1.Visible = true;
    A1.OnClick = [this](tMenuItem&) { PrintTexts(); };
}

// The row's number in a column of its own before the text.
std::string TfTXT1::RowText(int n) {
    std::string text = TfSoub::RowText(n);
    std::string number = FormatPic("####", n);
    // The text moves to the second column before the number overwrites the first.
    ColumnText.resize(2);
    ColumnText[1] = ColumnText[0];
    ColumnText[0] = number;
    return number + " " + text;
}

std::string TfTXT1::RecordKey(int n) {
    // A row outside the file gives blanks of the full text width.
    if (n < 1 || n > RecordCount) return std::string(30, ' ');
    ReadRecord(n);
    return Record.Text.Get();
}

// The incremental search finds nothing in this list.
std::string TfTXT1::SearchText(int n) {
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return {};
}

void TfTXT1::NewRecord(int key) {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    TfSoub::NewRecord(key);
    DataChanged = true;
}

// Only the buffer is blanked and flagged as changed; no record is taken out, so later texts keep
// their numbers.
void TfTXT1::MarkDeleted() {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    DataChanged = true;
}

void TfTXT1::PrintTexts() {
    OpenReport("TEXTY", 132);
    // Starting above the page length makes the first row print the heading; an empty list prints
    // none.
    int lines = 200, page = 0;
    for (int n = 1; n <= RecordCount; ++n) {
        if (lines > gPageLines) {
            PrintLine("\f");
            PrintLine("");
            PrintLine("");
            PrintLine(gFirmName + std::string(13, ' ') + ColumnTitle + " " + std::string(33, ' ') + "L:" +
                      IntToStrW(++page, 3) + " D:" + WorkDate());
            PrintLine("");
            PrintLine(ColumnTitle);
            PrintLine(std::string(94, '='));
            PrintLine("");
            // The heading lines after the form feed count towards the page.
            lines = 7;
        }
        PrintLine(RecordKey(n));
        ++lines;
    }
    CloseReport();
    ShowReport("TEXTY");
}

TfTXT1& fTXT1() { return TheForm<TfTXT1>(); }

void OpenTexts(const std::string& fileName, const std::string& columnTitle) {
    TfTXT1& f = fTXT1();
    f.MainBuffer = reinterpret_cast<uint8_t*>(&f.Record);
    f.DisplayBuffer = reinterpret_cast<uint8_t*>(&f.Shown);
    f.ColumnTitle = columnTitle;
    f.FieldDescriptors.Allocate(1);
    std::string caption = columnTitle + " ";
    DefineField(f.FieldDescriptors.Field(1), caption, 2, 3, " ", std::string(30, ' '), 2,
                static_cast<int>(columnTitle.size()) + 3, "Text                    Účet  "_cp);
    // Five blanks stand over the four-digit number and the blank that RowText puts before the
    // text.
    std::string header = std::string(5, ' ') + (caption + std::string(30, ' ')).substr(0, 30) + " ";
    f.PresetHeads = true;
    f.ColumnCount = 2;
    f.ColumnHeads = {"    ", caption};
    f.OpenRecordWindow(fileName, header, " F1-Help F4-Nová F10-Opis "_cp, " " + columnTitle + " ",
                       " F2=zápis  Esc=nic "_cp, 30, 1, 80, 25, 0xE0E0E0, clBlack, 45, 10, 90, 15, 0xE0E0E0, clBlack,
                       99999, sizeof(tTextEntry), 1, -1);
    f.SortMode = 1;
    f.PackRecord();
    f.BlankTemplate.assign(f.MainBuffer, f.MainBuffer + sizeof(tTextEntry));
}

namespace {

// The order key of a text: the text upper-cased, or its date (characters 11-18) as YYMMDD.
std::string TextOrderKey(const std::string& text, int mode) {
    if (mode != 2) return UpperCz(text);
    // "05.03.24" in characters 11-18 becomes "240305", so comparing strings compares dates; a text
    // under 18 characters has an empty date.
    std::string date = text.size() >= 18 ? text.substr(10, 8) : std::string();
    return SwapDate6(UnformatDate(date));
}

}  // namespace

void SortTexts() {
    TfTXT1& f = fTXT1();
    // All records are read before the first is written, because the sorted ones overwrite the same
    // file.
    std::vector<tTextEntry> entries;
    for (int n = 1; n <= f.RecordCount; ++n) {
        f.ReadRecord(n);
        entries.push_back(f.Record);
    }
    int mode = f.SortMode;
    // Stable, so texts with equal keys keep their file order.
    std::stable_sort(entries.begin(), entries.end(), [mode](const tTextEntry& a, const tTextEntry& b) {
        return TextOrderKey(a.Text.Get(), mode) < TextOrderKey(b.Text.Get(), mode);
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        f.Record = entries[i];
        f.WriteRecord(static_cast<int>(i) + 1);
    }
    // Marks go by record number, and after the sort a number may hold another text.
    for (int n = 1; n <= f.RecordCount; ++n) f.UnmarkRecord(n);
    f.GoToRecord(1, 1);
}
