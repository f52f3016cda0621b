#include "closing/stock_cards.h"

#include "closing/card_interval.h"
#include "closing/period_files.h"
#include "closing/report_pages.h"
#include "codebooks/cost_centres.h"
#include "documents/stock_copy.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/number_picture.h"
#include "runtime/ordered_work.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/short_text.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kStockCardsLineWidth = 130;
constexpr const char* kStockCardsQuantityPic = "#######.##-";
// The entries of a batch of items laid out together: thousands of lines, so that handing a
// batch to another thread and its lines back costs little beside laying them out.
constexpr std::size_t kBatchEntries = 4096;

// What tells SK42V from SK42; everything else the two print alike.
struct tCardLayout {
    const char* ReportName;
    const char* ColumnsHead;    // heading line 4 before the price label
    const char* ColumnsTail;    // and after it
    bool Billions;              // the wider amount picture under gBillions
    bool Progress;              // the main form's progress bar
    bool ShortPeriodParts;      // period label from the first 10 of UCDAT and 2 of UCROK
    const char* AfterWarehouse; // in the warehouse total, before the opening value
    std::array<int, 3> Gaps;    // blanks before receipts, issues and the closing value
    const char* GrandLabel;
    // Pictures of the summary's opening, receipt and issue quantities ('Q' prints zero, 'X'
    // cuts trailing zeros), at stock prices [0] and at average prices [1].
    std::array<std::array<char, 3>, 2> SummaryQuantities;
};

const tCardLayout kStockCards{"SK42",  " Čís.pol. Název                Nomenklat "_utf8,
                              ".cena  MJ      *****", true, true, false, "  ", {9, 7, 8}, "Celkový součet"_utf8,
                              {{{'X', 'Q', 'X'}, {'X', 'X', 'X'}}}};
const tCardLayout kSelectedCards{"SK42V", " Čís.pol. Název               Nomenklat "_utf8,
                                 ".cena MJ      *****", false, false, true, "   ", {12, 11, 14}, "Celkový součet "_utf8,
                                 {{{'X', 'X', 'Q'}, {'Q', 'X', 'X'}}}};

Currency StockCardsCents(double x) { return Currency::FromDouble(x); }
Currency StockCardsPlus(Currency a, Currency b) { return Currency::FromRaw(a.Raw + b.Raw); }
Currency StockCardsMinus(Currency a, Currency b) { return Currency::FromRaw(a.Raw - b.Raw); }
double Significant(double quantity) { return std::abs(quantity) < 0.001 ? 0.0 : quantity; }

// Value sums of an item, a warehouse or the report.
struct tStockCardsValueSums {
    Currency RV, IV, RE, CV, PD;
    void Add(const tStockCardsValueSums& s) {
        RV = StockCardsPlus(RV, s.RV), IV = StockCardsPlus(IV, s.IV), RE = StockCardsPlus(RE, s.RE), CV = StockCardsPlus(CV, s.CV), PD = StockCardsPlus(PD, s.PD);
    }
    Currency OpeningValue() const { return RoundCurr2(StockCardsPlus(StockCardsPlus(StockCardsMinus(CV, RV), IV), RE)); }
};

// A printed entry of an item: what its movement line shows, its figures converted once.
struct tMovement {
    const tStockCardEntry* Entry;
    double Quantity;  // as stored, also below 0.001
    Currency Amount;
    Currency Third;  // the average price or the price deviation, as the third column shows
};

// An item as the pass over the entries left it: its record (a blank one named "???" when the
// item file lacks it) and the end of its entries in its batch.
struct tCard {
    std::string ItemNo;
    tStockItem Item;
    std::size_t EntriesEnd = 0;
    // Its movements dated after the interval, which its entries leave out.
    tLaterMovements Later;
    // All its entries read. An item left open by a failed read shows its names alone: they were
    // printed before its entries were read.
    bool Closed = false;
};

