/*
 * Turns the stored norms into a costed listing, its CSV copy and, when asked, material sheets. Run
 * checks the files, puts the questions, opens the stock items, fills the plan table for a plan and
 * then makes one pass over the norm headers, or two in opposite seasons when sheets are wanted. A
 * pass sends the norms it selects to PrintNorm, whose rows go to ItemRow or, for a semi-product,
 * to SemiProductRow, which feeds its components back through ItemRow. Both return amounts that are
 * added up for the norm and for the report. Season, page state, caches and the sheet being built
 * are members shared by these methods, so a pass resets what belongs to it before it prints.
 */
#include "production/norm_listing.h"

#include "closing/report_pages.h"
#include "documents/stock_copy.h"
#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "production/listing_basics.h"
#include "production/norm_sheets.h"
#include "production/pair_reader.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/price_list.h"
#include "stock/price_list_editor.h"

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t kWidth = 129;
// Limits both the products the user may name and the warehouse substitutions read from rmmod.dta.
constexpr std::size_t kSelectionSize = 20;
// The most distinct products a plan may hold: the 4997th is still taken, the 4998th ends the run
// with a message.
constexpr std::size_t kPlanTableTaken = 4997;
// Default answer of the product prompt. Leaving it unchanged ends the selection; it is not stored
// as a pattern.
constexpr const char* kAnyProduct = "*********";
constexpr const char* kPricePic = "#######.##";
constexpr const char* kPer100Pic = "########.###-";
constexpr const char* kPerProductPic = "#########.####-";
constexpr const char* kSemiSumPic = "#######.##";
constexpr const char* kCsvNormPic = "######,#######";

std::string DataJob(const std::string& key) { return GetJobParamIn(DataPath(""), key); }
std::string Per100(double x) { return FormatPic(kPer100Pic, x); }
std::string PerProduct(double x) { return FormatPic(kPerProductPic, x); }
// Rounds to four decimals: 41.32231 becomes 41.3223.
double Round4(double x) { return std::round(x * 10000.0) / 10000.0; }

// The material loss of an item in percent: its designation's first four characters in
// hundredths.
double LossOf(const tStockItem& item) {
    // "0250" is read as 250 and gives 2.5 percent. A designation that HasNonDigit rejects counts
    // as no loss, so ordinary text there does no harm to the quantities.
    std::string digits = item.Designation.Get().substr(0, 4);
    return HasNonDigit(digits) ? 0.0 : StrToInt0(TrimLeftBlanks(digits)) / 100.0;
}

// A consumption laid out by the sheet's picture and read back: the sheet keeps what it shows.
double AsShown(const char* picture, double x) { return StrToReal(TrimLeftBlanks(FormatPic(picture, x))); }

// One row as a line: an item of stock, or a semi-product with its norm's names.
struct tRowNames {
    // Already padded to column width (20, 9 and 4 characters), because RowLine joins them without
    // padding of its own.
    std::string Name, Nomenclature, Unit;
};

// Money, not quantities. PerProduct already carries the multiplier of the norm, so in the plan
// form it is the cost of the whole planned quantity rather than of one product.
struct tAmounts {
    double Per100 = 0, PerProduct = 0;
    void Add(const tAmounts& a) {
        Per100 += a.Per100;
        PerProduct += a.PerProduct;
    }
};

// Chosen and List are both RM07 and Plan is RM04. The constructor settles Plan from the argument;
// List can only come from the answer to the first product prompt.
enum class tForm { Chosen, List, Plan };

// One object serves one run: the answers are kept for all its passes. The page callback holds
// this, so the object must stay where it was built.
class tNormListing {
public:
    explicit tNormListing(const std::string& argument);
    void Run();

private:
    // Questions; false when the user left one, or a file they read is of a wrong length.
    bool Prepare();
    bool AskProducts();
    bool AskPriceList();
    // False only when the file does not consist of whole records. Declining the substitution is a
    // normal answer and gives true.
    bool ReadSubstitution();
    // RM04: false after the message that ends the run.
    bool FillPlanTable();
    // The position in from is kept between calls, so the search only moves forward: the plan
    // numbers asked for must come in the order of the headers. A match does not advance it, so the
    // same number may be asked for twice in a row.
    bool AddPlan(const std::vector<tPlanHeader>& plans, std::size_t& from, const std::string& number, double count);

    void Pass(bool summer);
    void Heading();
    void PrintNorm(const tNormHeader& norm, double planned);
    // q is the quantity per 100 products and m the number of products, 1 outside the plan form. A
    // row's quantity for the norm is therefore q * m / 100.
    tAmounts ItemRow(const tNormRow& row, double m, double q, bool print, bool component);
    // The returned sum goes into the norm's total; the same sum is added to semi, so that the
    // trailer can split the total.
    tAmounts SemiProductRow(const tNormRow& row, double m, tAmounts& semi);
    std::string RowLine(const tNormRow& row, const tRowNames& names, double price, double q, double m) const;
    void CsvRow(const tNormRow& row, const tRowNames& names, double qm, double loss);
    void Trailer(const tNormHeader& norm, const tAmounts& total, const tAmounts& semi);
    void ListLine(const tNormHeader& norm, const tAmounts& total, const tAmounts& semi);
    void ReportTotal();

