/*
 * Picks items from an item file by the user's saved criteria and by bounds, and writes them in the
 * chosen order into a work file for listings and other callers. PrepareItemSelection stores the
 * source and flags and opens the criteria window; closing the window leads to
 * EvaluateItemSelection, which gathers the column values, asks what the flags call for and lets
 * RunSelection read, test, sort and write. Selected and Written carry the outcome back, so callers
 * read them only after CloseList. The flags and the order stay in the window between these steps.
 */
#include "stockreports/item_selection.h"

#include "closing/period_files.h"
#include "framework/dialog_results.h"
#include "framework/help_calls.h"
#include "framework/merge_sort.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/item_file_sort.h"
#include "stock/item_selection.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kStoreLock = "SKxxx.DTA";
constexpr int kKeySize = 31;                        // the sort key, a counted string of 30
constexpr int kItemSelectionSortRecordSize = kKeySize + kStockItemSize;  // the key leads, SortKeyLess reads it
constexpr int kItemSelectionWriteBlock = 512;                    // items written to the result in one call

// Each column of the criteria with the item field it is compared with, in the order of the test
// (item number first: it decides most often).
struct tItemColumnTest {
    std::size_t Column;  // index into ItemCriteriaColumns()
    std::size_t ItemOffset;
};
// All columns have to pass, so this order affects speed only, not the result. The numbers are
// positions in ItemCriteriaColumns(): 5 is the designation there, and a column moved in that list
// must be renumbered here.
const tItemColumnTest kItemSelectionTestOrder[] = {
    {1, offsetof(tStockItem, ItemNo)},        {0, offsetof(tStockItem, Warehouse)},
    {5, offsetof(tStockItem, Designation)},   {10, offsetof(tStockItem, Name1)},
    {2, offsetof(tStockItem, Nomenclature)},  {4, offsetof(tStockItem, VatRateNo)},
    {6, offsetof(tStockItem, Group)},         {3, offsetof(tStockItem, Unit)},
    {7, offsetof(tStockItem, RevenueAccount)}, {8, offsetof(tStockItem, RevenueCentre)},
    {9, offsetof(tStockItem, BarCode)},
};

// The items of the result go out in blocks.
class tBlockWriter {
public:
    // The writer keeps a reference to the file, which must stay open until the last Flush. No
    // destructor writes the rest, so without that Flush up to 511 items would be missing from the
    // result.
    explicit tBlockWriter(tRecFile& file) : File(file) { Block.reserve(static_cast<std::size_t>(kItemSelectionWriteBlock) * kStockItemSize); }
    void Put(const char* item) {
        Block.append(item, kStockItemSize);
        ++Count;
        if (Block.size() >= static_cast<std::size_t>(kItemSelectionWriteBlock) * kStockItemSize) Flush();
    }
    void Flush() {
        WriteRecs(File, Block.data(), static_cast<int32_t>(Block.size() / kStockItemSize));
        Block.clear();
    }
    int Count = 0;

private:
    tRecFile& File;
    std::string Block;
};

// Cuts or fills to exactly width bytes, so text for the screen must already be in the single-byte
// code page for bytes and columns to agree.
std::string FittedText(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

// The quantity as text that sorts as the number does: "-" before "9", and negative quantities
// turned around 50,000,000 so the most negative comes first.
std::string QuantityKey(double q) {
    // For example -100 becomes -49,999,900 and -3 becomes -49,999,997, so -100 sorts first, as it
    // should. This holds for quantities above -50,000,000. Zero and positive quantities get "9" in
    // the sign place and follow all the negative ones.
    std::string text = FormatPic("-##########.##", q >= 0 ? q : -(q + 50'000'000));
    if (text[0] == ' ') text[0] = '9';
    return text;
}

}  // namespace