// Items handed over together, all of one warehouse, with their entries as read: the batch that
// starts the warehouse brings its header, the one that ends it its total.
struct tCardBatch {
    std::vector<tCard> Cards;
    std::vector<tStockCardEntry> Entries;
    std::string Warehouse;
    bool StartsWarehouse = false, EndsWarehouse = false;
};

// A batch's lines laid out ahead of the pages, in the report file's form, the sums of its items,
// and what the layout threw after those lines.
struct tLaidOutBatch {
    tCardBatch* Batch = nullptr;
    tReportBlock Lines{kStockCardsLineWidth};
    tStockCardsValueSums Sums;
    std::exception_ptr Failure;
};

// The figures and lines of the cards and totals, worked out from what is handed in alone: the
// threads that lay batches out share this, read-only.
class tCardLines {
public:
    tCardLines(const tCardLayout& layout, bool averagePrices, const std::string& amountPic);

    // Every line of the batch's cards, in order, handed to line(std::string_view), and the sums
    // of its items added to sums. What fails does so where the item's figures are first needed:
    // after its names for its entries and value, after its movements for its summary.
    template <class tLine>
    void LayOut(const tCardBatch& batch, tStockCardsValueSums& sums, tLine&& line) const {
        tLineRoom text;
        std::vector<tMovement> movements;
        const tStockCardEntry* from = batch.Entries.data();
        for (const tCard& card : batch.Cards) {
            const tStockCardEntry* to = batch.Entries.data() + card.EntriesEnd;
            Card(text, card, from, to, movements, sums, line);
            from = to;
        }
    }
    // The batch's lines and sums into laidOut, with what the layout threw.
    void LayOutAhead(const tCardBatch& batch, tLaidOutBatch& laidOut) const;
    void Total(tLineRoom& text, const std::string& label, const tStockCardsValueSums& s) const;

private:
    // An item's receipt and issue quantities and its value sums but the closing value.
    struct tItemFigures {
        double RQ = 0, IQ = 0;
        tStockCardsValueSums Sums;
    };

    // The number pictures by the routines named in tNumberPicture.
    void Q(tLineRoom& text, double x) const { QuantityPicture.AppendZ(text, x); }
    void X(tLineRoom& text, double x) const { QuantityPicture.AppendX(text, x); }
    void A(tLineRoom& text, Currency x) const { AmountPicture.AppendZ(text, x); }
    void ABlank(tLineRoom& text, Currency x) const { AmountPicture.Append(text, x); }
    void XA(tLineRoom& text, double x) const { AmountPicture.AppendX(text, x); }
    void SummaryQuantity(tLineRoom& text, int column, double x) const {
        if (Layout.SummaryQuantities[AveragePrices ? 1 : 0][static_cast<std::size_t>(column)] == 'Q') {
            Q(text, x);
        } else {
            X(text, x);
        }
    }
    // A receipt's or an issue's quantity and amount, or their blank fields.
    void MovementFields(tLineRoom& text, bool shown, double quantity, Currency amount) const;

