/*
 * Runs the register of item groups: editing, sorting, printing and finding a group by its code.
 * The sort and the search both take their key from GroupOrderKey, and the halving search depends
 * on that agreement. OpenGroupRegister has to come before the other calls, since it sets the
 * buffers, opens the file and builds the blank record used for new, deleted and unfound groups.
 * PickGroup and SortGroupFile share the one form and close its list when they finish.
 */
#include "stock/stock_groups.h"

#include "codebooks/code_list.h"
#include "framework/field_declarations.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/search_sort.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stock/register_listing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
const tColor kStockGroupsLightGrey = Rgb(224, 224, 224);
constexpr const char* kFactorPicture = "########.#####";

// The order of the file and of the search: the code as the sort compares it.
std::string GroupOrderKey(const tStockGroup& group) { return UpperCz(Padded(group.Code)); }
}  // namespace

TfSkup::TfSkup() : TfSoub("fSkup") {
    Caption = "Skupiny SKL. položek"_cp;
    A1.Caption = "Opis";
    A1.OnClick = [this](tMenuItem&) { Opis(); };
    b1.Caption = "Setřiď"_cp;
    b1.OnClick = [this](tMenuItem&) { J1Click(); };
}

void TfSkup::OpenGroupRegister() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(23);
    auto define = [this](int i, const std::string& caption, int column, int row, const char* type, std::size_t width) {
        DefineField(FieldDescriptors.Field(i), caption, column, row, type, std::string(width, ' '), 0, 0, "");
    };
    define(1, "Skupina ", 2, 1, "Y", 3);
    define(2, "název   "_cp, 2, 2, " ", 25);
    define(3, "MJ skupiny   ", 2, 3, "X", 10);
    // Each unit takes two fields on one row: unit 1 has fields 4 and 5 on row 4, unit 10 has 22
    // and 23 on row 13. That uses up the 23 allocated above.
    for (int n = 1; n <= 10; ++n) {
        std::string number = std::to_string(n);
        define(2 + 2 * n, FitText("MJ" + number, 4), 2, 3 + n, " ", 10);
        define(3 + 2 * n, FitText("Počet MJ/MJ"_cp + number, 13), 20, 3 + n, "########.#####R", 14);
    }
    // Builds the heading from the captions and widths, so it has to follow the definitions.
    UseNumberedRows(*this);
    OpenRecordWindow(kGroupFile, " Skupiny ", " F1-Help F4-Nová F10-Opis "_cp, " Skupiny ", " F2=zápis  Esc=nic "_cp, 20, 1,
                     80, 25, kStockGroupsLightGrey, clBlack, 45, 10, 90, 15, kStockGroupsLightGrey, clBlack, 99999, sizeof(tStockGroup), 23, -1);
    PackRecord();
    BlankTemplate.assign(MainBuffer, MainBuffer + sizeof(tStockGroup));
    A1.Visible = b1.Visible = true;
}

std::string TfSkup::RowText(int n) { return NumberedRowText(*this, TfSoub::RowText(n), n); }

void TfSkup::NewRecord(int key) {
    // Blanked first, so a new group does not start with the values of the record last read.
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    TfSoub::NewRecord(key);
}

void TfSkup::MarkDeleted() { std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer); }

std::string TfSkup::RecordKey(int n) {
    // A position outside the file reads nothing and gives the code already in the buffer.
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return Record.Code.Get();
}

// The file is in the order of the upper-cased codes, so both sides are compared upper-cased: a
// code typed in lower case is found where the sort put it.
int TfSkup::FindGroup(const std::string& code) {
    std::string wanted = UpperCz(code);
    // Brought to the three characters of the stored code, so "a1" is searched as "A1 ".
    wanted.resize(3, ' ');
    int found = FindKey(wanted, 1, RecordCount, 0, [this](int n) {
        LoadRecord(n);
        return GroupOrderKey(Record);
    });
    // The search loads records as it goes, so after a miss the buffer would hold some other group;
    // the blank record keeps callers from taking its name.
    if (found < 1) std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    return found;
}

tRecordSortResult TfSkup::SortGroups() {
    tRecordSort sort;
    // Works on a local copy, so making keys leaves the window's own Record alone.
    sort.Key = [](const uint8_t* record) {
        tStockGroup group;
        std::memcpy(&group, record, sizeof group);
        return GroupOrderKey(group);
    };
    // This is where deleted groups go: MarkDeleted leaves a blank code, and the next sort leaves
    // such records out.
    sort.Keep = [](const uint8_t* record) {
        tStockGroup group;
        std::memcpy(&group, record, sizeof group);
        return Padded(group.Code) != "   ";
    };
    return SortWindowFile(*this, sort);
}

void TfSkup::J1Click() {
    // Fewer than two records need no sorting. Only a refusal is announced here: somebody else
    // holds the file and its order is unchanged.
    if (RecordCount > 1 && SortGroups() == tRecordSortResult::Refused) Messages().ShowMessage("Se souborem se pracuje");
    Redraw();
}

void TfSkup::PrintGroups() {
    if (RecordCount < 1) return;
    OpenReport("SKUPINY", 132);
    // Starts above a page length of less than 200, so the first record brings the first page
    // header. The header then sets the count to 7.
    int lines = 200, page = 0;
    for (int n = 1; n <= RecordCount; ++n) {
        if (lines > gPageLines)
            lines = PrintListingHeader("Skupiny skladových položek"_cp,
                                       "Skup Název                       MJ       MJ1/MJ   MJ2/MJ   MJ3/MJ   MJ4/MJ   "
                                       "MJ5/MJ   MJ6/MJ"_cp,
                                       ++page);
        ReadRecord(n);
        std::string line = Padded(Record.Code) + " " + Padded(Record.Name) + " " + Padded(Record.GroupUnit);
        // The listing has room for six of the ten factors, matching the columns MJ1 to MJ6 in the
        // heading; the others are not printed.
        for (int k = 0; k < 6; ++k) line += FormatPic(kFactorPicture, Record.Units[k].Factor);
        PrintLine(line);
        ++lines;
    }
    CloseReport();
    ShowReport("SKUPINY");
}

TfSkup& fSkup() {
    static TfSkup form;
    return form;
}

void PickGroup(std::string& code) {
    TfSkup& form = fSkup();
    form.OpenGroupRegister();
    int found = form.FindGroup(code);
    form.EditMode = false;  // Enter takes the group
    // A miss comes back as 0 or negative, and its size serves as the place to open the list: -4
    // opens on record 4, 0 on record 1.
    form.GoToRecord(std::max(1, std::abs(found)), 0);
    form.ShowModal();
    // An empty register has no valid position, so the caller's code stays as it was.
    if (form.CurrentRecord >= 1 && form.CurrentRecord <= form.RecordCount) {
        form.ReadRecord(form.CurrentRecord);
        code = form.Record.Code.Get();
    }
    form.CloseList();
}

void SortGroupFile() {
    TfSkup& form = fSkup();
    form.OpenGroupRegister();
    // The result is not looked at: a refused sort leaves the file as it was, and a later call can
    // sort it.
    if (form.RecordCount > 1) form.SortGroups();
    form.CloseList();
}