const std::vector<tCriterionColumn>& ItemCriteriaColumns() {
    using K = tCriterionKind;
    // The position of a column here is also its index in ColumnTests and in
    // kItemSelectionTestOrder, and the window's declared fields follow the same order and widths.
    // A column inserted or moved has to be changed in all of these places.
    static const std::vector<tCriterionColumn> columns = {
        {offsetof(tItemCriteria, Warehouse), 5, K::Wildcard},       {offsetof(tItemCriteria, ItemNo), 9, K::Wildcard},
        {offsetof(tItemCriteria, Nomenclature), 9, K::Wildcard},    {offsetof(tItemCriteria, Unit), 4, K::Text},
        {offsetof(tItemCriteria, VatRateNo), 2, K::Wildcard},       {offsetof(tItemCriteria, Designation), 15, K::Wildcard},
        {offsetof(tItemCriteria, Group), 3, K::Wildcard},           {offsetof(tItemCriteria, RevenueAccount), 6, K::Wildcard},
        {offsetof(tItemCriteria, RevenueCentre), 5, K::Wildcard},   {offsetof(tItemCriteria, BarCode), 16, K::Wildcard},
        {offsetof(tItemCriteria, Name), 20, K::Text},
    };
    return columns;
}

bool tItemBounds::Contain(const tStockItem& item) const {
    // Both ends belong to the range: an item priced 100 passes with 100 as the lower or as the
    // upper bound. All five figures must lie within their ranges.
    auto within = [](double x, double from, double to) { return x >= from && x <= to; };
    return within(item.Price, PriceFrom, PriceTo) && within(item.SalesPrice1, Sales1From, Sales1To) &&
           within(item.SalesPrice2, Sales2From, Sales2To) && within(item.Value, ValueFrom, ValueTo) &&
           within(item.Quantity, QuantityFrom, QuantityTo);
}

std::string ItemSelectionKey(const tStockItem& item, char order, const tDesignationPart& part) {
    std::string warehouse = Padded(item.Warehouse), number = Padded(item.ItemNo);
    std::string key;
    switch (order) {
    // After the five places of the warehouse, 25 characters of the name fit into the key. The item
    // number is not part of it, so names alike that far give equal keys.
    case '2': key = warehouse + UpperCz(Padded(item.Name1)); break;
    case '3': key = warehouse + UpperCz(Padded(item.Nomenclature)) + number; break;
    case '4':
        // Position counts from 1: position 3 and length 4 take characters 3 to 6. It must be at
        // least 1, because 0 would wrap round to a huge offset and substr would throw.
        key = warehouse + Padded(item.Designation).substr(static_cast<std::size_t>(part.Position - 1),
                                                          static_cast<std::size_t>(part.Length)) + number;
        break;
    case '5': key = warehouse + QuantityKey(item.Quantity) + number; break;
    case '6': key = number + warehouse; break;
    default: key = warehouse + number; break;
    }
    // The sort record has room for 30 characters of key, so anything longer is cut here; in order
    // 5 the warehouse, the 14-place quantity and the item number take 28.
    return key.substr(0, 30);
}

// ---- The window ----

TfSKVK::TfSKVK() : tCriteriaWindow("fSKVK", ItemCriteriaColumns(), &Record, sizeof Record) {}

std::string CriteriaFileName() { return "skvk" + gUserCode + ".dta"; }