    // The item's lines, its entries from..to, through the room movements.
    template <class tLine>
    void Card(tLineRoom& text, const tCard& card, const tStockCardEntry* from, const tStockCardEntry* to,
              std::vector<tMovement>& movements, tStockCardsValueSums& sums, tLine& line) const {
        Names(text, card, line);
        tItemFigures item = Figures(from, to, movements);
        if (!card.Closed) return;
        item.Sums.CV = StockCardsCents(double(card.Item.Value) + card.Later.Value);
        sums.Add(item.Sums);
        double oq = ClosingQuantity(card) - item.RQ + item.IQ;
        Currency ov = item.Sums.OpeningValue();
        double quantity = oq;
        Currency value = ov;
        for (const tMovement& m : movements) {
            Movement(text, m, quantity, value);
            line(text.View());
        }
        Summary(text, card, item, oq, ov);
        line(text.View());
        line(std::string_view(ItemRule));
    }
    template <class tLine>
    void Names(tLineRoom& text, const tCard& card, tLine& line) const {
        text.Clear();
        AddItemNames(text, card.ItemNo, card.Item);
        Q(text, card.Item.Price);
        text.Add(' ');
        AddCounted(text, card.Item.Unit);
        text.Add("    *****");
        line(text.View());
        if (SecondNameLine(text, card.Item)) line(text.View());
    }
    // The state at the interval's end, the item file's when it is the period's.
    static double ClosingQuantity(const tCard& card) { return double(card.Item.Quantity) + card.Later.Quantity; }
    // The printed entries among from..to, into movements, and their sums.
    tItemFigures Figures(const tStockCardEntry* from, const tStockCardEntry* to, std::vector<tMovement>& movements) const;
    // The movement's line; quantity and value run on to the state after it.
    void Movement(tLineRoom& text, const tMovement& m, double& quantity, Currency& value) const;
    void Summary(tLineRoom& text, const tCard& card, const tItemFigures& item, double oq, Currency ov) const;

    const tCardLayout& Layout;
    bool AveragePrices;
    tNumberPicture QuantityPicture{kStockCardsQuantityPic}, AmountPicture;
    // The widths of the empty fields of a movement line: the pictures print zero as blanks.
    std::size_t NoQuantity = 0, NoAmount = 0;
    const std::string ItemRule = std::string(kStockCardsLineWidth, '-');
};

tCardLines::tCardLines(const tCardLayout& layout, bool averagePrices, const std::string& amountPic)
    : Layout(layout), AveragePrices(averagePrices), AmountPicture(amountPic),
      NoQuantity(FormatPicX(kStockCardsQuantityPic, 0).size()), NoAmount(FormatPic(amountPic, 0).size()) {}

void tCardLines::LayOutAhead(const tCardBatch& batch, tLaidOutBatch& laidOut) const {
    laidOut.Lines.Clear();
    laidOut.Sums = {};
    laidOut.Failure = nullptr;
    try {
        LayOut(batch, laidOut.Sums, [&lines = laidOut.Lines](std::string_view line) { lines.Add(line); });
    } catch (...) {
        laidOut.Failure = std::current_exception();
    }
}

tCardLines::tItemFigures tCardLines::Figures(const tStockCardEntry* from, const tStockCardEntry* to,
                                             std::vector<tMovement>& movements) const {
    tItemFigures item;
    tStockCardsValueSums& s = item.Sums;
    movements.clear();
    for (const tStockCardEntry* entry = from; entry != to; ++entry) {
        std::string_view kind = Counted(entry->MovementKind);
        if (SameText(kind, "000") || kind.empty()) continue;
        const tMovement& m = movements.emplace_back(tMovement{
            entry, entry->Quantity, StockCardsCents(entry->Amount),
            StockCardsCents(AveragePrices ? double(entry->Price) : double(entry->PriceDeviation))});
        double quantity = Significant(m.Quantity);
        if (kind[0] == '1') item.RQ += quantity, s.RV = StockCardsPlus(s.RV, m.Amount),
                            s.PD = StockCardsPlus(s.PD, AveragePrices ? StockCardsCents(entry->PriceDeviation) : m.Third);
        if (kind[0] == '2') item.IQ += quantity, s.IV = StockCardsPlus(s.IV, m.Amount);
        if (kind[0] == '3') s.RE = StockCardsPlus(s.RE, m.Amount);
    }
    return item;
}

void tCardLines::MovementFields(tLineRoom& text, bool shown, double quantity, Currency amount) const {
    if (shown) {
        X(text, quantity);
        ABlank(text, amount);
    } else {
        text.AddBlanks(NoQuantity + NoAmount);
    }
}

