/*
 * Lets a user browse, edit, delete and print the headers of posted documents and look through
 * their rows. The two forms are tied by Header.FirstRow: the header form positions fPVRadk on the
 * row it points at, and printing takes its rows from whichever file fPVRadk has open. Actions on a
 * header first call ReadRecord, which fills Header and LastPhysicalRecord, and the steps after it
 * work on those two. The matching rows file must therefore be open in fPVRadk before rows are
 * shown or a document is printed.
 */
#include "documents/document_browsers.h"

#include "documents/document_print.h"
#include "framework/help_calls.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/run_leftovers.h"
#include "runtime/settings.h"
#include "runtime/users.h"
#include "runtime/text_format.h"
#include "stock/item_lookup.h"

namespace {

// The print's items: the item lookup fSK3 on whichever item file the caller opened.
class tFirstLookupItems : public tItemLookup {
public:
    bool FindItem(const std::string& warehouse, const std::string& itemNo, tStockItem& item) override {
        // The lookup form answers with a record number, so anything below 1 means not found and
        // item stays untouched. On a hit the form's own Item buffer holds the record, which is
        // copied out.
        if (fSK3().FindItem(warehouse + itemNo) < 1) return false;
        item = fSK3().Item;
        return true;
    }
};

tDocumentPrintSetup BrowserPrintSetup() {
    tDocumentPrintSetup setup = DocumentPrintSetup(DocumentApprover());
    setup.WideHeadings = true;
    return setup;
}

// The file's bytes without record n (from 1) of size bytes each.
std::string WithoutRecord(const tHostFile& file, int n, std::size_t size) {
    int64_t length = file.Size();
    std::string bytes(static_cast<std::size_t>(std::max<int64_t>(length, 0)), '\0');
    std::size_t got = 0;
    if (int error = file.ReadAt(bytes.data(), bytes.size(), 0, got)) throw tIoError(error, "read");
    // Cuts an incomplete record off the end, so the rewritten file again holds whole records only:
    // with a size of 100, 250 bytes read become 200.
    bytes.resize(got - got % size);
    std::size_t at = static_cast<std::size_t>(n - 1) * size;
    // A number past the end removes nothing. n must be at least 1, since the offset is computed
    // unsigned.
    if (at < bytes.size()) bytes.erase(at, size);
    return bytes;
}

}  // namespace

// ---- TfPVHlav ----

TfPVHlav::TfPVHlav(std::string name) : TfPVH(std::move(name)) {}

TfPVHlav& fPVHlav() {
    static TfPVHlav form("fPVHlav");
    return form;
}

TfPVHlav& fPVHlav_2() {
    static TfPVHlav form("fPVHlav_2");
    return form;
}

void TfPVHlav::OpenDocumentHeaders(const std::string& fileName) {
    DeclareHeaderFields("Ind ");
    FieldDescriptors.Field(kHeadFirstRow).Caption = "Adr.ř. "_cp;
    RecordLength = static_cast<int>(sizeof(tDocHeader));
    PackRecord();
    // Taken before the window opens the file, because opening makes the last record current and
    // Header would then hold that record instead of the starting values.
    Template = Header;
    std::string caption = "Příjem-Výdej-Přecenění   Oceňování:   předem stanovené ceny   "_cp;
    OpenRecordWindow(fileName, caption,
                     " F3-najdi F4-Nový doklad Mezera-oprav  Esc-Konec  Alt F1-Seřadit dle skladu a datumu"_cp,
                     caption, " Enter-Číselník Esc-nic "_cp, 1, 1, 115, 25, Rgb(208, 253, 253), clBlack, 1, 1, 99, 6,
                     Rgb(255, 255, 160), clBlack, 99999, static_cast<int>(sizeof(tDocHeader)) + kWithSortIndexes,
                     kHeaderFieldCount, -1);
    Caption = caption;
    // Both arrays are indexed by field number from 1; element 0 is not used here.
    for (int i = 1; i <= kHeaderFieldCount; ++i) {
        FieldState[static_cast<std::size_t>(i)] = 1;
        FieldWrong[static_cast<std::size_t>(i)] = 0;
    }
    EditMode = true;
}