void TfSKVK::PrepareItemSelection(const std::string& sourceFile, const std::string& flags) {
    SourceFile = sourceFile;
    // Five places, padded so that each can be indexed: the first, "$" or blank, allows the warning
    // that nothing was found; the second, "1", asks the bounds; the third is the order, "0" to ask
    // for it; the fourth, "1", applies the criteria and bounds; the fifth, "1", requests the
    // copies of the sort indexes. "$1010" thus warns, asks the bounds and the order, and tests the
    // items.
    Flags = FittedText(flags, 5);
    std::string fileName = CriteriaFileName();
    if (!MakeCriteriaFile(fileName)) return;
    Order = Flags[2];
    if (Flags[4] == '1') gSelActive = true;
    // The question about zero quantities is put only together with the bounds, so a "no" from an
    // earlier use of the window must not carry over to a selection that does not ask.
    IncludeZeroQuantity = true;

    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(11);
    struct tDeclared {
        int Column;
        const char* Type;
        std::size_t Width;
        const char* Ruler;
        const char* Heading;  // UTF-8
    };
    // Eleven entries to match the Allocate and the loop below. The wildcard columns carry a ruler
    // numbering their places; the two text columns, MJ and Název, have an empty one, which also
    // turns off its position in DefineField.
    const tDeclared declared[] = {{2, " ", 5, "12345", "Sklad"},
                                  {9, " ", 9, "123456789", "Čís.pol."_utf8},
                                  {20, " ", 9, "123456789", "Nomenklat"},
                                  {31, "X", 4, "", "MJ"},
                                  {36, " ", 2, "12", "DS"},
                                  {40, " ", 15, "123456789012345", "Označení"_utf8},
                                  {58, " ", 3, "123", "Sku"},
                                  {63, " ", 6, "123456", "Účet"_utf8},
                                  {71, " ", 5, "12345", "Střed"_utf8},
                                  {78, " ", 16, "1234567890123456", "Čárový kód"_utf8},
                                  {97, "X", 20, "", "Název"_utf8}};
    Headings.clear();
    for (int i = 1; i <= 11; ++i) {
        const tDeclared& d = declared[i - 1];
        Headings.push_back(Utf8ToCp1250(d.Heading));
        DefineField(FieldDescriptors.Field(i), "", d.Column, 1, d.Type, Spaces(static_cast<int>(d.Width)),
                    *d.Ruler ? d.Column : 0, *d.Ruler ? 2 : 0, d.Ruler);
    }
    PresetHeads = true;
    ColumnCount = 1;
    // Over the values of a row, and as wide as a row (each value and two blanks): the one
    // column is as wide as its heading.
    std::size_t rowWidth = 0;
    // The values take 94 places and the gaps 22, which makes a row of 116; with the five added
    // below, the window needs 121 character widths.
    for (const tDeclared& d : declared) rowWidth += d.Width + 2;
    ColumnHeads = {FittedText("Sklad  Čís.pol.   Nomenklat  MJ    DS  Označení         Sku  Účet    Střed  Čárový kód        Název"_cp,
                           rowWidth)};
    OpenRecordWindow(fileName, "Ravoro",
                     " Mezera-oprav  Esc-Konec  F5-uspořádání kritérií F7-výmaz řádku  F8-výmaz všech kritérií "_cp,
                     " Výběrové kritérium "_cp, " F2-zápis  Esc-nic "_cp, 1, 2, 113, 25, 0xF0F0F0, 0x000000, 1, 5, 106, 9,
                     0xE0E0E0, 0x000000, 9999, sizeof(tItemCriteria), 11, -1);
    Caption = "Výběrová kritéria pro výběr skladových položek "_cp;
    // A row is wider than the list box: the window takes its width where the screen has it,
    // so the name criterion is seen whole (the mark column, the scroll bar and the frame beside).
    int areaWidth = 0, areaHeight = 0;
    Application().WorkAreaSize(areaWidth, areaHeight);
    int needed = (static_cast<int>(rowWidth) + 5) * CharWidth;
    if (Width < needed) SetBounds(Left, Top, std::min(areaWidth, needed), Height);
    sgRol.Font = {"Courier", 10, 0, clBlack};
    EditMode = true;
    Prepared = true;
}

// ---- The selection ----

bool TfSKVK::MatchItemCriteria(const tStockItem& item) const {
    // Fields are read by offset from the item's raw bytes, which lets one loop serve all columns.
    const char* bytes = reinterpret_cast<const char*>(&item);
    const std::vector<tCriterionColumn>& columns = ItemCriteriaColumns();
    for (const tItemColumnTest& test : kItemSelectionTestOrder) {
        const std::vector<std::string>& values = ColumnTests[test.Column];
        if (values.empty()) continue;
        const tCriterionColumn& column = columns[test.Column];
        // Every criteria column is as wide as its item field.
        std::string field = GetCountedString(bytes + test.ItemOffset, column.Capacity);
        bool passes = false;
        // One matching value is enough within a column, while each filled column must pass. Rows
        // are therefore not matched as units: with warehouse 00001 and group 010 in one row and
        // 00002 and 020 in another, an item of warehouse 00001 in group 020 passes too.
        for (const std::string& value : values) {
            passes = column.Kind == tCriterionKind::Wildcard ? MatchesWildcard(field, value, column.Capacity)
                                                              : MatchesText(field, value);
            if (passes) break;
        }
        if (!passes) return false;
    }
    return true;
}