void tCardLines::Movement(tLineRoom& text, const tMovement& m, double& quantity, Currency& value) const {
    const tStockCardEntry& entry = *m.Entry;
    char kind = entry.MovementKind.Data[0];  // the kept entries' kinds are not empty
    double q = m.Quantity;
    Currency amount = m.Amount;
    if (kind == '1') quantity += q, value = StockCardsPlus(value, amount);
    if (kind == '2') quantity -= q, value = StockCardsMinus(value, amount);
    if (kind == '3') value = StockCardsMinus(value, amount);
    text.Clear();
    text.Add(" =");
    AddCounted(text, entry.DocNo);
    text.Add('/');
    std::size_t rowAt = text.Size();
    AddCounted(text, entry.RowNo);
    text.Add(' ');
    AddCounted(text, entry.DocDate);
    text.Add(' ');
    AddCounted(text, entry.CostCentre);
    text.Add(' ');
    AddCounted(text, entry.MovementKind);
    text.Add(' ');
    if (text[rowAt] == ' ' && entry.RowNo.Len > 0) text[rowAt] = '0';
    MovementFields(text, kind == '1', q, amount);
    ABlank(text, m.Third);
    MovementFields(text, kind == '2', q, amount);
    if (kind == '3') {
        ABlank(text, amount);
    } else {
        text.AddBlanks(NoAmount);
    }
    XA(text, quantity);
    text.Add(' ');
    A(text, value);
}

void tCardLines::Summary(tLineRoom& text, const tCard& card, const tItemFigures& item, double oq, Currency ov) const {
    const tStockCardsValueSums& s = item.Sums;
    double cq = RoundCurr2(StockCardsCents(ClosingQuantity(card))).ToDouble();
    text.Clear();
    text.Add("    ");
    SummaryQuantity(text, 0, oq);
    A(text, ov);
    text.Add(' ');
    SummaryQuantity(text, 1, item.RQ);
    A(text, s.RV);
    A(text, AveragePrices ? StockCardsCents(card.Item.Price) : s.PD);
    SummaryQuantity(text, 2, item.IQ);
    A(text, s.IV);
    A(text, s.RE);
    XA(text, cq);
    text.Add(' ');
    A(text, s.CV);
}

void tCardLines::Total(tLineRoom& text, const std::string& label, const tStockCardsValueSums& s) const {
    text.Clear();
    text.Add(label);
    A(text, s.OpeningValue());
    text.AddBlanks(static_cast<std::size_t>(Layout.Gaps[0]));
    A(text, s.RV);
    ABlank(text, s.PD);
    text.AddBlanks(static_cast<std::size_t>(Layout.Gaps[1]));
    A(text, s.IV);
    A(text, s.RE);
    text.AddBlanks(static_cast<std::size_t>(Layout.Gaps[2]));
    A(text, s.CV);
}

// The report in two halves on this thread: the pass over =sk04.wrk gathers the items with
// their entries into batches, and the pages print the batches' lines and sums in the order they
// were read. In between, a batch's figures and lines are worked out on a few threads of their
// own, or at its hand-in when there are none.
class tStockCards {
public:
    tStockCards(const tCardLayout& layout, const std::string& closing, const std::string& itemFile,
                const std::string& from, const std::string& to, int threads);
    void Run(bool show);

private:
    void Labels();
    void PageHeading();
    void PrintCards();

    // The pass over the entries.
    void ReadEntries();
    // A step of the pass, then the batches it closed handed in. A step that fails hands in all
    // that was read and prints it before its failure goes on: the report ends where a pass that
    // printed each item as it read it would have stopped.
    template <class tStep>
    void ReadStep(tStep step);
    void ReadEntry();
    bool OutsideInterval(const tStockCardEntry& entry);
    void StartWarehouse(std::string_view warehouse);
    void EndWarehouse();
    void StartItem(std::string_view itemNo);
    void EndItem();
    tCardBatch& Filling();
    void Close();
    void HandInClosed();
    void HandIn(tCardBatch* batch);

    // The pages, batch after batch.
    void PrintBatch(tLaidOutBatch& laidOut);
    void PrintTotal(const std::string& label, const tStockCardsValueSums& s);

