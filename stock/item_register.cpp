/*
 * Runs the item register window: opens the item file with its valuation and reservations, draws
 * and orders the list, finds scanned codes, and re-sorts on leaving. Policy.Second splits the
 * behaviour: the first register takes the current item file, has the refresh timer and
 * conversions, and does the sorting and index repair at close, while the second opens the file it
 * is given and does none of these. StartOpenedFile clears the mode and sort flags, so the
 * functions at the end set them after opening. CloseList then acts on those flags, which is how
 * ResortItemRegister sorts without showing the window.
 */
#include "stock/item_register.h"

#include "framework/data_file.h"
#include "framework/options_list.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/search_sort.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_fields.h"
#include "stock/item_file_sort.h"
#include "stock/item_lookup.h"
#include "stock/reservations.h"
#include "stock/stock_groups.h"
#include "stock/stock_services.h"

#include <cstring>

namespace {
const tColor kItemRegisterListColour = Rgb(208, 208, 255);
const tColor kItemRegisterEditorPaper = Rgb(208, 255, 208);

// The installation whose users keep the designation where others keep the nomenclature.
int DesignationInstallNo() { return StrToInt0(InstallationSetting("DesignationInstallNo", "381")); }
bool SwappedColumns() { return gInstallNo == DesignationInstallNo(); }

std::string DataFolderPath() { return DataPath(""); }

void ApplyValuation(const tWarehouseState& state) {
    gAveragePrices = state.Valuation.Get() == "A";
    // SKPRUM is written only for average prices; the other valuation leaves the parameter as it
    // is.
    if (gAveragePrices) SetJobParamIn(DataFolderPath(), "SKPRUM", "A");
}
}  // namespace

// Both sides of a comparison must pass through this form. It is 16 characters long: "abc" becomes
// "ABC" and 13 blanks, and a longer code is cut.
std::string BarCodeSortForm(const std::string& code) {
    std::string s = StripAccents(UpperCz(code));
    s.resize(16, ' ');
    return s;
}

TfSK::TfSK(tItemRegisterPolicy policy) : TfSoub(policy.Name), Policy(std::move(policy)) {
    c1.Caption = "Stav skupin pro výrobu"_cp;
    c1.OnClick = [this](tMenuItem&) { c1Click(); };
    // The second register gets only the group menu action; the two conversions and the refresh
    // timer belong to the first.
    if (!Policy.Second) {
        A1.Caption = "Přepočet na EURa"_cp;
        A1.OnClick = [this](tMenuItem&) { A1Click(); };
        b1.Caption = "Vynulování hodnoty u nulových stavů"_cp;
        b1.OnClick = [this](tMenuItem&) { b1Click(); };
        Timer1.OnTimer = [this](tTimer&) { Timer1Timer(); };
        // LookupOnly is read at the moment of showing, so it must be set before that to keep the
        // timer off.
        OnShow = [this](tForm&) { Timer1.SetEnabled(!LookupOnly); };
        OnHide = [this](tForm&) { Timer1.SetEnabled(false); };
    }
}

bool TfSK::IsItemFile() const { return IsCurrentItemFile(*this); }

// ---- Opening ----

// sk02.dta: the valuation of the open period; a data folder without it gets one, asking once.
bool LoadWarehouseState(bool create) {
    std::string path = DataPath(kWarehouseStateFile);
    auto readState = [&] {
        std::string bytes;
        // A file that cannot be read or is shorter than the structure gives false and leaves the
        // valuation as it was.
        if (ReadWholeFile(path, bytes) != 0 || bytes.size() < sizeof(tWarehouseState)) return false;
        tWarehouseState state;
        std::memcpy(&state, bytes.data(), sizeof state);
        ApplyValuation(state);
        return true;
    };
    if (FileLength(path) > 0) {
        tFileLock lock(path, "");
        return readState();
    }
    // The second register comes with create false and so never asks the question or writes the
    // file.
    if (!create) return false;
    tFileLock lock(path, "W");
    // Another workstation may have created it while this one waited for the lock.
    if (FileLength(path) > 0) return readState();
    tWarehouseState state = NewWarehouseState();
    if (Messages().AskYesNo("Přejete si oceńovat zásoby v průměrných cenách"_cp)) {
        state.Valuation.Set("A");
        SetJobParamIn(DataFolderPath(), "SKPRUM", "A");
        gAveragePrices = true;
    } else {
        gAveragePrices = false;
    }
    if (int error = WriteFileAtomically(path, std::string(reinterpret_cast<const char*>(&state), sizeof state)))
        Messages().ShowMessage("Chyba "_cp + std::to_string(error) + " " + path);
    // A newly created state starts the closing numbers from the first one.
    gCurrentClosingNo = gSelectedClosingNo = "001";
    return true;
}