void TfSKVK::AskBounds() {
    PromptFields(35, 12, NoDialogCallback, "Zadejte hranice hodnot pro výběr"_cp,
                 {"Skladová cena od"_cp, "           0.00", "Skladová cena do"_cp, "   9 999 999.99",
                  "Prodejní cena 1 od"_cp, "           0.00", "Prodejní cena 1 do"_cp, "   9 999 999.99",
                  "Prodejní cena 2 od"_cp, "           0.00", "Prodejní cena 2 do"_cp, "   9 999 999.99", "Hodnota od",
                  " -99 999 999.99", "Hodnota do", "  99 999 999.99", "Množství od "_cp, "-99 999 999.999",
                  "Množství do"_cp, " 99 999 999.999"});
    // The answers are assigned by position, so this list must keep the order of the prompts above:
    // from and to for each figure in turn.
    double* bounds[] = {&Bounds.PriceFrom,  &Bounds.PriceTo,  &Bounds.Sales1From,   &Bounds.Sales1To,
                        &Bounds.Sales2From, &Bounds.Sales2To, &Bounds.ValueFrom,    &Bounds.ValueTo,
                        &Bounds.QuantityFrom, &Bounds.QuantityTo};
    for (std::size_t i = 0; i < 10; ++i) *bounds[i] = StrToReal(gAnswers[i]);
    IncludeZeroQuantity = AskYesNo(35, 12, "Vybírat také položky s nulovým množstvím ?"_cp);
}

// Files kept in warehouse + item order: a closing's archive, the central items, and sk03.dta
// while nothing was appended since its last sort (the counter, then the file itself, which a
// power cut can leave with appended items the counter lost).
bool TfSKVK::SourceInKeyOrder() const {
    // A wrong "true" would let RunSelection skip the sort and write an unordered result, while a
    // wrong "false" only costs a sort. That is why an unknown name counts as unsorted. The counter
    // is tested first, and the file is checked only when it is 0.
    std::string name = UpperCz(SourceFile);
    if (name.rfind("SKN3", 0) == 0 || name == "=SK04C.WRK") return true;
    if (name != "SK03.DTA") return false;
    return StrToInt0(GetJobParamIn(DataPath(""), "SK03").substr(0, 5)) == 0 && ItemFileInKeyOrder(SourceFile);
}

void TfSKVK::EvaluateItemSelection(bool compactOnly) {
    std::vector<std::string> rows = CompactRows();
    if (compactOnly) return;
    Criteria = rows;
    ColumnTests.clear();
    for (const tCriterionColumn& column : ItemCriteriaColumns()) ColumnTests.push_back(ColumnValues(column, Criteria));

    // Reset on each evaluation, so bounds typed for an earlier selection do not limit one that
    // asks for none.
    Bounds = tItemBounds{};
    if (Flags[1] == '1') AskBounds();
    if (Order == '0') {
        int chosen = PickFromList(35, 12, NoDialogCallback, " Třídit podle"_cp,
                                  {"Skladů a položek"_cp, "Skladů a názvů"_cp, "Skladů a nomenklatur"_cp,
                                   "Skladů a označení"_cp, "Skladů a množství"_cp, "Položek a skladů"_cp});
        // Choices 1 to 6 become the order characters "1" to "6"; any other answer falls back to
        // warehouse and item number.
        Order = chosen >= 1 && chosen <= 6 ? static_cast<char>('0' + chosen) : '1';
    }
    if (Order == '4') DesignationPart = AskDesignationPart();

    int result = RunSelection();
    // Selected counts matches before zero quantities are dropped. If all matches have zero
    // quantity there is no warning, but Written stays 0 and the listings are not switched to the
    // result.
    if (Selected == 0) {
        if (Flags[0] == '$' || Flags[0] == ' ')
            ShowWarning("Podle zadaných kritérií nenalezeny žádné skladové položky"_cp);
        return;
    }
    if (gSelActive) CopySortIndexes();
    if (result != 0) {
        // The result is incomplete: nothing of it is kept, and the listings go on with what they
        // read before.
        Written = 0;
        tRecFile out;
        OpenRecFile(out, kItemSelectionFile, "O", kStockItemSize);
        CloseRecFile(out);
        ShowWarning("Třízení skončilo chybou "_cp + FormatPic("###", result));
        return;
    }
    // Only these two flag strings turn the listings over to the result; other callers go by
    // Written. With "$0610" the order is fixed at 6 and no bounds are asked.
    bool forListings = Flags == "$1010" || Flags == "$0610";
    if (forListings && Written > 0) {
        gListingItemFile = kItemSelectionFile;
        gSelOrder = std::string(1, Order);
    }
}

