/*
 * Finds the closings whose archives are complete, shows them in a list window and deletes the
 * archives of marked ones. ListClosings works from one folder listing and reads the first state
 * record of each closing's sk02 archive. OpenClosingList keeps the result in Rows, and from then
 * on the window works from memory: the read methods copy a row into Row or Shown, and
 * UnpackDisplayRecord turns Shown into column texts. The folder is not listed again until the next
 * OpenClosingList.
 */
#include "closing/closing_list.h"

#include "framework/question_window.h"
#include "framework/warehouse_state.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Serves both the listing and the deletion, so a family added here is also deleted with F8. The
// names end in a dot because the closing number is appended directly.
const char* const kArchiveFamilies[] = {"skn1h.", "skn1r.", "sk02.", "skn3."};

// The archives of the data folder by their upper-cased names: one listing of each family
// answers every question of the list, and only they are looked up among thousands of files.
std::map<std::string, tFolderEntry> DataFiles() {
    std::map<std::string, tFolderEntry> files;
    for (const char* family : kArchiveFamilies)
        for (tFolderEntry& entry : FolderEntries(DataPath(""), std::string(family) + "*"))
            if (!entry.IsFolder) files.emplace(UpperCz(entry.Name), std::move(entry));
    return files;
}

// An empty archive counts as missing. The name is upper-cased like the keys, so the case used on
// disk does not matter.
bool Holds(const std::map<std::string, tFolderEntry>& files, const std::string& name) {
    auto file = files.find(UpperCz(name));
    return file != files.end() && file->second.Size > 0;
}

// The first record of sk02.NNN; false when it cannot be read whole.
bool ReadArchivedState(const std::string& name, tWarehouseState& state) {
    tHostFile file;
    if (file.Open(DataPath(name), O_RDONLY) != 0) return false;
    std::size_t got = 0;
    return file.ReadAt(&state, sizeof state, 0, got) == 0 && got == sizeof state;
}

tClosingRow RowOf(const std::string& no, const tWarehouseState& state) {
    tClosingRow row{};
    row.ClosingNo.Set(no);
    // Only the closing date has its parts swapped into the row's DDMMYY; the two movement dates
    // are copied as they stand.
    row.ClosingDate.Set(SwapDate6(state.ClosingDate.Get()));
    row.LastReceiptDate.Set(state.LastReceiptDate.Get());
    row.LastIssueDate.Set(state.LastIssueDate.Get());
    row.DocCount = state.DocCount;
    row.Valuation.Set(state.Valuation.Get());
    return row;
}

// Takes the place of a deleted closing. The blank number is what DeleteClosings later recognises
// it by.
tClosingRow BlankRow() {
    tClosingRow row{};
    row.ClosingNo.Set("   ");
    row.ClosingDate.Set("000000");
    row.LastReceiptDate.Set("000000");
    row.LastIssueDate.Set("000000");
    row.Valuation.Set(" ");
    return row;
}

// The rows before the start of the last run of consecutive numbers go.
void KeepLastRun(std::vector<tClosingRow>& rows) {
    // Needs rows sorted by number. With 003, 004, 006, 007 the start moves to 006 and the first
    // two rows go; an empty list stays empty.
    std::size_t start = 0;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (StrToInt0(rows[i].ClosingNo.Get()) != StrToInt0(rows[i - 1].ClosingNo.Get()) + 1) start = i;
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(start));
}

}  // namespace

std::vector<tClosingRow> ListClosings(const std::string& purpose) {
    std::map<std::string, tFolderEntry> files = DataFiles();
    std::vector<tClosingRow> rows;
    for (const auto& [upper, entry] : files) {
        if (rows.size() >= kMaxClosingRows) break;
        // "skn3." and three characters make 8, so the suffix taken from position 5 is exactly the
        // closing number.
        if (!MaskMatches("skn3.*", entry.Name) || entry.Name.size() != 8) continue;
        std::string no = entry.Name.substr(5);
        // The suffix must come back unchanged after being read as a number, which passes over a
        // name such as skn3.bak.
        if (FormatPic("@@@", StrToInt0(no)) != no) continue;
        if (!Holds(files, "skn1h." + no) || !Holds(files, "skn1r." + no) || !Holds(files, "sk02." + no)) continue;
        tWarehouseState state{};
        // The name is taken from the listing, so the file is opened in the case it has on disk.
        // The lookup cannot fail here, as Holds has just found the same key.
        if (!ReadArchivedState(files.at(UpperCz("sk02." + no)).Name, state)) continue;
        rows.push_back(RowOf(no, state));
    }
    // The numbers all have three digits, so text order is number order.
    std::stable_sort(rows.begin(), rows.end(), [](const tClosingRow& a, const tClosingRow& b) {
        return a.ClosingNo.Get() < b.ClosingNo.Get();
    });
    // Has to follow the sort, because a run is recognised by comparing neighbouring rows.
    if (purpose == "K") KeepLastRun(rows);
    return rows;
}

// Only a blank means preset prices; any other character gives average prices.
std::string ValuationText(const tClosingRow& row) {
    return row.Valuation.Get() != " " ? "Průměrné ceny"_cp : "Předem stanovené ceny + odchylky"_cp;
}

TfSKmUZ::TfSKmUZ() : TfSoub("fSKmUZ") {}

TfSKmUZ& fSKmUZ() { return TheForm<TfSKmUZ>(); }