// The leading :: picks the free function; without it the method's own name would be found first.
bool TfSK::LoadWarehouseState() { return ::LoadWarehouseState(!Policy.Second); }

void TfSK::OpenItemRegister(const std::string& fileName) {
    // The first register ignores fileName and takes gCurrentItemFile, which the menu functions set
    // before opening.
    std::string file = Policy.Second ? fileName : gCurrentItemFile;
    // Has to come before the field styles and headings below, which depend on gAveragePrices. The
    // second register loads the state only when the data folder has a filled sk03.dta.
    if (!Policy.Second || FileLength(DataPath("sk03.dta")) > 0) LoadWarehouseState();
    ReservationsOn = !GetJobParamIn(DataFolderPath(), "SKREZERV").empty();
    if (ReservationsOn) {
        std::string reservations = "skrez.dta";
        // The work copy of items is paired with its own work copy of reservations, so its reserved
        // quantities do not come from the live file.
        if (Policy.Second && UpperCz(file) == "=SK04C.WRK") reservations = "=skrezc.wrk";
        Reservations().OpenReservations(reservations);
    }
    MainBuffer = reinterpret_cast<uint8_t*>(&Item);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    tItemFieldStyle style;
    style.AveragePrices = gAveragePrices;
    style.CashBookKey = gCashBookMode;
    style.LastIssueColumn = Policy.Second ? 23 : 22;
    DeclareItemFields(*this, style);
    ColumnHeads = ItemColumnTitles(gAveragePrices, gCashBookMode);
    // These headings go with the column exchange in RowText; a change to one needs the same change
    // in the other.
    if (ReservationsOn) {
        ColumnHeads[6] = "Prod.cena1";
        ColumnHeads[7] = "Rez.množství"_cp;
        ColumnHeads[8] = gAveragePrices ? "Prům. cena"_cp : "Skl. cena";
    }
    if (!Policy.Second && SwappedColumns()) std::swap(ColumnHeads[3], ColumnHeads[11]);
    ColumnCount = kItemFieldCount;
    PresetHeads = true;
    CounterSetup = kCounterSetup;
    std::string helpLine =
        " F3-najdi F4-přidej Mezera-oprav  F5-Skl.karta Esc-Konec Alt F1 F2 F3 Seřadit dle Názvu-1, Nomenkl., "
        "Označ. F9-Změna čísel sazeb DPH"_cp;
    OpenRecordWindow(file, "Ravoro", helpLine, " Skladová položka "_cp, " F2-zápis  Enter-Číselník Esc-nic "_cp, 1, 1,
                     114, 25, kItemRegisterListColour, clBlack, 49, 9, 94, 26, kItemRegisterEditorPaper, clBlack, 99999,
                     kStockItemSize + kWithSortIndexes, kItemFieldCount, -1);
    Caption = "Skladové položky "_cp + (gAveragePrices ? "  Oceňování: průměrné ceny   "_cp
                                                        : "  Oceňování:   předem stanovené ceny   "_cp);
    // Clears ForcedSort, NeedsSort and RenumberMode among others, so whoever wants them set must
    // do it after this method returns.
    StartOpenedFile();
    // What the refresh timer shows, from the first paint on.
    lhled.Caption = NewItemsLabel(UnsortedCount);
}

void TfSK::StartOpenedFile() {
    Blank = BlankStockItem(gCashBookMode);
    Item = Blank;
    UnpackRecord();
    PackRecord();
    // The blank item goes through the editor's fields and back, so Blank has the form that packing
    // an untouched record gives.
    Blank = Item;
    ResetEditorState();
    ForcedSort = NeedsSort = false;
    BrowseMode = RenumberMode = false;
    AddingOn = false;
    SkippedItems.clear();
    // Enabled again only by CtrlClick, and so only until the register is next opened.
    A1.Enabled = b1.Enabled = false;
    A1.Visible = b1.Visible = !Policy.Second;
    c1.Visible = true;
    sgRol.Font.Name = "Fixedsys";
    sgRol.Font.Size = 8;
    sgRol.Font.Color = clBlack;
    Search.Reset();
}