    const tCardLayout& Layout;
    std::string Closing, ItemFile, From, To, PeriodLabel, PriceLabel, CurrencyLabel;
    const tCardInterval Window;
    const int Threads;
    const tCardLines Lines;
    tLineRoom Text;  // the totals' lines
    // The page heading but its warehouse, account, date and page: the same on every page.
    std::string TitleStart;
    std::vector<std::string> HeadingLines;
    tRecFile Entries;
    tStockCopy Items;
    tReportPages Pages{kStockCardsLineWidth, 8, [this] { PageHeading(); }};
    // Of the lines being printed.
    std::string Warehouse, Account;
    tStockCardsValueSums WarehouseSums, GrandSums;

    // The pass's own: where it is.
    std::string ReadWarehouse, ReadItemNo;
    bool WarehouseStarted = false;
    // Every batch there is, kept for reuse with the room it grew; the one being filled, those
    // closed and not yet handed in, and those printed.
    std::vector<std::unique_ptr<tCardBatch>> Batches;
    tCardBatch* Current = nullptr;
    std::vector<tCardBatch*> Closed, Spare;
    // Last: its threads end before the batches they read go.
    std::optional<tOrderedWork<tLaidOutBatch>> Work;
};

tStockCards::tStockCards(const tCardLayout& layout, const std::string& closing, const std::string& itemFile,
                         const std::string& from, const std::string& to, int threads)
    : Layout(layout), Closing(closing), ItemFile(itemFile), From(from), To(to), Window(from, to), Threads(threads),
      Lines(layout, gAveragePrices, Layout.Billions && gBillions ? "###########.##-" : "#########.##-") {}

void tStockCards::Labels() {
    if (Closing.empty()) {
        std::string dataFolder = DataPath("");
        std::string month = GetJobParamIn(dataFolder, "UCDAT"), year = GetJobParamIn(dataFolder, "UCROK");
        if (Layout.ShortPeriodParts) {
            month = month.empty() ? "  " : month.substr(0, std::min<std::size_t>(month.size(), 10));
            year = year.empty() ? "  " : year.substr(0, std::min<std::size_t>(year.size(), 2));
        }
        PeriodLabel = month.empty() || month == "  " ? "  " : ("Obd.: " + month + year).substr(0, 10);
        PriceLabel = gAveragePrices ? " Prům"_cp : "Sklad";
    } else {
        PeriodLabel = std::string(10, ' ');
        PriceLabel = PastClosingPriceLabel(Closing);
    }
    CurrencyLabel = gCurrency.empty() ? "Kč "_cp : PadStr(gCurrency.substr(0, std::min<std::size_t>(gCurrency.size(), 3)), "L", " ", 3);

    TitleStart = gFirmName + "           SKLADOVÉ KARTY         "_cp + PeriodLabel + "  Č.UZ:"_cp + gSelectedClosingNo +
                 "  Sklad: ";
    HeadingLines.clear();
    HeadingLines.push_back(From.empty() ? ""
                                        : "Zápisy vybrány z období "_cp + FormatDate6(SwapDate6(From)) + "-" +
                                              FormatDate6(SwapDate6(To)));
    HeadingLines.push_back(Utf8ToCp1250(Layout.ColumnsHead) + PriceLabel + Layout.ColumnsTail);
    HeadingLines.push_back(" =Čís.PV/ČR Datum  Střed Poh"_cp);
    const std::string& c = CurrencyLabel;
    std::string third = gAveragePrices ? "    Prům.cena"_cp : "   Cen.odchyl";
    std::string columns = "    P.stav(MJ)  P.stav("_cp + c + ")    Příj(MJ)    Příj("_cp + c + ")" + third +
                          "   Výdej(MJ)   Výdej("_cp + c + ")    Přec("_cp + c + ") Kon.stav(MJ) Kon.stav("_cp + c + ")";
    HeadingLines.push_back(Pages.Cut(columns));
    HeadingLines.push_back(std::string(kStockCardsLineWidth, '='));
}

