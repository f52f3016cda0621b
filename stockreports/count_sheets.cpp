/*
 * Prints the stock-taking sheets in three layouts: with the book state and totals, with blank
 * dotted fields, and grouped by main item. Each layout is a subclass of tItemReport that supplies
 * headings, the test for listing an item, the item lines and the closing lines, while the base
 * class runs the report and calls these overrides. A print function builds the sheet, calls Ask to
 * fill Answers and the page-change switch, and then Run, which depends on both. The grouped sheet
 * also needs =sk03.wrk, a copy of sk03.dta sorted by warehouse, bar code and item number, so it
 * runs only when that copy was written without error.
 */
#include "stockreports/count_sheets.h"

#include "closing/warehouse_names.h"
#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/record_file.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/users.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stockreports/item_report_frame.h"
#include "stockreports/unit_recap.h"

#include <fcntl.h>

#include <cstring>

namespace {

// The pictures fix the column widths of the printed lines, so widening one shifts everything to
// its right away from the headings and rules.
constexpr const char* kCountSheetsQuantityPicture = "#########.##-";
constexpr const char* kCountSheetsPricePicture = "#######.##-";
constexpr const char* kSumPicture = "### ### ###.##-";
constexpr const char* kUnitSumPicture = "### ### ###.###-";

// An empty text counts as blank too, since nothing other than a blank is found in it.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The questions every sheet asks, in their order.
struct tCountSheetAnswers {
    int Basis = 0;
    std::string Label;         // of the price column
    bool Zeros = false;        // items of no quantity are listed
    bool Recap = false;        // the recapitulation per unit
    bool PageOnChange = false;
    bool States = false;       // the grouped sheet prints the book state
    std::string Date;          // of the heading, as typed, at least 8 characters
};

// The recapitulation and the book state are asked only for sheets that can print them; otherwise
// their answers keep the default false. The date starts as the work date and may be overtyped for
// the title, while the "Datum:" field of the headings prints WorkDate itself.
tCountSheetAnswers AskCountSheetQuestions(bool recap, bool states = false) {
    tCountSheetAnswers a;
    a.Basis = AskPriceBasis(PriceBasisEntries(false));
    // Bases 2 and 3 take the label of a sales price and 1 that of a stock price; every other value
    // falls back to the plain "Sklad.".
    if (a.Basis == 2 || a.Basis == 3) a.Label = SalesPriceLabel(a.Basis);
    else a.Label = a.Basis == 1 ? StockPriceLabel("Sklad.", " Prům."_cp) : "Sklad.";
    a.Zeros = AskYesNo(35, 12, "Tisknout nulové položky"_cp);
    if (recap) a.Recap = AskYesNo(35, 12, "Tisknout rekapitulaci za MJ");
    a.PageOnChange = AskYesNo(35, 12, " Stránkovat při změně skladu"_cp);
    if (states) a.States = AskYesNo(35, 12, " Tisk stavů položek skladu"_cp);
    std::string date = WorkDate();
    PromptText(35, 12, "Zadejte datum do hlavičky sestavy"_cp, date);
    a.Date = HeadingDate(date);
    return a;
}

std::string CountSheetTitle(const tCountSheetAnswers& a) {
    return gFirmName + "          I N V E N T U R N Í  SOUPIS ZÁSOB    k  "_cp + a.Date + "   ";
}

// The second name when it is not blank, then the designation.
std::string CountSheetSecondLine(const tStockItem& item) {
    std::string name = Padded(item.Name2);
    return (IsBlank(name) ? std::string() : Spaces(10) + name + " ") + Spaces(10) + Padded(item.Designation);
}

std::string CountSheetSignature() {
    return "   Datum provedení inventury:                  Inventuru provedl:                        Odpovědný pracovník:"_cp;
}

// The heading of the sheets of width 130, without its form feed and closing empty line.
std::vector<std::string> BlankSheetHeading(const tCountSheetAnswers& a, const std::string& warehouse, int page,
                                           bool designation) {
    return {CountSheetTitle(a) + "                        Datum: " + WorkDate() + " L:" + IntToStrW(page, 3),
            "Sklad: " + warehouse + Spaces(100) + "Číslo uzávěrky:"_cp + gSelectedClosingNo,
            (designation ? " Čís.pol. Název                Označení        "_cp
                         : " Čís.pol. Název                Nomenklat "_cp) +
                "Posl.P Posl.V " + a.Label + "cena MJ" + "      Inventurní stav        Účetní stav          Rozdíl"_cp,
            FillStr(130, '=')};
}

// An item of a sheet of width 130 up to its unit and the two blanks after it.
std::string BlankSheetLineStart(const tStockItem& item, bool designation) {
    // The caller must have applied the price basis already, because the price is formatted here as
    // it stands in the item.
    return ItemNumberText(item) + " " + Padded(item.Name1) + " " +
           (designation ? Padded(item.Designation) : Padded(item.Nomenclature)) + " " + Padded(item.LastReceipt) + " " +
           Padded(item.LastIssue) + " " + FormatPicX(kCountSheetsPricePicture, item.Price) + Padded(item.Unit) + "  ";
}

// SK53 and its designation variant: the book state, totals per warehouse and in all.
class tSheetWithState : public tItemReport {
public:
    // The flag chooses the designation or the nomenclature column. The designation heading is six
    // characters wider, and Lead grows by the same six, from 40 to 46, so that the totals stay
    // under their columns.
    explicit tSheetWithState(bool designation)
        : tItemReport("SK53", 129), Designation(designation),
          Amount(designation ? "### ### ###.##-" : "###########.##-"), Lead(designation ? 46 : 40) {
        PageBeforeGrandTotal = true;
    }