void TfSKmUZ::OpenClosingList(const std::string& purpose) {
    Rows = ListClosings(purpose);
    // The window reads and writes through these two pointers, so Row and Shown must stay members
    // that live as long as the form.
    MainBuffer = reinterpret_cast<uint8_t*>(&Row);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = 6;
    FieldDescriptors.Allocate(6);
    // The fields pack into the row's 31 bytes; the columns show the texts of UnpackDisplayRecord.
    DefineField(FieldDescriptors.Field(1), "č.uz"_cp, 2, 1, "X", Spaces(3), 0, 0, "Č.uz."_cp);
    DefineField(FieldDescriptors.Field(2), "DD.MM.RR", 2, 2, "d", Spaces(8), 0, 0, "D.uzáv"_cp);
    DefineField(FieldDescriptors.Field(3), "Posl.př."_cp, 2, 3, "d", Spaces(8), 0, 0, "Posl.příjem"_cp);
    DefineField(FieldDescriptors.Field(4), "Posl.výd."_cp, 2, 4, "d", Spaces(8), 0, 0, "Posl.výdej"_cp);
    DefineField(FieldDescriptors.Field(5), "Počet dokl."_cp, 2, 5, "######L", Spaces(6), 0, 0, "Počet dokladů"_cp);
    DefineField(FieldDescriptors.Field(6), "Způsob oc."_cp, 2, 6, "X", " ", 0, 0, "Způsob oceňování      "_cp);
    std::string title = "Č.uz. D.uzáv   Posl.příjem Posl.výdej Počet dokladů Způsob oceňování      "_cp;
    std::string help = " Volba intervalu uzávěrek-[Ctrl-Z Ctrl K]  Enter-Volba uzávěrky    Esc-Konec  F8-Rušení označených "_cp;
    Caption = " Uzávěrky "_cp;
    OpenRecordWindow("", title, help, "", "", 10, 3, 90, 18, clWhite, clBlack, 10, 5, 80, 12, clWhite, clBlack, 1,
                     sizeof(tClosingRow), 6, -1);
    int count = static_cast<int>(Rows.size());
    InitListWindow(10, 3, 90, 18, count, 1, title, help, clWhite, clBlack);
    EditMode = false;
    // An empty list has no record 1 to go to.
    if (count > 0) GoToRecord(1, 3);
    else Redraw();  // the heading and the help line of an empty list
}

std::string TfSKmUZ::ClosingAt(int n) const {
    if (n < 1 || n > static_cast<int>(Rows.size())) return "";
    return Rows[static_cast<std::size_t>(n - 1)].ClosingNo.Get();
}

// After this ClosingAt returns '' for every row, so a caller has to take the chosen number before
// closing the list.
void TfSKmUZ::CloseList() {
    TfSoub::CloseList();
    Rows.clear();
}

void TfSKmUZ::ReadRecord(int n) {
    if (n < 1 || n > static_cast<int>(Rows.size())) return;
    LastPhysicalRecord = n;
    Row = Rows[static_cast<std::size_t>(n - 1)];
}

void TfSKmUZ::ReadDisplayRecord(int n) {
    if (n < 1 || n > static_cast<int>(Rows.size())) return;
    LastPhysicalRecord = n;
    Shown = Rows[static_cast<std::size_t>(n - 1)];
}

// Changes the row in memory only; no archive is written.
void TfSKmUZ::WriteRecord(int n) {
    if (n < 1 || n > static_cast<int>(Rows.size())) return;
    Rows[static_cast<std::size_t>(n - 1)] = Row;
}

void TfSKmUZ::UnpackDisplayRecord() {
    // The texts stand in the order of fields 1 to 6 in OpenClosingList; a column added or moved
    // there has to change here too.
    ColumnText = {Shown.ClosingNo.Get(),
                  FormatDate6(Shown.ClosingDate.Get()),
                  FormatDate6(Shown.LastReceiptDate.Get()),
                  FormatDate6(Shown.LastIssueDate.Get()),
                  FormatPic(" #####", Shown.DocCount),
                  ValuationText(Shown)};
}

// The valuation's column is as wide as its longer text.
void TfSKmUZ::LayoutList() {
    // The base layout comes first, since it would otherwise set the width again.
    TfSoub::LayoutList();
    if (sgRol.ColCount > 6) sgRol.SetColWidth(6, Scaled(33 * CharWidth));
}

// Works through the marked rows and removes all four archives of each. With nothing marked it
// returns without asking.
void TfSKmUZ::DeleteClosings() {
    if (MarkedCount < 1 || !AskYesNo(35, 15, "Opravdu zrušit označené uzávěrky"_cp)) return;
    for (int n = 1; n <= static_cast<int>(Rows.size()); ++n) {
        if (!IsMarked(n)) continue;
        UnmarkRecord(n);
        --MarkedCount;
        std::string no = ClosingAt(n);
        // A row blanked by an earlier deletion can be marked again; it only loses its mark, as
        // there is no number to build file names from.
        if (TrimRightBlanks(no).empty()) continue;
        WriteProtocol("Uzávěrka "_cp + no + " zrusena *****************");
        for (const char* family : kArchiveFamilies) {
            std::string path = DataPath(family + no);
            // The lock covers one archive and is released at the end of each pass, after the file
            // is gone.
            tFileLock deleting(path, "W");
            DeleteFiles(path);
        }
        // The row is blanked and not erased, so the rows after it keep their numbers, by which the
        // marks are looked up in this loop.
        Rows[static_cast<std::size_t>(n - 1)] = BlankRow();
    }
    Redraw();
}
