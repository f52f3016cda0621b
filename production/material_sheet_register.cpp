/*
 * Runs the register of material sheets: a list over ml01h.dta, the editor of one header and,
 * behind it, the editor of that sheet's rows. OpenSheetRegister takes the header file exclusively
 * and CloseList sorts it and gives it back, so all changes fall between the two. Confirming a
 * header first runs EditRows, which writes the rows and puts their count and address into the
 * header; only then does StoreHeader write the header. MainBuffer points at Header and
 * DisplayBuffer at Shown; PackRecord and UnpackRecord carry values between record and display
 * form.
 */
#include "production/material_sheet_register.h"

#include "documents/editor_boxes.h"
#include "documents/rows_editor.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "production/header_row_pairs.h"
#include "production/pair_reader.h"
#include "production/material_sheet_prints.h"
#include "production/material_sheet_rows.h"
#include "production/pair_editing.h"
#include "production/pair_rows.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/layout_conversion.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"
#include "stock/item_register.h"
#include "stock/record_sort.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Numbered from 1, and the last value equals kSheetFields. ConfirmEditor loops from type to
// product, so the three key fields must stay next to each other.
enum tMaterialSheetRegisterSheetField {
    kMaterialSheetRegisterType = 1, kMaterialSheetRegisterWarehouse, kMaterialSheetRegisterProduct, kMaterialSheetRegisterName, kMaterialSheetRegisterUnit, kMaterialSheetRegisterCentre, kMaterialSheetRegisterPackingLine, kMaterialSheetRegisterOutput, kMaterialSheetRegisterRowCount, kMaterialSheetRegisterAddress,
};
constexpr int kSheetFields = 10;

// What the warehouse box holds while it has not been filled in.
constexpr const char* kNoWarehouse = "00000";

const tPair& Sheets() { return PairOf(tPairKind::MaterialSheets); }

// The row file in the current layout. The older layout's description is not shipped, so the
// conversion runs only where an installation brings it.
void ConvertOlderRows() {
    // A file of at most two bytes holds no row to convert.
    if (FileLength(DataPath(kMaterialSheetRowFile)) <= 2) return;
    std::string older = ProgPath("\\dlib\\mlrp8.pol");
    if (FileLength(older) < 0) return;
    ConvertDataFile("ml01r,dta", kMaterialSheetRowFile, older, ProgPath("\\dlib\\mlrp.pol"));
}

}  // namespace

TfMLH::TfMLH() : TfSoub("fMLH") { Label1.Visible = false; }

// One form for the whole program, built at the first call.
TfMLH& fMLH() {
    static TfMLH form;
    return form;
}

// Recipe type, warehouse and item number of the stock item last picked in FieldChanged, empty
// before the first pick. It outlives the editor, so the next pick starts from the same item.
std::string& LastPickedSheetKey() {
    static std::string key;
    return key;
}