    // Must run before Run: the answers steer the headings and the choice of items, and
    // PageOnChange is handed on to the base class here.
    void Ask() {
        Answers = AskCountSheetQuestions(true);
        PageOnChange = Answers.PageOnChange;
    }

private:
    bool Designation;
    const char* Amount;
    int Lead;
    tCountSheetAnswers Answers;
    // Gathers quantities per unit for the whole report, across warehouses, and is printed once in
    // Finish.
    tUnitRecap Recap = tUnitRecap::CountSheet();

    std::vector<std::string> Heading() override {
        return {CountSheetTitle(Answers) + "                       Datum: " + WorkDate() + " L:" + IntToStrW(Page, 3),
                "Sklad: " + Warehouse + Spaces(89) + "Číslo uzávěrky:"_cp + gSelectedClosingNo,
                (Designation ? " Čís.pol. Název                Označení        "_cp
                             : " Čís.pol. Název                Nomenklat "_cp) +
                    Answers.Label + "cena MJ      Množství"_cp + "         Částka       Inventurní stav           Rozdíl"_cp,
                FillStr(129, '=')};
    }

    bool Listed(tStockItem& item) override { return Answers.Zeros || IsNonZero(item.Quantity); }

    // The quantity goes to the recapitulation whether or not it was asked for, as Finish decides
    // on printing. The price basis is applied before value and price are read, so that the totals
    // and the printed line follow the same chosen price.
    void Item(tStockItem& item) override {
        Recap.Add(Padded(item.Unit), item.Quantity);
        ApplyPriceBasis(item, Answers.Basis);
        Level1.Add(0, item.Quantity);
        Level1.Add(1, item.Value);
        Print(ItemNumberText(item) + " " + Padded(item.Name1) + " " +
              (Designation ? Padded(item.Designation) : Padded(item.Nomenclature)) + " " +
              FormatPicX(kCountSheetsPricePicture, item.Price) + Padded(item.Unit) + FormatPicX(kCountSheetsQuantityPicture, item.Quantity) +
              FormatPicZ(Amount, item.Value) + "   .................... I .................... ");
        // The designation already stands on the first line here, so the second line carries just
        // the second name, or stays empty to keep two lines per item.
        if (Designation) {
            std::string name = Padded(item.Name2);
            Print(IsBlank(name) ? "" : Spaces(10) + name + " ");
        } else {
            Print(CountSheetSecondLine(item));
        }
    }

    // "Celkem" with its blanks takes 9 characters here and 14 in the grand total; a group of five
    // characters makes up the difference, so both sums start in the same column.
    std::vector<std::string> GroupTotal() override {
        return {FillStr(129, '-'),
                Spaces(Lead) + "Celkem   " + Group + FormatPicD(kSumPicture, Level1[0]) + FormatPicZ(Amount, Level1[1])};
    }

    // Items add to Level1 alone in this class; Level2 is only read here, and its sums come from
    // the base class.
    std::string GrandTotal() override {
        return Spaces(Lead) + "Celkem        " + FormatPicD(kSumPicture, Level2[0]) + FormatPicZ(Amount, Level2[1]);
    }