// ---- The list ----

std::string TfSK::RecordKey(int position) {
    ReadRecord(position);
    return StockKey(&Item);
}

// The rearranging is done in ColumnText after the base method has filled it; the returned text
// stays the base's.
std::string TfSK::RowText(int n) {
    std::string text = TfSoub::RowText(n);
    if (ReservationsOn) {
        tStockItem shown = StockItemFromBytes(DisplayBuffer);
        // With reservations on, columns 6 and 8 change places and column 7 shows the reserved
        // quantity instead of its own value, formatted with the value field's picture.
        std::string price = ColumnText[6];
        ColumnText[6] = ColumnText[8];
        ColumnText[8] = price;
        double reserved = Reservations().ReservedQuantity(shown.Warehouse.Get(), shown.ItemNo.Get());
        ColumnText[7] = FormatPic(FieldDescriptors.Field(kFieldValue).Picture, reserved);
    }
    // Comes last, on the same two columns as the headings, 3 and 11 counted from zero.
    if (!Policy.Second && SwappedColumns()) std::swap(ColumnText[3], ColumnText[11]);
    return text;
}

void TfSK::ShowPictureOfCurrent() {
    Panel.Visible = false;
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    // Read apart from the buffers: the marks and the editor go on with theirs.
    tStockItem item;
    std::size_t got = 0;
    // CurrentRecord is a place in the list; RowToRecord turns it into the record number, and
    // record 1 lies at offset 0.
    int64_t offset = static_cast<int64_t>(RowToRecord(CurrentRecord) - 1) * kStockItemSize;
    if (DataFile.ReadAt(&item, sizeof item, offset, got) != 0 || got != sizeof item) return;
    std::string number = Padded(item.ItemNo);
    // The picture is named by the last eight characters of the number: 000012345 looks for
    // 00012345.bmp.
    std::string path = DataPath(number.substr(number.size() - 8) + ".bmp");
    if (FileLength(path) < 3) return;
    try {
        Image.LoadFromFile(MapHostPath(path));
    } catch (...) {
        // An unreadable picture is passed over; the panel was hidden at the start and stays so.
        return;
    }
    Image.Stretch = true;
    Panel.Visible = true;
}

// Reopening brings the record count up to date. With room for 20 rows, 12 shown and 15 records now
// in the file, RowsShown grows to 15 before the list is laid out.
void TfSK::Timer1Timer() {
    if (!Showing()) return;
    ReopenDataFile();
    lhled.Caption = NewItemsLabel(UnsortedCount);
    // Reopening does not draw: the items other workstations added appear only on a redraw.
    if (RowsShown < RowsFit) RowsShown = std::min(RowsFit, RecordCount);
    LayoutList();
}

void TfSK::SortByColumn(int column) {
    // Column numbers count from 1 here and from 0 in ColumnHeads, so columns 4 and 12 are the
    // exchanged headings 3 and 11, and their indexes change places too.
    bool swapped = !Policy.Second && SwappedColumns();
    switch (column) {
    case 3: UseSortIndex(1); break;
    case 4: UseSortIndex(swapped ? 3 : 2); break;
    case 12: UseSortIndex(swapped ? 2 : 3); break;
    case 20: UseSortIndex(4); break;
    case 1: case 2: UseNaturalOrder(0); break;
    default: break;
    }
}