bool TfMLH::OpenSheetRegister() {
    // A register of another workstation holds the file exclusively: a shared open would wait.
    if (!LockHolder(DataPath(kMaterialSheetHeaderFile)).empty()) {
        ShowWarning("Se souborem se pracuje"_cp);
        return false;
    }
    // Must come before the window opens the file, so that the register does not start on what an
    // interrupted sort left behind.
    RecoverPairSwitch(PairOf(tPairKind::MaterialSheets), tPairLocking::Shared);
    // From here on the window's record functions work directly on Header and Shown, which
    // therefore must not be replaced by other objects, only assigned.
    MainBuffer = reinterpret_cast<uint8_t*>(&Header);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    tFieldList& f = FieldDescriptors;
    f.Allocate(kSheetFields);
    // Three lines, so that every field and the OK button fit a screen of 80 columns; a blank
    // after each caption keeps it apart from its value. The address is kept, not shown.
    DefineField(f.Field(kMaterialSheetRegisterType), "Typ rec. ", 2, 1, " ", " ", 0, 0, "");
    DefineField(f.Field(kMaterialSheetRegisterWarehouse), ">Sklad ", 15, 1, "P", "00000", 0, 0, "");
    DefineField(f.Field(kMaterialSheetRegisterProduct), ">Výrobek "_cp, 30, 1, "P", "000000000", 0, 0, "");
    DefineField(f.Field(kMaterialSheetRegisterName), "Název "_cp, 2, 2, " ", Spaces(20), 0, 0, "");
    DefineField(f.Field(kMaterialSheetRegisterUnit), "MJ ", 31, 2, " ", Spaces(4), 0, 0, "");
    DefineField(f.Field(kMaterialSheetRegisterCentre), "Střed "_cp, 41, 2, "P", "00000", 0, 0, "");
    DefineField(f.Field(kMaterialSheetRegisterPackingLine), "Balicí linka "_cp, 2, 3, " ", Spaces(20), 0, 0, "");
    DefineField(f.Field(kMaterialSheetRegisterOutput), "Výkon "_cp, 38, 3, "#######.##R", Spaces(10), 0, 0, "");
    DefineField(f.Field(kMaterialSheetRegisterRowCount), "Poč. položek "_cp, 57, 3, "###W", Spaces(3), 0, 0, "");
    DefineField(f.Field(kMaterialSheetRegisterAddress), "adresa ", 57, 2, "######I", Spaces(6), 0, 0, "");
    CounterSetup = kCounterSetup;
    std::string caption = "Aktualizace materiálových listů  "_cp;
    Caption = caption;
    OpenRecordWindow(kMaterialSheetHeaderFile, caption,
                     " F3-najdi   F4-Nový ML  F10-Opis ML  Mezera-oprav    Esc-Konec "_cp, caption,
                     " >Enter-Skladové položky Esc-nic "_cp, 1, 1, 99, 25, 0xFDFDD0, 0xFFD0D0, 1, 1, 70, 6, 0xA0FFFF, 0, 1,
                     sizeof(tMaterialSheetHeader), kSheetFields, 1);
    // The test at the start only avoids waiting; another workstation can still take the file in
    // between, so this lock decides. On failure the base CloseList is called, because the one of
    // this class would sort a file that is not held.
    if (!LockExclusive(DataFilePath)) {
        TfSoub::CloseList();
        ShowWarning("Se souborem se pracuje"_cp);
        return false;
    }
    // Name and unit are taken from the stock item and the row count from the row editor.
    for (int field : {kMaterialSheetRegisterName, kMaterialSheetRegisterUnit, kMaterialSheetRegisterRowCount}) FieldState[static_cast<std::size_t>(field)] = 0;
    FieldState[kMaterialSheetRegisterAddress] = -1;
    // An empty header is packed once and its bytes are kept; NewRecord copies them, so that a new
    // sheet starts with nothing left from the record shown before.
    Header = tMaterialSheetHeader{};
    PackRecord();
    Template.assign(MainBuffer, MainBuffer + RecordLength);
    // Switched off only once the lock is held, as the early returns above do not switch it on
    // again; CloseList does.
    gProtocolOn = false;
    GoToRecord(1, 1);
    // An empty SKLETNOR stands for the winter norms, any other value for the summer ones.
    Label1.Caption = GetJobParamIn(DataPath(""), "SKLETNOR").empty() ? "Nyní platí zimní normy"_cp : "Nyní platí letní normy"_cp;
    Label1.Visible = true;
    return true;
}

void TfMLH::SortSheets() {
    if (RecordCount <= 1) return;
    tRecordSort sort;
    sort.Key = [](const uint8_t* record) {
        // Filled with zero bytes to the full 15 characters, so that all sort keys have equal
        // length and a shorter key comes before a longer one that begins with it.
        std::string key = PairKey(Sheets(), record);
        key.resize(static_cast<std::size_t>(Sheets().KeyCapacity), '\0');
        return key;
    };
    sort.Keep = [](const uint8_t* record) {
        tMaterialSheetHeader header;
        std::memcpy(static_cast<void*>(&header), record, sizeof header);
        // The sort drops empty headers. Headers with the deleted mark are not tested here and keep
        // their place in the order.
        return header.Product.Get() != "000000000";
    };
    SortWindowFile(*this, sort);
}

void TfMLH::CloseList() {
    // The sort needs the file open and still locked, so it comes before the base CloseList. When
    // nothing is open it is skipped.
    if (DataFile.IsOpen()) SortSheets();
    Label1.Visible = false;
    TfSoub::CloseList();
    gProtocolOn = true;
}