    void Finish() override {
        tItemReport::Finish();
        // A report that listed no item has no units, so the block is left out even when it was
        // asked for.
        if (Answers.Recap && !Recap.Entries().empty()) {
            // The recapitulation wants a page of its own unless the pages are very long.
            Lines = 100;
            Print("Rekapitulace za druhy jednotek");
            Print("==============================");
            for (const tUnitRecap::tEntry& entry : Recap.Entries())
                Print("     " + entry.Unit + " : " + FormatPicD(kUnitSumPicture, entry.Sum));
            Print("   Celkem : " + FormatPicD(kUnitSumPicture, Recap.Total()));
        }
        // The signature line follows in either case, after the recapitulation or straight after
        // the totals.
        Print("");
        Print(CountSheetSignature());
    }
};

// SK53A and its designation variant: three dotted fields in place of the book state.
class tBlankSheet : public tItemReport {
public:
    explicit tBlankSheet(bool designation) : tItemReport("SK53A", 130), Designation(designation) {}

    void Ask() {
        Answers = AskCountSheetQuestions(false);
        PageOnChange = Answers.PageOnChange;
    }

private:
    bool Designation;
    tCountSheetAnswers Answers;

    std::vector<std::string> Heading() override { return BlankSheetHeading(Answers, Warehouse, Page, Designation); }

    bool Listed(tStockItem& item) override { return Answers.Zeros || IsNonZero(item.Quantity); }

    // The value is not printed or summed on this sheet; the price basis matters only for the price
    // in the line start.
    void Item(tStockItem& item) override {
        ApplyPriceBasis(item, Answers.Basis);
        Print(BlankSheetLineStart(item, Designation) + " ................. I ................... I .................. ");
        Print(CountSheetSecondLine(item));
    }

    // With no sums to show, a warehouse ends with just a rule and an empty line.
    std::vector<std::string> GroupTotal() override { return {FillStr(130, '-'), ""}; }

    // Replaces the base class's ending without calling it, and closes with a rule, three empty
    // lines and the signature.
    void Finish() override {
        Print(FillStr(130, '-'));
        for (int k = 0; k < 3; ++k) Print("");
        Print(CountSheetSignature());
    }