// Reads the source once and writes what passes into =sk03v.wrk: straight in order 1 from a
// file in key order, else through the sort. The sort's result, 0 or its error.
int TfSKVK::RunSelection() {
    // Cleared before any early return, so a source or result that cannot be opened reports nothing
    // found instead of the previous counts. A source that fails to open also leaves the earlier
    // result file untouched.
    Selected = Written = 0;
    tRecFile source;
    OpenRecFile(source, SourceFile, "I", kStockItemSize);
    if (!source.IsOpen()) return 0;
    ForgetListingSelection();
    tRecFile out;
    OpenRecFile(out, kItemSelectionFile, "O", kStockItemSize);
    if (!out.IsOpen()) return 0;
    tBlockWriter writer(out);
    // Order 1 is the very order of such a file, so its items can be copied as they are read.
    bool straight = Order == '1' && SourceInKeyOrder();
    bool testing = Flags[3] == '1';
    tSrtRecord sort;
    char record[kItemSelectionSortRecordSize];
    // Reading happens inside the sort's input step in both cases. On the straight way the items go
    // directly to the writer, the sort receives no records, and the output step has nothing to
    // add.
    sort.SortInput = [&] {
        tStockItem item;
        while (!RecEof(source)) {
            ScanRec(source, &item);
            // Without the fourth flag each item passes here and neither criteria nor bounds count,
            // but the zero-quantity rule below still applies.
            if (testing && !(MatchItemCriteria(item) && Bounds.Contain(item))) continue;
            ++Selected;
            // Anything nearer to zero than 0.001 counts as zero, on either side: 0.0004 is
            // dropped, -0.01 stays.
            if (!IncludeZeroQuantity && std::fabs(static_cast<double>(item.Quantity)) < 0.001) continue;
            if (straight) {
                writer.Put(reinterpret_cast<const char*>(&item));
                continue;
            }
            // The record is the counted key in the first 31 bytes, then the item's unchanged
            // bytes. The output step skips the key by the same offset, so both must use kKeySize.
            PutCountedString(record, kKeySize - 1, ItemSelectionKey(item, Order, DesignationPart));
            std::memcpy(record + kKeySize, &item, kStockItemSize);
            sort.SortPut(record);
        }
        CloseRecFile(source);
    };
    sort.SortLess = SortKeyLess;
    sort.SortOutput = [&] {
        while (!sort.SortDone()) {
            sort.SortGet(record);
            writer.Put(record + kKeySize);
        }
    };
    int result = sort.RunSort(kItemSelectionSortRecordSize);
    // Writes the last, partly filled block and must come before the file is closed: of 1000 items,
    // 512 went out by themselves and 488 go out here.
    writer.Flush();
    Written = writer.Count;
    CloseRecFile(out);
    return result;
}

void TfSKVK::CopySortIndexes() {
    for (char k : {'1', '2', '3'}) {
        std::string copy = DataPath(std::string("=sk03v.wr") + k);
        // The old copy goes even when there is no index to replace it, so that an index of an
        // earlier state is not left beside the new result.
        DeleteFiles(copy);
        std::string index = DataPath(std::string("sk03.dt") + k);
        if (FileLength(index) > 1) CopyFile(index, copy);
    }
    // The request holds for one selection; the next must ask again through its fifth flag.
    gSelActive = false;
}

TfSKVK& fSKVK() { return TheForm<TfSKVK>(); }

void SelectItemsForListings() {
    // Held to the end of the function, so the lock covers editing the criteria as well as the
    // selection made on closing.
    tFileLock store(DataPath(kStoreLock), "");
    TfSKVK& window = fSKVK();
    window.PrepareItemSelection(PeriodItemFile(), "$1010");
    window.ShowModal();
    window.CloseList();
}

namespace {

class tCriteriaSelection : public tItemSelection {
public:
    bool PrepareItemSelection(const std::string& sourceFile, const std::string& letters, bool show) override {
        TfSKVK& window = fSKVK();
        window.PrepareItemSelection(sourceFile, letters);
        // Without showing the window the selection runs on the criteria rows already saved, though
        // questions called for by the letters still appear.
        if (show) window.ShowModal();
        window.CloseList();
        return window.Written > 0;
    }
};

}  // namespace

void InstallItemSelection() {
    // Static because SetItemSelection is given its address, which has to stay valid after this
    // function returns.
    static tCriteriaSelection selection;
    SetItemSelection(&selection);
}