void TfMLH::AfterRedraw() {
    // Placed two characters behind the counter's text and worked out at every redraw, since that
    // text changes its length: 10 characters of width 8 put the label 96 to the right of the
    // counter's left edge.
    Label1.SetBounds(lKolik.Left + static_cast<int>(lKolik.Caption.size() + 2) * CharWidth, lhled.Top, 24 * CharWidth,
                     RowHeight);
}

bool TfMLH::HeaderAt(int position, tMaterialSheetHeader& header) { return ReadAtPosition(*this, position, &header); }

// Reads into a header of its own, so that PositionOf can go through the file while Header holds
// the sheet being edited. A record that cannot be read gives an empty key.
std::string TfMLH::RecordKey(int position) {
    tMaterialSheetHeader header;
    return HeaderAt(position, header) ? PairKey(Sheets(), &header) : std::string();
}

std::string TfMLH::SearchText(int n) {
    tMaterialSheetHeader header;
    if (!HeaderAt(n, header)) return {};
    // Accents are removed before upper-casing, so the name part of the text is in plain capitals.
    return header.Product.Get() + UpperCz(StripAccents(header.Name.Get()));
}

void TfMLH::NewRecord(int) {
    if (!DataFile.IsOpen()) return;
    std::copy(Template.begin(), Template.end(), MainBuffer);
    IsNew = true;
    // Positions count from 1, so 0 matches no sheet in the duplicate test of CheckProduct.
    EditedPosition = 0;
    UnpackRecord();
    ShowRecordEditor();
    if (!EditorCancelledFlag) StoreHeader();
    Redraw();
}

void TfMLH::EditRecord() {
    // The header is read again from the file, so the editor does not start from whatever Header
    // held last.
    if (CurrentRecord < 1 || CurrentRecord > RecordCount || !HeaderAt(CurrentRecord, Header)) return;
    IsNew = false;
    EditedPosition = CurrentRecord;
    UnpackRecord();
    SaveOriginalValues();
    ShowRecordEditor();
    if (!EditorCancelledFlag) StoreHeader();
    Redraw();
}

// The register alone writes the file (it holds it exclusively): no check against changes of
// other workstations is due.
void TfMLH::StoreHeader() {
    PackRecord();
    // IsNew may have changed while the editor was open: SwitchToExisting turns a new sheet with a
    // known key into an edit of the sheet found, which is then overwritten at EditedPosition
    // instead of being appended.
    if (IsNew) {
        ReopenDataFile();
        AppendRecord();
        CurrentRecord = RecordCount;
    } else {
        WriteRecord(EditedPosition);
        // A changed key can move the record, so the current position follows the one returned.
        CurrentRecord = ReorderRecord(EditedPosition);
    }
    IsNew = false;
    DataChanged = true;
}

void TfMLH::MarkDeleted() {
    // Overwrites the 21 bytes of PackingLine, offsets 50 to 70, so the packing line's name is lost
    // while Output at 71 stays. Only the buffer changes; writing it is up to the caller.
    std::memcpy(MainBuffer + Sheets().MarkOffset, Sheets().Mark.data(), Sheets().Mark.size());
}

void TfMLH::PrintList(int) {
    if (RecordCount < 1) return;
    // Without marks the current sheet is printed.
    if (MarkedCount == 0) MarkRecord(CurrentRecord);
    std::vector<tMaterialSheetHeader> sheets;
    for (int n = 1; n <= RecordCount; ++n) {
        if (!IsMarked(n)) continue;
        tMaterialSheetHeader header;
        // The headers are collected before printing starts, and each mark is removed even when its
        // header cannot be read.
        if (HeaderAt(n, header)) sheets.push_back(header);
        UnmarkRecord(n);
    }
    MarkedCount = 0;
    PrintSheetListing(sheets);
    Redraw();
}

// ---- The header editor ----