    std::string GrandTotal() override { return ""; }
};


// The order of the grouped sheet: warehouse and bar code cut to 21 characters, then the item
// number, cut to 30, compared as counted strings. The three fields hold at most 5 + 16 + 9
// characters, so the cuts never bite and the key is the three texts one after the other. The
// sort compares twenty million pairs of a million items: the keys are read straight from the
// records' bytes, field by field when every text fills its field (as stored texts do).
constexpr std::size_t kWarehouseAt = offsetof(tStockItem, Warehouse), kBarCodeAt = offsetof(tStockItem, BarCode),
                      kItemNoAt = offsetof(tStockItem, ItemNo);

// Each field is a counted string: a length byte, then the characters. The length is limited to the
// field's capacity, which keeps the key within 5 + 16 + 9 = 30 bytes, the size of the callers'
// buffers. Fields of 3, 16 and 9 characters give a key of 28 bytes.
std::size_t GroupedKey(const char* bytes, char* key) {
    std::size_t n = 0;
    for (auto [offset, capacity] : {std::pair{kWarehouseAt, std::size_t{5}}, std::pair{kBarCodeAt, std::size_t{16}},
                                    std::pair{kItemNoAt, std::size_t{9}}}) {
        std::size_t len = std::min<std::size_t>(static_cast<unsigned char>(bytes[offset]), capacity);
        std::memcpy(key + n, bytes + offset + 1, len);
        n += len;
    }
    return n;
}

bool FullFields(const char* bytes) {
    return bytes[kWarehouseAt] == 5 && bytes[kBarCodeAt] == 16 && bytes[kItemNoAt] == 9;
}

// When all fields of both records are full, their borders fall at the same places in both keys, so
// comparing field by field gives the order of the joined keys without copying. One short field
// shifts what follows it, and then the joined keys have to be built. Equal keys give false both
// ways, as a sort's ordering test must.
bool GroupedLess(const void* first, const void* second) {
    const auto* x = static_cast<const char*>(first);
    const auto* y = static_cast<const char*>(second);
    if (FullFields(x) && FullFields(y)) {
        for (auto [offset, length] : {std::pair{kWarehouseAt, 5}, std::pair{kBarCodeAt, 16}, std::pair{kItemNoAt, 9}})
            if (int c = std::memcmp(x + offset + 1, y + offset + 1, static_cast<std::size_t>(length))) return c < 0;
        return false;
    }
    char a[30], b[30];
    std::size_t na = GroupedKey(x, a), nb = GroupedKey(y, b);
    int c = std::memcmp(a, b, std::min(na, nb));
    // When one key is the beginning of the other, the shorter one comes first.
    return c < 0 || (c == 0 && na < nb);
}

// sk03.dta sorted into =sk03.wrk, written in large blocks. False after telling the user.
bool SortIntoGroupedCopy() {
    tSrtRecord sort;
    tHostFile copy;
    if (int error = copy.Open(DataPath("=sk03.wrk"), O_CREAT | O_TRUNC | O_WRONLY)) {
        ShowWarning("Uz: " + gUserCode + " pise soubor: sk03.wrk err " + std::to_string(error));
        return false;
    }
    std::string block;
    int64_t written = 0;
    int error = 0;
    // Appends the collected block at the end of what was written. After the first failed write the
    // later blocks are dropped, and the error is kept for the message at the end.
    auto flush = [&] {
        if (error == 0 && !block.empty()) error = copy.WriteAt(block.data(), block.size(), written);
        written += static_cast<int64_t>(block.size());
        block.clear();
    };
    // Puts every record of sk03.dta into the sort, items of zero quantity included; leaving those
    // out is up to the sheet's Listed.
    sort.SortInput = [&] {
        ShowWaitWindow(" Třídím skladové položky "_cp);
        tRecFile file;
        OpenRecFile(file, "sk03.dta", "I", kStockItemSize);
        if (!file.IsOpen()) return;
        tStockItem item;
        while (!RecEof(file)) {
            ScanRec(file, &item);
            sort.SortPut(&item);
        }
        CloseRecFile(file);
    };
    sort.SortLess = GroupedLess;
    sort.SortOutput = [&] {
        tStockItem item;
        while (!sort.SortDone()) {
            sort.SortGet(&item);
            block.append(reinterpret_cast<const char*>(&item), sizeof item);
            // Blocks are written once they reach 1,048,576 bytes; the flush after the loop writes
            // the remainder.
            if (block.size() >= (1u << 20)) flush();
        }
        flush();
        CloseWaitWindow();
    };
    int32_t status = sort.RunSort(kStockItemSize);
    // Closes the wait window also when the sort ended before its output step, which otherwise does
    // it.
    CloseWaitWindow();
    // Closing can report a write error too, so its result counts, but it must not replace an
    // earlier error.
    if (error == 0) error = copy.Close();
    if (status != 0 || error != 0) {
        ShowWarning("Třízení skončilo chybou "_cp + std::to_string(status != 0 ? status : error));
        return false;
    }
    return true;
}

// The grouped sheet: "=sk03.wrk" (sk03.dta by warehouse and bar code), a group per main item,
// whose number is the first nine characters of the bar code. Group lines and second lines are
// printed without the page test; a warehouse's line comes once, before its first printed item.
class tGroupedSheet : public tItemReport {
public:
    // Reads the sorted copy instead of the default item file. The warehouse is not wanted on the
    // first page because Item prints its own warehouse line.
    tGroupedSheet() : tItemReport("SK53A", 130) {
        ItemFile = "=sk03.wrk";
        WarehouseOnFirstPage = false;
    }

    void Ask() {
        Answers = AskCountSheetQuestions(false, true);
        PageOnChange = Answers.PageOnChange;
    }

private:
    tCountSheetAnswers Answers;
    // MainNo is the group being printed. MainName stays at twenty asterisks until the main item
    // itself turns up among the group's printed items, so a group without it is closed with
    // asterisks for a name.
    std::string MainNo, MainName = std::string(20, '*');
    // LookedUp is the warehouse that Account and Name belong to, so a new lookup is made only when
    // the warehouse changes.
    std::string LookedUp, Account, Name;
    bool WarehouseShown = false;
    double GroupQuantity = 0, GroupValue = 0;

    static std::string MainNoOf(const tStockItem& item) { return Padded(item.BarCode).substr(0, 9); }

    std::vector<std::string> Heading() override { return BlankSheetHeading(Answers, Warehouse, Page, false); }

    bool Listed(tStockItem& item) override { return Answers.Zeros || IsNonZero(item.Quantity); }