// Through the bar-code index, where its entries name exactly the first records: those are
// searched through it, the ones appended after its end one by one, so the answer is the file's
// without a read of it. A hit is read back from the file. False when the index cannot tell.
bool TfSK::FindCodeThroughIndex(const std::string& code, int& record) {
    int entries = SortIndexState[4];
    if (entries < 1 || entries > RecordCount || !SortIndexFiles[4].NamesFirstRecords()) return false;
    // With 990 entries and 1000 records, places 1 to 990 are searched as sorted and the last 10
    // one by one. A short read gives an empty key, which equals no 16-character code.
    int p = FindKey(code, 1, entries, RecordCount - entries, [this](int q) {
        tStockItem item;
        std::size_t got = 0;
        DataFile.ReadAt(&item, sizeof item, static_cast<int64_t>(IndexRecord(4, q) - 1) * kStockItemSize, got);
        return got == sizeof item ? BarCodeSortForm(Padded(item.BarCode)) : std::string();
    });
    // A result of true with record 0 means the code is surely absent, and FindByCode then skips
    // the full read of the file.
    record = p < 1 ? 0 : IndexRecord(4, p);
    return true;
}

// The first record of the file with the code: an index that a crash left missing or out of
// step with its file must not hide a scanned item.
int TfSK::FindCodeInFile(const std::string& code) {
    constexpr int kBlock = 256;
    std::vector<uint8_t> block(static_cast<std::size_t>(kBlock) * kStockItemSize);
    for (int first = 0; first < RecordCount; first += kBlock) {
        std::size_t got = 0;
        if (DataFile.ReadAt(block.data(), block.size(), static_cast<int64_t>(first) * kStockItemSize, got) != 0) return 0;
        // Only whole records that were really read count, so a file shorter than RecordCount says
        // is not read past its end.
        int count = std::min<int>(RecordCount - first, static_cast<int>(got / kStockItemSize));
        for (int i = 0; i < count; ++i) {
            tStockItem item = StockItemFromBytes(block.data() + static_cast<std::size_t>(i) * kStockItemSize);
            // Records number from 1: the fourth one of the second block is 256 + 3 + 1 = 260.
            if (BarCodeSortForm(Padded(item.BarCode)) == code) return first + i + 1;
        }
        if (count < kBlock) return 0;
    }
    return 0;
}

void TfSK::FindByCode() {
    std::string code = BarCodeSortForm(CodeText);
    int record = 0;
    // An all-blank code is not searched, since it would match the first item without a bar code.
    if (code != std::string(16, ' ') && !FindCodeThroughIndex(code, record)) record = FindCodeInFile(code);
    if (record < 1) {
        BeepInfo();
        return;
    }
    int k = SortIndexState[0];
    // GoToRecord wants a place in the list. Under a chosen index k the record number is first
    // turned into its place in that order; in the file's own order the two are the same.
    GoToRecord(k == 0 ? record : IndexSecond(k, record), 3);
}

bool TfSK::SortIndexUsable(int k) { return UseItemIndexFromFile(*this, DataFile, k); }

void TfSK::sgRolMouseDown(tMouseButton button, tShiftState shift, int x, int y) {
    if (Policy.Second) return;  // headings do not sort here, Ctrl + click enables nothing
    TfSoub::sgRolMouseDown(button, shift, x, y);
}

void TfSK::CtrlClick() {
    // Plain Ctrl + click opens the conversions only in the first register, the one that has them.
    if (Policy.Second) return;
    // Only those who may lift restrictions convert a whole item file.
    if (!MayEditRestrictions()) return;
    A1.Enabled = b1.Enabled = true;
}

void TfSK::BeforeEditor() {
    if (EditorForm) {
        EditorForm->Font.Name = "Fixedsys";
        EditorForm->Font.Size = 8;
    }
}

void TfSK::KeyF5(int) {
    if (Policy.Second) return;
    if (RecordCount < 1) {
        Messages().ShowMessage("Pro položku "_cp + Item.Warehouse.Get() + "/" + Item.ItemNo.Get() + " nenalezeny pohyby");
        return;
    }
    // Item may still hold another record from a search or the editor, so the row under the cursor
    // is read before it is handed on.
    ReadRecord(CurrentRecord);
    StockServices().StockCard(Item);
}

void TfSK::KeyF6(int) {
    if (!ReservationsOn || RecordCount < 1) return;
    ReadRecord(CurrentRecord);
    Reservations().ShowForItem(Item.Warehouse.Get(), Item.ItemNo.Get(), Item.Name1.Get());
    // The reservations may have been changed in their window; Redraw reads the sums again.
    Redraw();
}

TfRezervace& TfSK::Reservations() { return Policy.Second ? fRezervace_2() : fRezervace(); }