void TfMLH::FieldChanged(int field, std::string& text) {
    if (field == kMaterialSheetRegisterWarehouse || field == kMaterialSheetRegisterProduct) {
        TfSK& items = fSK();
        items.OpenItemRegister();
        items.EditMode = false;
        // The stock key has no recipe type, so the first character is dropped: "L00100000000123"
        // becomes "00100000000123". Without an earlier pick the search starts from what the two
        // boxes hold.
        std::string key = !LastPickedSheetKey().empty() ? LastPickedSheetKey().substr(1)
                                                         : FieldBoxText(*this, kMaterialSheetRegisterWarehouse) + FieldBoxText(*this, kMaterialSheetRegisterProduct);
        // The sign of the result is dropped, so the item register opens at that position either
        // way.
        items.GoToRecord(std::abs(items.FindRecord(key)), 3);
        ShowAndClose(items, [&] {
            items.ReadRecord(items.CurrentRecord);
            const tStockItem& item = items.Item;
            SetFieldBox(*this, kMaterialSheetRegisterWarehouse, item.Warehouse.Get());
            SetFieldBox(*this, kMaterialSheetRegisterProduct, item.ItemNo.Get());
            // Both numbers now come from an existing item, so earlier complaints about them no
            // longer apply.
            FieldWrong[kMaterialSheetRegisterWarehouse] = FieldWrong[kMaterialSheetRegisterProduct] = 0;
            SetFieldBox(*this, kMaterialSheetRegisterName, item.Name1.Get());
            SetFieldBox(*this, kMaterialSheetRegisterUnit, item.Unit.Get());
            LastPickedSheetKey() = FieldBoxText(*this, kMaterialSheetRegisterType).substr(0, 1) + StockKey(&item);
            // The checks in FieldExit look at text, not at the box, so text must take over the
            // picked value.
            text = FieldBoxText(*this, field);
        });
    }
    FieldExit(field, text);
}

void TfMLH::FieldExit(int field, std::string& text) {
    // The base goes first and may change text; the checks below see its result. A failed check
    // sets FieldWrong, which ConfirmEditor tests, and EditorFieldIndex, which names the field to
    // return to.
    TfSoub::FieldExit(field, text);
    switch (field) {
    case kMaterialSheetRegisterType: CheckType(text); break;
    case kMaterialSheetRegisterWarehouse:
        FieldWrong[kMaterialSheetRegisterWarehouse] = 0;
        if (text == kNoWarehouse) {
            ShowWarning("Sklad není vyplněn"_cp);
            FieldWrong[kMaterialSheetRegisterWarehouse] = 1;
            EditorFieldIndex = kMaterialSheetRegisterWarehouse;
        }
        break;
    case kMaterialSheetRegisterProduct: CheckProduct(text); break;
    default: break;
    }
}

void TfMLH::CheckType(std::string& text) {
    // A lower-case "l" or "z" is accepted; text and box both get the capital.
    text = UpperCz(text);
    SetFieldBox(*this, kMaterialSheetRegisterType, text);
    FieldWrong[kMaterialSheetRegisterType] = 0;
    if (text == "L" || text == "Z") return;
    ShowWarning("Typ receptury může být pouze L nebo Z"_cp);
    FieldWrong[kMaterialSheetRegisterType] = 1;
    EditorFieldIndex = kMaterialSheetRegisterType;
}

// The product must be a stock item; a key that already has a sheet brings that sheet into the
// editor, so that one key never gets two sheets from here.
void TfMLH::CheckProduct(std::string& text) {
    std::string warehouse = FieldBoxText(*this, kMaterialSheetRegisterWarehouse);
    // An unfilled warehouse has already been reported when its own field was left, so the stock
    // test is skipped.
    if (warehouse != kNoWarehouse) {
        tStockItem item = LookUpStockItem(warehouse + text);
        // A miss shows in the returned item having another key than the one asked for.
        if (StockKey(&item) != warehouse + text) {
            // Nine zeros mean that no product was entered yet: the field is refused without a
            // message.
            if (text != "000000000")
                ShowWarning("Skladová položka "_cp + warehouse + "/" + text + " není založena"_cp);
            FieldWrong[kMaterialSheetRegisterWarehouse] = 1;
            EditorFieldIndex = kMaterialSheetRegisterWarehouse;
            return;
        }
        SetFieldBox(*this, kMaterialSheetRegisterName, item.Name1.Get());
        SetFieldBox(*this, kMaterialSheetRegisterUnit, item.Unit.Get());
    }
    int found = PositionOf(FieldBoxText(*this, kMaterialSheetRegisterType).substr(0, 1) + warehouse + text);
    // A sheet being edited finds itself at EditedPosition; that is no duplicate.
    if (found >= 1 && (IsNew || found != EditedPosition)) SwitchToExisting(found, text);
    FieldWrong[kMaterialSheetRegisterProduct] = 0;
}