void tStockCards::PageHeading() {
    std::string title = TitleStart + Warehouse + "  Účet: "_cp + Account + "  Datum: " + WorkDate() + " L:" +
                        IntToStrW(Pages.Page, 4);
    PrintLine(Pages.Cut(title));
    for (const std::string& line : HeadingLines) PrintLine(line);
}

void tStockCards::PrintCards() {
    // Two rooms a thread: a batch laid out waits to be printed while its thread lays out the next.
    std::size_t rooms = static_cast<std::size_t>(2 * Threads);
    Work.emplace(Threads, rooms, [this](tLaidOutBatch& laidOut) { PrintBatch(laidOut); });
    ReadEntries();
    Work->Finish();
    Work.reset();
}

template <class tStep>
void tStockCards::ReadStep(tStep step) {
    try {
        step();
    } catch (...) {
        Close();
        HandInClosed();
        Work->Finish();
        throw;
    }
    HandInClosed();
}

void tStockCards::ReadEntries() {
    while (Entries.IsOpen() && !RecEof(Entries)) ReadStep([this] { ReadEntry(); });
    if (!WarehouseStarted) return;
    ReadStep([this] {
        EndItem();
        EndWarehouse();
    });
}

void tStockCards::ReadEntry() {
    int32_t at = Entries.RecNo;
    // Seen in the scan's block and copied once, into the batch: fields read back from a copy
    // just made wait for the copy's stores.
    const auto& entry = *static_cast<const tStockCardEntry*>(ScanRecInPlace(Entries));
    if (Layout.Progress && at % 4096 == 0) MainFormControls().SetProgress(at);
    std::string_view warehouse = Counted(entry.Warehouse);
    std::string_view number = Counted(entry.ItemNo);
    if (!WarehouseStarted || !SameText(warehouse, ReadWarehouse)) {
        if (WarehouseStarted) {
            EndItem();
            EndWarehouse();
        }
        StartWarehouse(warehouse);
        StartItem(number);
    } else if (!SameText(number, ReadItemNo)) {
        EndItem();
        StartItem(number);
    }
    if (OutsideInterval(entry)) return;
    Current->Entries.push_back(entry);
    Current->Cards.back().EntriesEnd = Current->Entries.size();
}

// A movement dated outside the interval prints no line: one before it lies in the opening state
// already, one after it is taken back from the item file's state to give the closing state.
bool tStockCards::OutsideInterval(const tStockCardEntry& entry) {
    std::string_view kind = Counted(entry.MovementKind);
    if (kind.empty() || SameText(kind, "000")) return false;
    tIntervalPlace place = Window.Place(entry);
    if (place == tIntervalPlace::After)
        Current->Cards.back().Later.TakeBack(kind[0], Significant(entry.Quantity), entry.Amount);
    return place != tIntervalPlace::Within;
}

void tStockCards::StartWarehouse(std::string_view warehouse) {
    ReadWarehouse = warehouse;
    WarehouseStarted = true;
    tCardBatch& batch = Filling();
    batch.StartsWarehouse = true;
    batch.Warehouse = warehouse;
}

void tStockCards::EndWarehouse() {
    Filling().EndsWarehouse = true;
    Close();
}

void tStockCards::StartItem(std::string_view itemNo) {
    ReadItemNo = itemNo;
    int32_t at = Items.Find(ReadWarehouse, ReadItemNo);
    tStockItem item;
    if (at == 0) {
        item = BlankStockItem(false);
        item.Name1.Set("???" + std::string(17, ' '));
        item.Nomenclature.Set(std::string(9, ' '));
        item.Unit.Set("  ");
        item.Name2.Set(std::string(30, ' '));
        item.Quantity = 0.0, item.Price = 0.0, item.Value = 0.0;
    } else {
        item = Items.Read(at);
    }
    tCardBatch& batch = Filling();
    tCard& card = batch.Cards.emplace_back();
    card.ItemNo = ReadItemNo;
    card.Item = item;
    card.EntriesEnd = batch.Entries.size();
}