    bool Matches(const tNormHeader& norm) const;
    tNormRow Seasoned(tNormRow row) const;
    tNormRow Substituted(tNormRow row) const;
    double PriceOf(const tStockItem& item);
    double NetOfVat(double price, const tStockItem& item) const;
    const std::optional<tStockItem>& Item(const tNormRow& row);
    void AddSheetRow(const tNormRow& row, double perProduct, bool component);

    std::string Argument;
    tForm Form = tForm::Chosen;
    std::string PlanNo, Title, PlanName;
    // Summer is the season of the pass that is running: Prepare sets it from the data folder and
    // Pass overwrites it.
    bool Summer = false, SheetMode = false, Expansion = false, Prices = false, Paging = false;
    // PriceCode is three characters, filled from the left: " P1", " P2", "  S" or the code of a
    // price list. It stays empty when no prices are printed.
    std::string PriceCode, SeasonLabel, CurrencyCode;
    // Patterns for MatchWildcard. An empty list lets everything through.
    std::vector<std::string> Products, Warehouses;
    // Pairs of warehouse to replace and its replacement, in file order.
    std::vector<std::pair<std::string, std::string>> Substitution;
    std::map<std::string, double> PlanProducts;  // warehouse + product: planned quantity
    std::vector<std::string> RawWarehouses;

    tStockCopy Items;
    // The items and semi-product norms met so far: every norm names the same few again, and a
    // read of each from the shared file would cost a call to the system a row.
    std::unordered_map<std::string, std::optional<tStockItem>> ItemCache;  // by warehouse + item
    struct tSemiProduct {
        tNormHeader Norm;
        std::vector<tNormRow> Rows;
    };
    // An empty optional records that the key has no usable norm, so that a missing semi-product is
    // looked for once a pass.
    std::unordered_map<std::string, std::optional<tSemiProduct>> SemiProducts;
    // Semi-products are found here and not in the file, so it must be complete before the first
    // norm is printed.
    std::unordered_map<std::string, tNormHeader> NormsByKey;  // the live norms of the pass
    const std::optional<tSemiProduct>& SemiProduct(const std::string& key);
    // Holds a value only while a pass runs; the methods that read norm rows may be called only
    // then.
    std::optional<tPairFile<tNormHeader>> Norms;
    tReportPages Pages{kWidth, 8, [this] { Heading(); }};
    std::string NormCsvPrefix;
    tAmounts ReportSums, ReportSemi;
    bool Printed = false;
    std::vector<tBuiltSheet> Sheets;
    // Points into a local of PrintNorm and owns nothing. Null means that the norm in hand makes no
    // sheet.
    tBuiltSheet* Sheet = nullptr;  // the sheet of the norm being printed
};

tNormListing::tNormListing(const std::string& argument) : Argument(argument) {
    if (Argument.rfind("ROZP", 0) == 0) Form = tForm::Plan;
    std::string raw = InstallationSetting(kRawMaterialWarehousesSetting, "13792,13795");
    // The last part has no comma, so its end is the string's end, and at then steps past the size
    // and stops the loop. For "13792,13795" at goes 0, 6, 12. Blanks around a code are cut and
    // empty parts dropped.
    for (std::size_t at = 0; at <= raw.size();) {
        std::size_t comma = std::min(raw.find(',', at), raw.size());
        std::string code = TrimLeftBlanks(TrimRightBlanks(raw.substr(at, comma - at)));
        if (!code.empty()) RawWarehouses.push_back(code);
        at = comma + 1;
    }
}

// Asks for at most 20 products. False means that the user left a prompt, which ends the whole run.
bool tNormListing::AskProducts() {
    for (std::size_t k = 1; k <= kSelectionSize; ++k) {
        std::string answer = kAnyProduct;
        if (!PromptText(15, 10,
                        "Zadejte "_cp + IntToStrW(static_cast<int64_t>(k), 2) +
                            ". vybr. normu [S- seznam,Enter -> konec vyběru]"_cp,
                        answer))
            return false;
        // The switch to the list form is taken only at the first prompt, before any product is
        // stored, so the list form has no selection to apply.
        if (k == 1 && !answer.empty() && (answer[0] == 'S' || answer[0] == 's')) {
            Form = tForm::List;
            return true;
        }
        std::string entry = ZeroFilledAnswer(answer.substr(0, 9), 9);
        // Stopping at the first prompt leaves Products empty, which Matches takes as all products.
        if (entry == kAnyProduct) break;
        Products.push_back(entry);
    }
    return true;
}