// Every header is looked at: the file is in key order only up to the sheets appended since
// the register was last closed.
int TfMLH::PositionOf(const std::string& key) {
    for (int n = 1; n <= RecordCount; ++n)
        if (RecordKey(n) == key) return n;
    return 0;
}

void TfMLH::SwitchToExisting(int position, std::string& text) {
    // What was typed for the new sheet is replaced by the stored one. The values go from record to
    // display form and then to the boxes, so UnpackRecord must precede ValuesToEditor; text
    // follows for the caller's box.
    if (!HeaderAt(position, Header)) return;
    UnpackRecord();
    ValuesToEditor();
    IsNew = false;
    EditedPosition = position;
    CurrentRecord = position;
    text = Header.Product.Get();
}

void TfMLH::ConfirmEditor() {
    // With a wrong key field the base method takes over at once and the rows are not opened.
    for (int i = kMaterialSheetRegisterType; i <= kMaterialSheetRegisterProduct; ++i)
        if (FieldWrong[static_cast<std::size_t>(i)] > 0) return TfSoub::ConfirmEditor();
    // EditRows works from Header, so the typed values must reach it first.
    EditorToValues();
    PackRecord();
    EditRows();
    TfSoub::ConfirmEditor();
}

void TfMLH::EditRows() {
    std::string path = DataPath(kMaterialSheetRowFile);
    // Held until the method ends, so the length read below is still the end of the file when new
    // rows are appended there.
    tFileLock lock(path, "");
    ConvertOlderRows();
    tHostFile rowFile;
    // The first sheet ever stored finds no row file, so it is created.
    if (int error = rowFile.Open(path, O_RDWR | O_CREAT)) throw tIoError(error, path);
    tMaterialSheetHeader sheet = Header;
    std::vector<tMaterialSheetRow> before;
    int32_t rowsInFile = 0;
    {
        tPairFile<tMaterialSheetHeader> pair(tPairLocking::UnderPairLock);
        before = pair.Rows(sheet);
        rowsInFile = pair.RowCount();
    }
    WriteWorkFile(kSheetRowsWork, SheetRowBytes(before));
    // Deletes the work file on every way out from here, an exception included.
    struct tWorkFile {
        ~tWorkFile() { DeleteFiles(DataPath(kSheetRowsWork)); }
    } workFile;

    TfMLR& rows = fMLR();
    rows.OpenSheetRows(sheet);
    ShowAndClose(rows);
    std::vector<tMaterialSheetRow> edited = WorkRecords<tMaterialSheetRow>(kSheetRowsWork);
    // Each share depends on the sum of all raw materials, so one changed row means recomputing
    // them all.
    RecomputeShares(edited);
    SortSheetRows(edited);

    // A block outside the row file read as none, so rows for it always go to the end.
    int32_t start = edited.size() <= before.size() ? sheet.FirstRow : rowsInFile;
    // With no rows left nothing is written; the header gets count 0 and keeps its address.
    if (!edited.empty()) {
        std::string bytes = SheetRowBytes(edited);
        // The rows are written before the header that will point to them, so if this fails the
        // stored header still has its old count and address.
        if (int error = rowFile.WriteAt(bytes.data(), bytes.size(), int64_t{start} * int64_t{sizeof(tMaterialSheetRow)}))
            throw tIoError(error, path);
    }
    Header = sheet;
    Header.RowCount = static_cast<uint16_t>(edited.size());
    Header.FirstRow = start;
    // StoreHeader packs the display form into Header again, so without this the old count and
    // address would come back.
    UnpackRecord();
    if (!EditorControls.empty()) ValuesToEditor();
}