    // Taking the first item's number in advance keeps Item from closing a group before anything
    // was printed.
    void FirstGroup(const tStockItem& item) override { MainNo = MainNoOf(item); }

    // Closes the last main item of the old warehouse before a possible new page, so its line stays
    // with its items. GroupChange also takes over the next item's number, so Item does not close
    // the same group again.
    void ChangeGroup(const tStockItem& item) override {
        GroupChange(item);
        if (PageOnChange) PrintHeading();
        WarehouseShown = false;
        Group = GroupOf(item);
    }

    void Item(tStockItem& item) override {
        // The name and account of a warehouse are the same for each of its items.
        if (Padded(item.Warehouse) != LookedUp) {
            LookedUp = Padded(item.Warehouse);
            LookupWarehouseName(LookedUp);
            Account = gWarehouseAccount;
            Name = gWarehouseName;
        }
        // The change of group must come before the name is taken: GroupChange resets MainName, and
        // a main item that opens its group would lose its name. An item numbered "000000012" whose
        // bar code begins "000000012" is the main item of its group.
        if (MainNoOf(item) != MainNo) GroupChange(item);
        if (MainNoOf(item) == Padded(item.ItemNo)) MainName = Padded(item.Name1);
        ApplyPriceBasis(item, Answers.Basis);
        std::string line = BlankSheetLineStart(item, false);
        line += Answers.States ? FormatPicD("    ### ### ###.##", item.Quantity) +
                                     FormatPicD("    ### ### ###.##", item.Value) + "   .................. "
                               : " ................. I ................... I .................. ";
        // The page test is made once, ahead of the warehouse line and both item lines, so these
        // are never split between pages.
        if (Page == 0 || Lines > gPageLines) PrintHeading();
        if (!WarehouseShown) {
            Now("Sklad: " + Padded(item.Warehouse) + "  Účet: "_cp + Account + "   " + Name + "   ++++++++++++");
            Now("");
            WarehouseShown = true;
        }
        Now(line);
        Now(CountSheetSecondLine(item));
        // Rounding after every addition keeps the sums at two decimals, so binary remainders do
        // not pile up over a long group.
        GroupQuantity = Round2(GroupQuantity + double(item.Quantity));
        GroupValue = Round2(GroupValue + double(item.Value));
    }

    // A line printed at once, without the page test.
    void Now(const std::string& line) {
        PrintLine(line);
        ++Lines;
    }

    // Prints the line of the finished group, with its sums only when states were asked for, then
    // starts the next group from zero. It relies on MainNo still being the old number when the
    // line is built.
    void GroupChange(const tStockItem& next) {
        std::string line = BlankLeadingZeros(MainNo) + " *** hlavní položka ***"_cp + " " + MainName;
        line += Answers.States ? Spaces(23) + FormatPicD("    ### ###.##", GroupQuantity) + "     " +
                                     FormatPicD("## ### ###.##", GroupValue)
                               : Spaces(38) + "I     " + Spaces(15) + " I";
        Now(line);
        Now(FillStr(130, '-'));
        MainName = std::string(20, '*');
        MainNo = MainNoOf(next);
        GroupQuantity = GroupValue = 0;
    }

    void Finish() override {
        // An empty item stands for the one after the last, so that the last group gets its closing
        // line. With a page per warehouse this also starts a new page, on which the signature
        // stands.
        tStockItem none;
        ChangeGroup(none);
        for (int k = 0; k < 3; ++k) Print("");
        Print(CountSheetSignature());
    }

    std::string GrandTotal() override { return ""; }
};

}  // namespace

void PrintInventorySheetWithState() {
    tSheetWithState sheet(false);
    sheet.Ask();
    sheet.Run();
}

void PrintInventorySheetBlank() {
    tBlankSheet sheet(false);
    sheet.Ask();
    sheet.Run();
}

void PrintDesignationInventorySheet() {
    tSheetWithState sheet(true);
    sheet.Ask();
    sheet.Run();
}

void PrintDesignationBlankInventorySheet() {
    tBlankSheet sheet(true);
    sheet.Ask();
    sheet.Run();
}

// The questions come before the sort, and a failed sort, already reported to the user, prints
// nothing.
void PrintMainItemInventorySheet() {
    tGroupedSheet sheet;
    sheet.Ask();
    if (SortIntoGroupedCopy()) sheet.Run();
}