// Accepts plain digits and capitals A to Z only, so blanks, dots, slashes and accented letters are
// refused. The caller has to convert small letters first.
bool IsPlainCode(const std::string& code) {
    if (code.empty()) return false;
    for (char c : code)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Asks again until a usable code is given or the prompt is left. PriceCode is set only on
// acceptance.
bool tNormListing::AskPriceList() {
    for (;;) {
        std::string answer = "  S";
        if (!PromptText(20, 10, " Zadejte ceník, který se má použít pro tisk cenových údajů"_cp, answer)) return false;
        // Brings the answer to the form the comparisons use: "p1" becomes "P1" and then " P1".
        std::string code = PadStr(UpperCz(TrimLeftBlanks(answer)), "P", " ", 3);
        if (code == " P1" || code == " P2" || code == "  S") {
            PriceCode = code;
            return true;
        }
        // Only a code of letters and digits names a list: the answer never becomes a path.
        std::string bare = TrimLeftBlanks(code);
        if (IsPlainCode(bare) && FileLength(PriceListPath(bare)) >= 1) {
            PriceCode = code;
            // The list stays open for the lookups in PriceOf; Run closes it after the passes.
            fSKCN().OpenPriceList(bare, "");
            return true;
        }
        ShowWarning("Ceník "_cp + code + " nenalezen");
    }
}

bool tNormListing::ReadSubstitution() {
    // With a file shorter than two bytes there is nothing to substitute, so the question is not
    // put.
    if (FileLength(DataPath("rmmod.dta")) < 2) return true;
    if (!AskYesNo(20, 10, "Modifikovat ravoro v normách spotřeby ?"_cp)) return true;
    tRecFile file;
    OpenRecFile(file, "rmmod.dta", "i", 12);
    if (!file.IsOpen()) return true;
    // A shifted record would move the rows to other warehouses.
    if (!HasWholeRecords(file)) return false;
    // Two counted strings of five characters, with their length bytes at 0 and 6: first the
    // warehouse to replace, then its replacement.
    char record[12];
    while (!RecEof(file) && Substitution.size() < kSelectionSize) {
        ReadRec(file, record);
        Substitution.emplace_back(GetCountedString(record, 5), GetCountedString(record + 6, 5));
    }
    // The loop has already stopped at 20, so a longer file is used in part and the user is told.
    if (file.RecCount > static_cast<int32_t>(kSelectionSize))
        ShowWarning("Zjištěno více než"_cp + "20" + " modif. skladů -> modifikace jen pro prvních 20 !!!"_cp);
    CloseRecFile(file);
    return true;
}

// Settles all the choices before any output is opened. The order matters: AskProducts may change
// Form to List, and the questions after it depend on that.
bool tNormListing::Prepare() {
    Summer = !DataJob("SKLETNOR").empty();
    SheetMode = !DataJob("SKML").empty();
    CurrencyCode = PadStr(gCurrency, "L", " ", 3);
    if (Form == tForm::Plan) {
        PlanNo = Argument.substr(4);
        // Six zeros stand for a plan not named yet, so the user is asked; any other number in the
        // argument is used without a question.
        if (PlanNo == "000000") {
            std::string answer = "000000";
            if (!PromptText(20, 10, " Zadejte plán(složený plán) pro rozpis  [XXXXXX],"_cp, answer)) return false;
            PlanNo = answer.substr(0, 6);
        }
        PlanNo = ZeroFilledAnswer(PlanNo, 6);
        Expansion = AskYesNo(20, 10, "Tisknout rozpis polotovarů v rámci výrobků ?"_cp);
        Prices = AskYesNo(20, 10, "Tisknout cenové údaje ?"_cp);
    } else {
        if (!Argument.empty()) {
            // Five characters of warehouse followed by nine of product. The argument must have at
            // least five characters, because substr throws when its start lies past the end.
            Warehouses.push_back(Argument.substr(0, 5));
            Products.push_back(Argument.substr(5, 9));
        } else if (!AskProducts()) {
            return false;
        }
        if (Form == tForm::List) {
            // The list form consists of cost columns, so prices are switched on without a
            // question; Expansion and Paging keep their false defaults.
            Prices = true;
        } else {
            if (Argument.empty()) Paging = AskYesNo(20, 10, "Stránkovat při změně výrobku ?"_cp);
            Expansion = AskYesNo(20, 10, "Tisknout rozpis polotovarů v rámci výrobků ?"_cp);
            Prices = AskYesNo(20, 10, "Tisknout cenové údaje ?"_cp);
        }
    }
    if (Prices && !AskPriceList()) return false;
    return ReadSubstitution();
}

bool tNormListing::AddPlan(const std::vector<tPlanHeader>& plans, std::size_t& from, const std::string& number,
                           double count) {
    tPairFile<tPlanHeader> rows;
    for (; from < plans.size(); ++from) {
        const tPlanHeader& plan = plans[from];
        if (plan.PlanNo.Get() != number) continue;
        // FillPlanTable sets the title of a composite plan first, so the plans it is made of do
        // not replace it. A plan printed alone gives its own name.
        if (Title.empty()) {
            Title = "ROZPIS PLÁNU: "_cp + number + "  " + plan.Name.Get() + "   ";
            PlanName = plan.Name.Get();
        }
        // A plan whose rows cannot be used adds nothing, yet the run goes on with the other plans.
        if (!RowsReadable(rows, &plan)) return true;
        for (const tPlanRow& row : rows.Rows(plan)) {
            std::string key = row.Warehouse.Get() + row.Product.Get();
            double planned = PlannedQuantity(row.Quantity, count);
            auto at = PlanProducts.find(key);
            // A product named by several plans, or twice in one, becomes one entry with the summed
            // quantity, rounded after each addition. The table limit is therefore tested only for
            // new products.
            if (at != PlanProducts.end()) {
                at->second = RoundQuantity(at->second + planned);
                continue;
            }
            if (PlanProducts.size() + 1 > kPlanTableTaken) {
                ShowWarning("Ve složeném plánu více než "_cp + IntToStrW(static_cast<int64_t>(PlanProducts.size() + 1), 4) +
                            " výrobků - nelze zpracovat"_cp);
                return false;
            }
            PlanProducts.emplace(key, planned);
        }
        return true;
    }
    // Reached when no header from the current position on has the number. The run ends, since a
    // total without one of its plans would mislead.
    ShowWarning("Plán "_cp + number + " nenalezen");
    return false;
}

// A composite plan is looked for first and so takes precedence over a simple plan of the same
// number.
bool tNormListing::FillPlanTable() {
    std::vector<tPlanHeader> plans = tPairFile<tPlanHeader>().AllHeaders();
    // One position for all the plans of the composite, so the headers are walked through once.
    std::size_t from = 0;
    if (FileLength(DataPath(kCompositePlanHeaderFile)) >= 2) {
        tPairFile<tCompositePlanHeader> composites;
        tCompositePlanHeader composite;
        if (composites.Find(PlanNo, composite) >= 1) {
            Title = "ROZPIS PLÁNU: "_cp + PlanNo + "  " + composite.Name.Get() + "   ";
            PlanName = composite.Name.Get();
            if (!RowsReadable(composites, &composite)) return true;
            for (const tCompositePlanRow& row : composites.Rows(composite))
                if (!AddPlan(plans, from, row.PlanNo.Get(), row.Count)) return false;
            return true;
        }
    }
    // A simple plan is a composite of one: it is taken with a count of 1.
    return AddPlan(plans, from, PlanNo, 1.0);
}

// Runs as the callback of Pages, so it writes with PrintLine directly and not through Pages.Line.
void tNormListing::Heading() {
    std::string title = Form == tForm::Plan ? Title
                        : Form == tForm::List ? "        SEZNAM VÝROBKU A POLOTOVARU          "_cp
                                              : "    NORMY SPOTŘEBY NA VÝROBKY A POLOTOVARY   "_cp;
    PrintLine(HeadingLine(gFirmName + std::string(9, ' ') + title + std::string(11, ' '),
                          SeasonLabel + "        Datum: " + WorkDate() + "  L:" + IntToStrW(Pages.Page, 3), kWidth));
    // Printed even without prices, as blanks, so that the heading has the same number of lines
    // either way.
    PrintLine(std::string(109, ' ') + (Prices ? "Ceník "_cp + PriceCode : std::string()));
    std::string label = Form == tForm::Plan ? "Plán"_cp : "Norm";
    if (Form == tForm::List) {
        PrintLine("  Výrobek  Název                Nomenklat   MJ   Poč. položek   Dny výroby   Bez polotovarů      Polotovary"_cp
                  "     Cena celkem");
    } else if (Prices) {
        PrintLine("  Položka Sklad Název                Nomenklat       Cena MJ"_cp + " Množství[MJ/100]  Částka["_cp +
                  CurrencyCode + "/100]" +
                  (Form == tForm::Plan ? "    " + label + ".množství      "_cp + label + ". cena"
                                       : "   Množství[MJ/1]   Částka["_cp + CurrencyCode + "/1]"));
    } else {
        PrintLine("  Položka Sklad Název                Nomenklat            MJ "_cp + " Množství[MJ/100]                 "_cp +
                  (Form == tForm::Plan ? "    " + label + ".množství                "_cp
                                       : "   Množství[MJ/1]                    "_cp));
    }
    PrintLine(std::string(128, '='));
    PrintLine("");
}

// Used by the chosen form only. Product and warehouse must both pass, and within one list a single
// matching pattern is enough.
bool tNormListing::Matches(const tNormHeader& norm) const {
    auto inList = [](const std::vector<std::string>& list, const std::string& code) {
        if (list.empty()) return true;
        for (const std::string& pattern : list)
            if (MatchWildcard(code, pattern)) return true;
        return false;
    };
    return inList(Products, norm.Product.Get()) && inList(Warehouses, norm.Warehouse.Get());
}

// In summer a semi-product row whose item begins with 1 is turned to the item beginning with 2:
// "100123456" becomes "200123456". It works on a copy, so the stored row keeps its winter number
// and the next pass can start from it again.
tNormRow tNormListing::Seasoned(tNormRow row) const {
    std::string item = row.ItemNo.Get();
    if (Summer && row.RowType.Get() == "P" && !item.empty() && item[0] == '1') {
        item[0] = '2';
        row.ItemNo.Set(item);
    }
    return row;
}

tNormRow tNormListing::Substituted(tNormRow row) const {
    // The first matching pair wins and the search stops, so replacements do not chain: with A to B
    // and B to C, a row of A ends in B.
    for (const auto& [from, to] : Substitution)
        if (row.Warehouse.Get() == from) {
            row.Warehouse.Set(to);
            break;
        }
    return row;
}

// When the flag is set the price is taken as including VAT, and the tax is divided out: 121 at a
// rate of 21 gives 12100 / 121 = 100. Otherwise the price is returned as it is, without rounding.
double tNormListing::NetOfVat(double price, const tStockItem& item) const {
    if (!gVatRoundDown) return price;
    return Round4(price * 100.0 / (100.0 + VatRate(TrimLeftBlanks(TrimRightBlanks(item.VatRateNo.Get())))));
}

// Zero counts as no price and leads to the next source: a named list falls back to SalesPrice1,
// and that, like P1 and P2, to the item's own Price. VAT is taken out of list and sales prices but
// not out of Price.
double tNormListing::PriceOf(const tStockItem& item) {
    if (!Prices || PriceCode == "  S") return Prices ? double(item.Price) : 0.0;
    double price = 0;
    if (PriceCode == " P1" || PriceCode == " P2") {
        price = NetOfVat(PriceCode == " P1" ? item.SalesPrice1 : item.SalesPrice2, item);
    } else {
        price = NetOfVat(fSKCN().FindPrice(item.Warehouse.Get(), item.ItemNo.Get(), 0.0), item);
        if (price == 0) price = NetOfVat(item.SalesPrice1, item);
    }
    return price == 0 ? double(item.Price) : price;
}

// Needs Items to be open. The reference stays valid while further items are cached, because an
// unordered_map does not move its elements when it grows. Items that are not found are cached too,
// as empty.
const std::optional<tStockItem>& tNormListing::Item(const tNormRow& row) {
    std::string key = row.Warehouse.Get() + row.ItemNo.Get();
    auto cached = ItemCache.find(key);
    if (cached != ItemCache.end()) return cached->second;
    std::optional<tStockItem> item;
    if (int32_t at = Items.Find(row.Warehouse.Get(), row.ItemNo.Get()); at != 0) item = Items.Read(at);
    return ItemCache.emplace(std::move(key), std::move(item)).first->second;
}

// Reads the semi-product's rows on first use and keeps them with the header. The reference holds
// until Pass clears the map, so it must not be kept from one pass to the next.
const std::optional<tNormListing::tSemiProduct>& tNormListing::SemiProduct(const std::string& key) {
    auto cached = SemiProducts.find(key);
    if (cached != SemiProducts.end()) return cached->second;
    std::optional<tSemiProduct> semi;
    if (auto norm = NormsByKey.find(key); norm != NormsByKey.end()) {
        semi.emplace();
        semi->Norm = norm->second;
        semi->Rows = Norms->Rows(norm->second);
    }
    return SemiProducts.emplace(key, std::move(semi)).first->second;
}

// With price 2, q 12.5 and m 40 it shows 12.5 and 25 per 100 products, then 5 and 10 for the norm.
// The columns have fixed places, and SemiProductRow cuts the line by position, so a change of
// width here must be carried over there.
std::string tNormListing::RowLine(const tNormRow& row, const tRowNames& names, double price, double q, double m) const {
    return BlankLeadingZeros(row.ItemNo.Get()) + " " + row.Warehouse.Get() + " " + names.Name + " " +
           BlankLeadingZeros(names.Nomenclature) + " " + FormatPic(kPricePic, price) + " " + names.Unit + "    " +
           Per100(q) + "    " + Per100(price * q) + "  " + PerProduct(q * m / 100) + " " + PerProduct(price * q * m / 100);
}

void tNormListing::CsvRow(const tNormRow& row, const tRowNames& names, double qm, double loss) {
    if (Form != tForm::Chosen) return;
    // The fields must keep the order of the CSV heading printed in Pass: five from the prefix that
    // PrintNorm sets, then seven of the row. The loss goes out in hundredths again, so 2.5 percent
    // is written as 250.
    PrintCsvLine(NormCsvPrefix + row.Warehouse.Get() + ";" + row.ItemNo.Get() + ";" + names.Name + ";" +
                 names.Nomenclature + ";" + names.Unit + ";" + TrimLeftBlanks(FormatPic(kCsvNormPic, qm)) + ";" +
                 TrimLeftBlanks(FormatPicZ("###@", loss * 100)));
}

// Expects a row already changed for season and warehouse, since both the item lookup and the test
// for raw material use its final warehouse.
void tNormListing::AddSheetRow(const tNormRow& row, double perProduct, bool component) {
    if (!Sheet) return;
    const std::optional<tStockItem>& item = Item(row);
    double loss = item ? LossOf(*item) : 0.0;
    tMaterialSheetRow sheetRow{};
    std::string warehouse = row.Warehouse.Get();
    bool raw = false;
    for (const std::string& code : RawWarehouses) raw = raw || code == warehouse;
    // "1" marks material from one of the configured raw material warehouses, "2" everything else.
    sheetRow.Type.Set(raw ? "1" : "2");
    sheetRow.Warehouse = row.Warehouse;
    sheetRow.ItemNo = row.ItemNo;
    // The norm's quantity includes the loss, and the sheet wants it without: 10.25 at 2.5 percent
    // gives 1025 / 102.5 = 10. A component is laid out with two fewer whole digits than a direct
    // row.
    sheetRow.PerProduct = AsShown(component ? "####.#######-" : "######.#######-", perProduct * 100 / (100 + loss));
    sheetRow.Unit.Set(item ? item->Unit.Get() : std::string(4, ' '));
    sheetRow.Name.Set(item ? item->Name1.Get() : std::string(20, ' '));
    sheetRow.Per1000Kg = 0.0;
    sheetRow.LossPercent = loss;
    sheetRow.Pump.Set(" ");
    Sheet->Rows.push_back(sheetRow);
}

// A stock item row at q per 100 products; printed as a line of its own unless it is a
// component that the expansion does not show.
tAmounts tNormListing::ItemRow(const tNormRow& source, double m, double q, bool print, bool component) {
    // The changes come before the lookup, so that name, price and loss are those of the item
    // really used.
    tNormRow row = Substituted(Seasoned(source));
    const std::optional<tStockItem>& item = Item(row);
    static const std::string kMissing = "NENÍ POLOŽKA        "_cp;
    // A missing item still gets a line, with blanks of full column width; its price and loss stay
    // 0, so it adds nothing to the amounts.
    tRowNames names{kMissing, std::string(9, ' '), std::string(4, ' ')};
    double price = 0, loss = 0;
    if (item) {
        names = {PaddedField(item->Name1), PaddedField(item->Nomenclature), PaddedField(item->Unit)};
        price = PriceOf(*item);
        loss = LossOf(*item);
    }
    if (print) Pages.Line(RowLine(row, names, price, q, m));
    // Components are left out of the CSV copy but not out of the sheet, which needs the materials
    // whether or not the expansion is printed.
    if (!component) CsvRow(row, names, q * m / 100, loss);
    AddSheetRow(row, q * m / 100, component);
    return {price * q, price * q * m / 100};
}

// Only the season is applied to the semi-product itself: its warehouse is part of the norm's key
// and is not substituted. The components get their substitution in ItemRow.
tAmounts tNormListing::SemiProductRow(const tNormRow& source, double m, tAmounts& semi) {
    tNormRow row = Seasoned(source);
    double q = row.Quantity;
    const std::optional<tSemiProduct>& semiProduct = SemiProduct(row.Warehouse.Get() + row.ItemNo.Get());
    if (!semiProduct) {
        tRowNames names{"*POLOTOVAR NENALEZEN"_cp, std::string(9, ' '), std::string(4, ' ')};
        std::string line = RowLine(row, names, 0, q, m);
        // Keeps the line through the quantity per 100, blanks the amount, and puts the quantity
        // for the norm back in its own column at 98. The list form prints one line a norm, so it
        // stays silent here.
        if (Form != tForm::List) Pages.Line(line.substr(0, 79) + std::string(19, ' ') + PerProduct(q * m / 100));
        if (!Expansion) CsvRow(row, names, q * m / 100, 0);
        return {};
    }
    const tNormHeader& norm = semiProduct->Norm;
    tRowNames names{PaddedField(norm.Name), PaddedField(norm.Nomenclature), PaddedField(norm.Unit)};
    std::string line = RowLine(row, names, 0, q, m);
    if (Expansion) {
        Pages.Line(line);
        Pages.Line(std::string(128, '+'));
    }
    tAmounts sum;
    // 20 units of the semi-product per 100 products, with 30 of a component per 100 of the
    // semi-product, make 6 of the component per 100 products. The expansion goes one level deep: a
    // component is handled as a stock item whatever its row type.
    for (const tNormRow& component : semiProduct->Rows)
        sum.Add(ItemRow(component, m, q * component.Quantity / 100, Expansion, true));
    if (Expansion) {
        Pages.Line(BlankLeadingZeros(row.ItemNo.Get()) + " " + row.Warehouse.Get() + " CELK. ++++++++++++++++++++" +
                   std::string(41, ' ') + Per100(sum.Per100) + std::string(18, ' ') + PerProduct(sum.PerProduct));
    } else if (Form != tForm::List) {
        // RowLine was given price 0, so its amounts are zeros. The line is put together again from
        // its pieces, with the summed cost of the components in the place of those zeros.
        line.resize(113, ' ');
        Pages.Line(line.substr(0, 81) + "   " + FormatPic(kSemiSumPic, sum.Per100) + "  " + line.substr(96, 16) + " " +
                   PerProduct(sum.PerProduct));
        CsvRow(row, names, q * m / 100, 0);
    }
    semi.Add(sum);
    return sum;
}

void tNormListing::Trailer(const tNormHeader& norm, const tAmounts& total, const tAmounts& semi) {
    Pages.Line(std::string(128, '-'));
    if (Prices) {
        Pages.Line("Celkem výrobek: "_cp + BlankLeadingZeros(norm.Warehouse.Get()) + " " +
                   BlankLeadingZeros(norm.Product.Get()) + std::string(52, ' ') + Per100(total.Per100) +
                   std::string(18, ' ') + PerProduct(total.PerProduct));
        // The split is printed only when semi-products contributed an amount; otherwise it would
        // just repeat the total.
        if (semi.Per100 != 0 || semi.PerProduct != 0) {
            Pages.Line(std::string(56, ' ') + "Bez polotovarů:"_cp + std::string(12, ' ') + Per100(total.Per100 - semi.Per100) +
                       std::string(18, ' ') + PerProduct(total.PerProduct - semi.PerProduct));
            Pages.Line(std::string(56, ' ') + "    Polotovary:" + std::string(12, ' ') + Per100(semi.Per100) +
                       std::string(18, ' ') + PerProduct(semi.PerProduct));
        }
    }
    // Moves the line count past the page length, so that the next norm starts on a new page.
    if (Paging) Pages.LineCount = gPageLines + 1;
}

// The three costs are those of one product, because m is 1 in this form; only the picture is
// borrowed from the per-100 columns.
void tNormListing::ListLine(const tNormHeader& norm, const tAmounts& total, const tAmounts& semi) {
    Pages.Line(BlankLeadingZeros(norm.Product.Get()) + "  " + PaddedField(norm.Name) + " " +
               BlankLeadingZeros(PaddedField(norm.Nomenclature)) + "   " + PaddedField(norm.Unit) +
               std::string(11, ' ') + IntToStrW(norm.RowCount, 3) + std::string(10, ' ') +
               IntToStrW(norm.ProductionDays, 3) + std::string(5, ' ') + Per100(total.PerProduct - semi.PerProduct) +
               "   " + Per100(semi.PerProduct) + "   " + Per100(total.PerProduct));
}

void tNormListing::PrintNorm(const tNormHeader& norm, double planned) {
    Printed = true;
    // The multiplier handed to the rows: the planned quantity in the plan form, otherwise a single
    // product.
    double m = Form == tForm::Plan ? planned : 1.0;
    std::string warehouse = BlankLeadingZeros(norm.Warehouse.Get()), product = BlankLeadingZeros(norm.Product.Get());
    if (Form != tForm::List) {
        std::string line = "Výrobek:  "_cp + warehouse + " " + product + "  " + PaddedField(norm.Name) + " " +
                           BlankLeadingZeros(PaddedField(norm.Nomenclature)) + "   MJ: " +
                           PaddedField(norm.Unit) + "     Poč. pol.: "_cp + IntToStrW(norm.RowCount, 3) +
                           "   Dny výroby: "_cp + IntToStrW(norm.ProductionDays, 3);
        if (Form == tForm::Plan) line += "  Pl.množ.:"_cp + Per100(planned);
        Pages.Line(line);
        Pages.Line("");
    }
    // Must be set before the first row, since CsvRow puts it in front of the rows of this norm.
    NormCsvPrefix = norm.Warehouse.Get() + ";" + norm.Product.Get() + ";" + norm.Name.Get() + ";" +
                    norm.Nomenclature.Get() + ";" + norm.Unit.Get() + ";";
    std::optional<tBuiltSheet> sheet;
    // Semi-products get no sheet of their own; their materials reach the sheets of the products
    // that use them.
    if (SheetMode && norm.ProductType.Get() != "P") {
        sheet.emplace();
        tMaterialSheetHeader& h = sheet->Header;
        h = tMaterialSheetHeader{};
        h.RecipeType.Set(Summer ? "L" : "Z");
        h.Warehouse = norm.Warehouse;
        h.Product = norm.Product;
        h.Name = norm.Name;
        h.Unit = norm.Unit;
        h.CostCentre.Set("00000");
        h.PackingLine.Set(std::string(20, ' '));
        h.Output = 0.0;
        Sheet = &*sheet;
    }
    tAmounts total, semi;
    bool print = Form != tForm::List;
    for (const tNormRow& row : Norms->Rows(norm)) {
        if (row.RowType.Get() == "P") total.Add(SemiProductRow(row, m, semi));
        else total.Add(ItemRow(row, m, row.Quantity, print, false));
    }
    // Cleared before the sheet is moved away and the local ends, so that no row can be added
    // through a stale pointer. A sheet without rows is not kept.
    Sheet = nullptr;
    if (sheet && !sheet->Rows.empty()) Sheets.push_back(std::move(*sheet));
    if (Form == tForm::List) ListLine(norm, total, semi);
    else Trailer(norm, total, semi);
    ReportSums.Add(total);
    ReportSemi.Add(semi);
}

// Prints only the amounts for the planned quantities. Sums of costs per 100 units of different
// products are collected as well but not shown.
void tNormListing::ReportTotal() {
    if (Form != tForm::Plan) return;
    Pages.Line(std::string(128, '='));
    if (!Prices) return;
    Pages.Line("   CELKEM PLÁN: "_cp + PlanNo + " " + PlanName + std::string(71, ' ') + PerProduct(ReportSums.PerProduct));
    if (ReportSemi.PerProduct == 0) return;
    Pages.Line(std::string(56, ' ') + "Bez polotovarů:"_cp + std::string(43, ' ') +
               PerProduct(ReportSums.PerProduct - ReportSemi.PerProduct));
    Pages.Line(std::string(56, ' ') + "    Polotovary:" + std::string(43, ' ') + PerProduct(ReportSemi.PerProduct));
}

// Can run twice on one object, so it starts by clearing pages, sums and sheets. The price list,
// items, answers and plan table must be ready before the call.
void tNormListing::Pass(bool summer) {
    Summer = summer;
    SeasonLabel = (summer ? "    Letní normy"_cp : "    Zimní normy"_cp) + std::string(5, ' ');
    Pages.Page = 0;
    Pages.LineCount = 0;
    Printed = false;
    ReportSums = ReportSemi = {};
    Sheets.clear();
    Norms.emplace();
    const char* code = Form == tForm::Plan ? "RM04" : "RM07";
    OpenReport(code, static_cast<int>(kWidth));
    {
        tWaitWindowShown wait(" Vytvářím tiskovou sestavu "_cp + code);
        if (Form == tForm::Chosen)
            PrintCsvLine("Sklad;Výrobek;Název výr.;Nomenklat;MJ;Sklad;Položka;Název;Nomenklat;MJ;Norma;Ztr."_cp);
        std::vector<tNormHeader> norms = Norms->AllHeaders();
        NormsByKey.clear();
        // Cleared together with NormsByKey, because the cached semi-products were read through the
        // norm file of the previous pass.
        SemiProducts.clear();
        // A separate loop, so that a semi-product is found even when its header comes after the
        // product that uses it.
        for (const tNormHeader& norm : norms)
            if (!IsDeletedHeader(Norms->Pair(), &norm) && RowsReadable(*Norms, &norm))
                NormsByKey[PairKey(Norms->Pair(), &norm)] = norm;
        for (const tNormHeader& norm : norms) {
            if (IsDeletedHeader(Norms->Pair(), &norm) || !Norms->RowsInside(&norm)) continue;
            double planned = 1.0;
            if (Form == tForm::Plan) {
                // The plan form selects by the plan table alone; a norm whose product is not
                // planned is passed over.
                auto at = PlanProducts.find(norm.Warehouse.Get() + norm.Product.Get());
                if (at == PlanProducts.end()) continue;
                planned = at->second;
            } else if (Form == tForm::Chosen && !Matches(norm)) {
                continue;
            }
            PrintNorm(norm, planned);
        }
    }
    ReportTotal();
    if (!Printed) Pages.Line("  DLE ZADANÉHO VÝBĚRU NENALEZENY ŽÁDNÉ VÝROBKY"_cp);
    Norms.reset();
    CloseReport();
}

void tNormListing::Run() {
    // The files are tested before the questions, so that the user does not answer them for
    // nothing.
    if (!StockItemsPresent() || !FileHoldsRecords(kNormRowFile, "Nejsou vytvořeny normy spotřeby"_cp)) return;
    if (Form == tForm::Plan && !FileHoldsRecords(kPlanRowFile, "Nejsou vytvořeny plány vyroby"_cp)) return;
    if (!Prepare()) return;
    if (!Items.OpenItems()) return;
    if (Form == tForm::Plan && !FillPlanTable()) return;
    // Kept aside because Pass overwrites the member, and the second pass must take the opposite
    // season.
    bool summer = Summer;
    Pass(summer);
    if (SheetMode) {
        // Taken out before the second pass, which clears Sheets at its start. Both seasons are
        // then handed over in one call, the data folder's own season first.
        std::vector<tBuiltSheet> first = std::move(Sheets);
        Pass(!summer);
        first.insert(first.end(), Sheets.begin(), Sheets.end());
        ReplaceMaterialSheets(first);
    }
    // Only a named list was opened in AskPriceList; the three built-in codes and an empty code
    // have nothing to close.
    if (!PriceCode.empty() && PriceCode != " P1" && PriceCode != " P2" && PriceCode != "  S") fSKCN().CloseList();
    Items.Close();
    ShowReport(Form == tForm::Plan ? "RM04" : "RM07");
}

}  // namespace

void PrintNormsReport(const std::string& argument) { tNormListing(argument).Run(); }