// The reserved quantities are read once a redraw, not once a row.
void TfSK::Redraw() {
    // RowText asks for a reserved quantity for each row, so the sums must be read before the rows
    // are drawn.
    if (ReservationsOn) Reservations().ReadReservedSums();
    TfSoub::Redraw();
}

// ---- Closing and the re-sort ----

void TfSK::CloseList() {
    // The indexes are closed before the sort moves the records they name, and opened again only
    // after the unfit ones are rebuilt.
    CloseSortIndexes();
    if (!Policy.Second && IsItemFile()) {
        SortAtClose();
        RebuildUnfitIndexes();
    }
    OpenSortIndexes();
    // A NeedsSort still standing after the attempt is kept in SKSAHN, where ResortItemRegister
    // finds it and sets the flag again.
    if (!Policy.Second && NeedsSort) SetJobParamIn(DataFolderPath(), "SKSAHN", "A");
    TfSoub::CloseList();
    Timer1.SetEnabled(false);
    if (ReservationsOn) Reservations().CloseList();
    // Cleared at every close, so ResortItemRegister and OpenItemRegisterFiles set it anew each
    // time.
    LookupOnly = false;
}

void TfSK::SortAtClose() {
    int index = SortIndexState[0];
    // SortItemFile runs as if no index were chosen; the user's choice is put back afterwards.
    SortIndexState[0] = 0;
    if (ForcedSort || NeedsSort) SortItemFile();
    SortIndexState[0] = index;
}

int TfSK::FindItemRecord(const std::string& key) {
    // The record goes into a local item, so a search leaves Item, and with it an edit in progress,
    // untouched.
    tStockItem found;
    return FindInItemFile(*this, Search, key, &found);
}

TfSK& fSK() {
    static TfSK form(tItemRegisterPolicy{false, "fSK"});
    return form;
}

TfSK& fSK1() {
    static TfSK form(tItemRegisterPolicy{true, "fSK1"});
    return form;
}

// ---- The menu action and the main form's label ----

void UpdateStockItems() {
    // Held until the function returns, so it covers the closing, the re-sort and the group file as
    // well as the window.
    tFileLock warehouses(DataPath("SKxxx.DTA"), "");
    gSelectedClosingNo = gCurrentClosingNo;
    if (gCashBookMode) MainFormControls().EnableButton("UCSKL", false);
    gCurrentItemFile = "sk03.dta";
    TfSK& form = fSK();
    form.OpenItemRegister();
    form.EditMode = true;
    form.ShowModal();
    form.CloseList();
    // The register is opened a second time without being shown, this time with ForcedSort set.
    ResortItemRegister();
    SortGroupFile();
}

void RenumberStockItems() {
    // Taken with "W", unlike in UpdateStockItems, because renumbering changes the keys of items.
    tFileLock store(DataPath("SKxxx.DTA"), "W");
    gSelectedClosingNo = gCurrentClosingNo;
    gCurrentItemFile = "sk03.dta";
    TfSK& form = fSK();
    form.OpenItemRegister();
    // Set after opening, which would clear it.
    form.RenumberMode = true;
    form.ListHelpLine = " F3-najdi  Mezera-přečísluj položku  F8-přečísluj sklad   Esc-Konec    Alt F1 F2 F3 "
                        "Seřadit dle Názvu-1, Nomenkl., Označ. "_cp;
    form.ShowModal();
    // The form is a single lasting instance, so the mode is taken off before anything else uses
    // it.
    form.RenumberMode = false;
    form.CloseList();
}

void ResortItemRegister() {
    TfSK& form = fSK();
    form.OpenItemRegister();
    form.LookupOnly = true;
    // Makes CloseList sort even when nothing has asked for it; the sorting itself happens there,
    // and only when the open file is the data folder's sk03.dta.
    form.ForcedSort = true;
    if (!GetJobParamIn(DataFolderPath(), "SKSAHN").empty()) form.NeedsSort = true;
    form.CloseList();
}

void OpenItemRegisterFiles() {
    TfSK& form = fSK();
    form.LookupOnly = true;
    // Opening clears both sort flags, so the close below does not sort; it still rebuilds unfit
    // indexes.
    form.OpenItemRegister();
    // Closed at once: an open register's shared lock would put off every other re-sort.
    form.CloseList();
}