void tStockCards::EndItem() {
    Current->Cards.back().Closed = true;
    if (Current->Entries.size() >= kBatchEntries) Close();
}

// The batch being filled; when there is none, a spare one emptied or a new one.
tCardBatch& tStockCards::Filling() {
    if (Current) return *Current;
    if (Spare.empty()) Spare.push_back(Batches.emplace_back(std::make_unique<tCardBatch>()).get());
    Current = Spare.back();
    Spare.pop_back();
    Current->Cards.clear();
    Current->Entries.clear();
    Current->StartsWarehouse = Current->EndsWarehouse = false;
    return *Current;
}

void tStockCards::Close() {
    if (Current) Closed.push_back(std::exchange(Current, nullptr));
}

void tStockCards::HandInClosed() {
    for (tCardBatch* batch : Closed) HandIn(batch);
    Closed.clear();
}

void tStockCards::HandIn(tCardBatch* batch) {
    Work->Submit([&lines = Lines, batch](tLaidOutBatch& laidOut) {
        laidOut.Batch = batch;
        lines.LayOutAhead(*batch, laidOut);
    });
}

void tStockCards::PrintBatch(tLaidOutBatch& laidOut) {
    tCardBatch& batch = *laidOut.Batch;
    if (batch.StartsWarehouse) {
        Warehouse = batch.Warehouse;
        PrintWarehouseHeader(Pages, Warehouse, Account);
    }
    Pages.Lines(laidOut.Lines);
    if (laidOut.Failure) std::rethrow_exception(std::exchange(laidOut.Failure, nullptr));
    WarehouseSums.Add(laidOut.Sums);
    if (batch.EndsWarehouse) {
        PrintTotal("Celkem " + Warehouse + Layout.AfterWarehouse, WarehouseSums);
        GrandSums.Add(WarehouseSums);
        WarehouseSums = {};
    }
    Spare.push_back(&batch);
}

void tStockCards::PrintTotal(const std::string& label, const tStockCardsValueSums& s) {
    Lines.Total(Text, label, s);
    Pages.Line(Text.View());
}

void tStockCards::Run(bool show) {
    Labels();
    OpenRecFile(Entries, kStockCardFile, "i", sizeof(tStockCardEntry));
    Items.Open(ItemFile, "i");
    OpenCostCentres();
    OpenReport(Layout.ReportName, static_cast<int>(kStockCardsLineWidth));
    int32_t count = Entries.IsOpen() ? Entries.RecCount : 0;
    if (Layout.Progress) MainFormControls().ShowProgress("Vstup   počet položek: "_cp + IntToStrW(count, 7), count);
    PrintCards();
    Pages.Line("");
    PrintTotal(Utf8ToCp1250(Layout.GrandLabel), GrandSums);
    Items.Close();
    fCis30().CloseList();
    if (Entries.IsOpen()) CloseRecFile(Entries);
    CloseReport();
    if (Layout.Progress) MainFormControls().HideProgress();
    if (show) ShowReport(Layout.ReportName);
}

}  // namespace

void PrintStockCards(const std::string& mode, const std::string& from, const std::string& to, int threads) {
    std::string closing = mode.empty() || mode == "UZ" ? "" : mode;
    std::string itemFile = closing.empty() ? kSnapshotFile : "skn3." + closing;
    gCurrentItemFile = itemFile;
    tStockCards(kStockCards, closing, itemFile, from, to, threads).Run(mode != "UZ");
}

void PrintSelectedStockCards(const std::string& closing) {
    tStockCards(kSelectedCards, closing == "UZ" ? "" : closing, kSnapshotFile, "", "", FormattingThreads()).Run(true);
}