void TfPVHlav::EditRecord() {
    if (DoubleClicked || LastKey == vkSpace) return TfSoub::EditRecord();
    if (RecordCount < 1 || CurrentRecord < 1) return;
    ReadRecord(CurrentRecord);
    TfPVRadk& rows = fPVRadk();
    // Reopened on each call, so that RecordCount, which bounds the jump below, belongs to the file
    // as it is now.
    rows.ReopenDataFile();
    // FirstRow counts from 0 and records from 1: a FirstRow of 41 goes to record 42. An index past
    // the end lands on the last row, and an empty file gives 1 because the lower bound is applied
    // last.
    rows.GoToRecord(std::max(1, std::min(static_cast<int>(Header.FirstRow) + 1, rows.RecordCount)), 2);
    rows.ShowModal();
}

void TfPVHlav::DoubleClickRecord() {
    // Raised only around the inherited call, so that an EditRecord reached from it edits the
    // header instead of opening the rows.
    DoubleClicked = true;
    TfPVH::DoubleClickRecord();
    DoubleClicked = false;
}

void TfPVHlav::NewRecord(int key) {
    Header = Template;
    TfSoub::NewRecord(key);
}

// Moving the following headers up one by one would leave a header twice after a crash, and
// it would be imported or posted twice later: the file is replaced whole instead, and only
// while no other workstation has it open.
void TfPVHlav::DeleteRecord(int) {
    if (RecordCount < 1 || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    ReadRecord(CurrentRecord);
    // CurrentRecord is a position in the list, which differs from the place in the file while a
    // sort index is chosen. WithoutRecord needs the place in the file, so it is kept from the read
    // just done.
    int victim = LastPhysicalRecord;
    if (!LockExclusiveForRewrite(DataFilePath)) {
        Messages().ShowWarning("Se souborem se pracuje"_cp);
        return;
    }
    try {
        tReplacementFile out;
        // Each step runs only if the one before it returned 0. Until Commit the data file keeps
        // its old contents, so a failed read or write loses no header.
        int error = out.Create(DataFilePath);
        if (error == 0) error = out.Append(WithoutRecord(DataFile, victim, sizeof(tDocHeader)));
        if (error == 0) error = out.Commit();
        if (error != 0) throw tIoError(error, DataFilePath);
    } catch (const tIoError& error) {
        Messages().ShowWarning("Uz: " + gUserCode + " pise soubor: " + DataFileName + " err " +
                               std::to_string(error.Code));
    }
    // Reached after success and failure alike: the exclusive lock gives way to the ordinary one,
    // and the file is reopened because Commit may have put a new file under the path.
    UnlockFile(DataFilePath);
    LockFile(DataFilePath, "");
    ReopenDataFile();
    // After deleting the last of 8 headers the current one becomes 7; after deleting the only one
    // it becomes 0 and no record is read.
    CurrentRecord = std::min(CurrentRecord, RecordCount);
    if (RecordCount > 0) GoToRecord(std::max(CurrentRecord, 1), 2);
    DataChanged = true;
    Redraw();
}

void TfPVHlav::PrintDocument() {
    tFirstLookupItems items;
    tDocumentPrint print(items, tDocumentPrint::tRowsFile{fPVRadk().DataFileName, DataFileName}, BrowserPrintSetup());
    // Header and LastPhysicalRecord must come from the same ReadRecord, so callers read the record
    // immediately before.
    print.PrintDocument(Header, LastPhysicalRecord);
}

void TfPVHlav::PrintList(int) {
    if (RecordCount < 1) return;
    if (MarkedCount > 0) return PrintMarked();
    if (CurrentRecord < 1) return;
    OpenReport("SK19", 120);
    ReadRecord(CurrentRecord);
    PrintDocument();
    CloseReport();
    ShowReport("SK19");
    // Read again so that Header matches the highlighted line once the report has been closed.
    ReadRecord(CurrentRecord);
}

void TfPVHlav::PrintMarked() {
    {
        tFirstLookupItems items;
        tDocumentPrint print(items, tDocumentPrint::tRowsFile{fPVRadk().DataFileName, DataFileName},
                             BrowserPrintSetup());
        PrintMarkedHeaders(*this, print);
    }
    ShowReport("SK19");
    if (CurrentRecord >= 1) ReadRecord(CurrentRecord);
    Redraw();
}

// ---- TfPVRadk ----

TfPVRadk::TfPVRadk(std::string name) : TfSoub(std::move(name)) {}

TfPVRadk& fPVRadk() {
    static TfPVRadk form("fPVRadk");
    return form;
}

TfPVRadk& fPVRadk_2() {
    static TfPVRadk form("fPVRadk_2");
    return form;
}

void TfPVRadk::OpenDocumentRows(const std::string& fileName) {
    // Two buffers, so that drawing list lines through Shown leaves the current record in Row
    // alone.
    MainBuffer = reinterpret_cast<uint8_t*>(&Row);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = 7;
    tFieldList& f = FieldDescriptors;
    f.Allocate(7);
    DefineField(f.Field(1), "por.     ", 2, 1, "#####W", "    0", 0, 0, "");
    DefineField(f.Field(2), "sklad    ", 2, 2, "P", "00000", 0, 0, "");
    DefineField(f.Field(3), "pohyb    ", 2, 3, "P", "000", 0, 0, "");
    DefineField(f.Field(4), "č.pol.   "_cp, 2, 4, "P", "000000000", 0, 0, "");
    DefineField(f.Field(5), "množství "_cp, 2, 5, "########.###-R", Spaces(13), 0, 0, "");
    DefineField(f.Field(6), "cena     ", 2, 6, "#######.##R", Spaces(10), 0, 0, "");
    DefineField(f.Field(7), "hodnota  ", 2, 7, "#########.##-R", Spaces(13), 0, 0, "");
    OpenRecordWindow(fileName, "Radky PV",
                     "   Mezera-Výběr řádku   F8-Výmaz řádku          Esc-Zápis dokladu    "_cp,
                     " - zápis řádku  "_cp, "  Enter-Skl.položky  "_cp, 1, 1, 113, 31, Rgb(255, 255, 208), clBlack,
                     1, 5, 99, 18, Rgb(255, 255, 160), clBlack, 1, static_cast<int>(sizeof(tDocRow)), 7, -1);
}

std::string TfPVRadk::RecordKey(int position) {
    // Called for its side effect: Row is loaded with the record, while the key stays empty. A
    // position outside 1 to RecordCount leaves Row as it was.
    if (position >= 1 && position <= RecordCount) ReadRecord(position);
    return {};
}

// The first column is the row's record number, what a header's first row index points at.
std::string TfPVRadk::RowText(int n) {
    ReadDisplayRecord(n);
    UnpackDisplayRecord();
    // The record number replaces column 1, so the loop starts at 2; ColumnText counts from 0,
    // hence the i - 1.
    std::string text = FormatPic("######", n) + " ";
    for (int i = 2; i <= FieldCount && i <= static_cast<int>(ColumnText.size()); ++i)
        text += ColumnText[static_cast<std::size_t>(i - 1)] + " ";
    return text;
}

void TfPVRadk::ShowFormHelp(int field) {
    static const char* const kTopics[] = {"Příjem"_utf8, "Příjem"_utf8, "Číslo skladu"_utf8, "Druh", "Skladová položka"_utf8};
    // Fields 1 to 4 have their own topic; any other number falls back to entry 0.
    ShowHelpTopic("\\sk\\sk", Utf8ToCp1250(kTopics[field >= 1 && field <= 4 ? field : 0]));
}
