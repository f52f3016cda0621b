/*
 * Turns a sequence of issue lines into documents, each a header plus a run of rows, and fills in
 * the accounts of a header. GenerateDocuments drives a tGenerator that compares a line with the
 * open header, closes and starts documents where they differ, and values the rows against a stock
 * copy it may change as it goes. Closing a document runs CheckGeneratedHeader on it;
 * tOpenCodeLists gives that check's look-ups from code lists it holds open. Wrong codes and short
 * stock do not stop the run but are written into the header's text, while an amount beyond the
 * limit ends it early.
 */
#include "codebooks/chart_of_accounts.h"
#include "codebooks/code_list_pickers.h"
#include "documents/document_generator.h"
#include "documents/numbering.h"
#include "platform/codepage.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

namespace {

double Round(Currency (*rounding)(Currency), double x) { return rounding(Currency::FromDouble(x)).ToDouble(); }
double DocumentGeneratorCoreRound2(double x) { return Round(RoundCurr2, x); }

// Items sold by whole units (or tenths, hundredths) are issued rounded up in magnitude.
double RoundByDesignation(const std::string& designation, double quantity) {
    std::string code = UpperCz(designation.substr(0, 2));
    // The addition falls just short of half a unit, so exact quantities stay put: with Z0, 2.1
    // becomes 2.599 and rounds to 3, while 2 becomes 2.499 and stays 2. The sign makes -2.1 go to
    // -3.
    double sign = quantity > 0 ? 1 : quantity < 0 ? -1 : 0;
    if (code == "Z0") return Round(RoundCurr0, quantity + sign * 0.499);
    if (code == "Z1") return Round(RoundCurr1, quantity + sign * 0.049);
    if (code == "Z2") return Round(RoundCurr2, quantity + sign * 0.0049);
    return quantity;
}

// The header's IND: the line's source letter between two blanks.
std::string IndicatorField(const tIssueLine& line) {
    std::string field(3, ' ');
    std::string letter = line.Indicator.Get();
    if (!letter.empty()) field[1] = letter[0];
    return field;
}

// Holds the state of one run: the open header, its totals and flags, the next document numbers and
// the result. Generate moves the result out, so an object serves one call.
class tGenerator {
public:
    tGenerator(tStockCopy& stock, tGeneratorCodeLists& lists, const tGenerationRun& run)
        : Stock(stock), Lists(lists), Run(run), RunKind(run.MovementKind), IssueNo(run.IssueNo),
          ReceiptNo(run.ReceiptNo), RowsWritten(run.FirstRow) {}

    tGeneratedSet Generate(const std::vector<tIssueLine>& lines) {
        for (const tIssueLine& line : lines) {
            // Breaks is asked only with a document open, as before the first one Header is still
            // blank.
            if (!Open || Breaks(line)) {
                if (Open) CloseDocument();
                StartDocument(line);
            }
            if (!AddRow(line)) {
                // The open document is left unclosed here: its earlier rows are in Set.Rows, but
                // no header for them is in Set.Headers.
                Set.StoppedAt = line;
                return std::move(Set);
            }
            Last = line;
        }
        if (Open) {
            // Reached only by the last document. Those closed inside the loop keep the outside
            // number and indicator of their first line.
            if (Receipts()) {
                if (!Run.KeepOutsideDocNo) Header.OutsideDocNo.Set(Spaces(10));
                Header.Indicator.Set(IndicatorField(Last));
            }
            CloseDocument();
        }
        return std::move(Set);
    }

private:
    bool Receipts() const { return Run.Kind == tGeneratorKind::ReceiptsAndIssues; }

    // The kind a line's document gets: receipts and issues keep an override for every later
    // line, issues only for the line's own group.
    std::string LineKind(const tIssueLine& line) {
        // With receipts this changes RunKind. A line that starts a document passes here twice,
        // from Breaks and from StartDocument, and gets the same kind both times.
        std::string override = OverrideKind(line);
        if (Receipts()) {
            if (!override.empty()) RunKind = override;
            return RunKind;
        }
        return override.empty() ? Run.MovementKind : override;
    }

    bool Breaks(const tIssueLine& line) {
        // CheckGeneratedHeader may replace the header's cost centre, but only on closing, so this
        // still compares with the centre the document's first line brought.
        if (line.Warehouse.Get() != Header.Warehouse.Get() || line.CostCentre.Get() != Header.CostCentre.Get() ||
            line.Job.Get() != Header.Job.Get() || RowCount >= kEditRows)
            return true;
        if (Receipts()) return LineKind(line) != Header.MovementKind.Get();
        std::string override = OverrideKind(line);
        // An issue line without an override joins the open document even when that document's kind
        // came from an override; only a different override splits it.
        return line.OutsideDocNo.Get() != Header.OutsideDocNo.Get() || (!override.empty() && override != CurrentKind);
    }

    // The series a document of this kind is numbered from; none for a kind that is neither a
    // receipt nor an issue of the receipt-and-issue generator.
    std::string* SeriesFor(const std::string& kind) {
        // The pointer leads to the member itself, so CloseDocument can advance the series through
        // it.
        if (!Receipts() || kind.starts_with("2")) return &IssueNo;
        if (kind.starts_with("1")) return &ReceiptNo;
        return nullptr;
    }

    void StartDocument(const tIssueLine& line) {
        Header = NewDocHeader();
        std::string kind = LineKind(line);
        // Every document sets the group's kind: a group that follows an override document
        // without one must not keep the override's kind for its own "DP" lines.
        CurrentKind = kind;
        Header.Warehouse = line.Warehouse;
        Header.CostCentre = line.CostCentre;
        Header.MovementKind.Set(kind);
        std::string* series = SeriesFor(kind);
        // The number is only read here. The series moves on when the document closes.
        Header.DocNo.Set(series ? *series : "??????");
        // Counts the rows before this document, so its first row is record FirstRow + 1 of the
        // rows file.
        Header.FirstRow = RowsWritten;
        bool firstDocument = Set.Headers.empty() && !Started;
        Header.DocDate = line.Date;
        if (!Receipts() && firstDocument && line.Date.Get() == "0000O0") Header.DocDate.Set(Run.WorkDate);
        bool blankText = line.Text.Get().find_first_not_of(' ') == std::string::npos;
        // Issues with a blank text take the run's text, cut or padded to the field's 20
        // characters; receipts keep the line's text even when blank.
        Header.Text = Receipts() || !blankText ? line.Text : CStr<20>(FitText(Run.Text, 20));
        Header.Job = line.Job;
        Header.OutsideDocNo = line.OutsideDocNo;
        Header.Seq = 0;
        Header.Indicator.Set(IndicatorField(line));
        Open = Started = true;
        RowCount = 0;
        Amount = 0;
        ItemMissing = QuantityShort = false;
    }

    // The row of the line valued against the stock copy; false when its amount is beyond what a
    // document can carry.
    bool AddRow(const tIssueLine& line) {
        double quantity = line.Quantity;
        double price = 0, amount = 0;
        int32_t recNo = Stock.Find(Header.Warehouse.Get(), line.ItemNo.Get());
        // A missing item still gives a row, with the line's quantity and zero price and amount;
        // the flag puts an error on the header at closing.
        if (recNo == 0) {
            ItemMissing = true;
        } else {
            tStockItem item = Stock.Read(recNo);
            if (!Receipts()) quantity = RoundByDesignation(item.Designation.Get(), quantity);
            price = item.Price;
            if (FollowsStock()) {
                amount = FollowStock(item, quantity);
                // Written back at once, so a later line for the same item starts from the stock
                // this row left.
                Stock.Write(recNo, item);
            } else {
                amount = DocumentGeneratorCoreRound2(price * quantity);
            }
        }
        Amount += amount;
        // Tested after the stock copy was written and before the row is stored, so a refused line
        // may have changed the stock but adds no row.
        if (amount > kMaxGeneratedAmount || Amount > kMaxGeneratedAmount) return false;
        tDocRow row;
        row.HeaderSeq = 0;
        // Warehouse and kind come from the header, not the line, so that a row agrees with its
        // document when an override set the kind.
        row.Warehouse = Header.Warehouse;
        row.MovementKind = Header.MovementKind;
        row.ItemNo = line.ItemNo;
        row.Quantity = quantity;
        row.Price = price;
        row.Amount = amount;
        Set.Rows.push_back(row);
        ++RowCount;
        ++RowsWritten;
        return true;
    }

    bool FollowsStock() const {
        // Average prices need the remaining value, and issues that may not go negative need the
        // remaining quantity. In other runs the stock copy is only read and short stock is not
        // noticed.
        return Run.AveragePrices || (!Receipts() && !Run.NegativeStockAllowed);
    }

    // The stock the row leaves in the copy, and the row's amount: at average prices the whole
    // remaining value when the row takes the stock to exactly zero.
    double FollowStock(tStockItem& item, double quantity) {
        bool receipt = Receipts() && Header.MovementKind.Get().starts_with("1");
        double stock = item.Quantity;
        // Rounded to hundredths so that the comparisons with zero below are not upset by the last
        // bits of a double.
        double left = DocumentGeneratorCoreRound2(receipt ? stock + quantity : stock - quantity);
        if (left < 0) QuantityShort = true;
        item.Quantity = left;
        double value = item.Value;
        // With stock 3, value 10.00 and price 3.33, issuing all 3 would give 9.99 and strand 0.01
        // on an empty stock, so the amount is the full 10.00. A receipt that ends at zero takes
        // the negated value, which also brings the value to zero.
        double amount = Run.AveragePrices && left == 0 ? (receipt ? -value : value) : DocumentGeneratorCoreRound2(double(item.Price) * quantity);
        item.Value = receipt ? value + amount : value - amount;
        return amount;
    }

    void CloseDocument() {
        Header.RowCount = static_cast<uint16_t>(RowCount);
        // Short stock hides a missing item: only one of the two codes starts the error text.
        std::string errors = QuantityShort ? "MNOŽ "_cp : ItemMissing ? "POL " : "";
        CheckGeneratedHeader(Header, errors, Lists);
        if (!errors.empty()) {
            // The codes replace the text and the job, so a faulty document is still stored,
            // marked, and uses up its number.
            Header.Text.Set(FitText(errors, 20));
            Header.Job.Set("    CHYBY:");
            Set.Errors = true;
        }
        Header.Amount = Amount;
        Header.PriceDeviation = 0.0;
        Set.Headers.push_back(Header);
        // The check leaves MovementKind alone, so this finds the series the number was taken from
        // in StartDocument.
        if (std::string* series = SeriesFor(Header.MovementKind.Get()))
            *series = ZeroFilledNumber(NextDocumentNumber(*series));
        Open = false;
    }

    tStockCopy& Stock;
    tGeneratorCodeLists& Lists;
    const tGenerationRun& Run;
    // RunKind carries a receipt run's last override onward; CurrentKind is the open document's
    // kind, which issue lines are compared with. The other two hold the number the next document
    // of each series will get.
    std::string RunKind, CurrentKind, IssueNo, ReceiptNo;
    // Starts at the run's FirstRow and runs on across documents, unlike RowCount, which starts
    // again with each one.
    int32_t RowsWritten;
    tGeneratedSet Set;
    tDocHeader Header = NewDocHeader();
    tIssueLine Last;
    bool Open = false, Started = false, ItemMissing = false, QuantityShort = false;
    int RowCount = 0;
    double Amount = 0;
};

// The account triple of a movement key for a warehouse's stock account: the last that matches.
const tMovementAccounts* MatchingTriple(const tMovementKey& key, const std::string& stockAccount) {
    // Points into key.Rows, so the result must not outlive the key.
    const tMovementAccounts* match = nullptr;
    for (const tMovementAccounts& row : key.Rows)
        if (row.StockAccount.Get() == stockAccount) match = &row;
    return match;
}

}  // namespace

// "DP250" gives "250". A shorter kind is padded to three characters to compare equal with a
// header's kind, and an empty result means no override.
std::string OverrideKind(const tIssueLine& line) {
    std::string override = line.KindOverride.Get();
    return override.starts_with("DP") ? FitText(override.substr(2), 3) : "";
}

// The stock copy is changed in place, so a second run on it continues from the stock the first one
// left.
tGeneratedSet GenerateDocuments(const std::vector<tIssueLine>& lines, tStockCopy& stock,
                                tGeneratorCodeLists& lists, const tGenerationRun& run) {
    return tGenerator(stock, lists, run).Generate(lines);
}

// Codes are appended to whatever errors already holds. The accounts are blanked first, so an early
// return leaves them blank.
void CheckGeneratedHeader(tDocHeader& header, std::string& errors, tGeneratorCodeLists& lists) {
    header.DebitAccount.Set(Spaces(6));
    header.CreditAccount.Set(Spaces(6));
    header.DeviationAccount.Set(Spaces(6));
    std::string kind = header.MovementKind.Get();
    bool receipt = kind.starts_with("1");
    auto finish = [&](const char* code) {
        errors += code;
        // The header's text holds 20 characters. "MNOŽ UC-MD UC-DAL STR " has 22 and is cut after
        // "ST".
        if (errors.size() > 20) errors.resize(20);
    };
    std::optional<tCostCentre> warehouse = lists.CostCentre(header.Warehouse.Get());
    if (!warehouse) return finish("SKL ");
    std::string centre = TrimRightBlanks(ExtractKeyValue("STR", warehouse->Name2.Get(), ""));
    // A centre named in the warehouse's second name replaces the document's own, filled with zeros
    // on the right: "12" becomes "12000".
    if (!centre.empty()) header.CostCentre.Set((centre + "00000").substr(0, 5));
    std::string stockAccount = warehouse->Account.Get();
    // A stock account of zeros means no accounting: both accounts stay blank, nothing further is
    // checked, and a receipt takes its warehouse as cost centre.
    if (stockAccount == "000000") {
        if (receipt) header.CostCentre = header.Warehouse;
        return finish("");
    }
    std::optional<tMovementKey> key = lists.MovementKey(kind);
    if (!key) return finish("DP ");
    const tMovementAccounts* triple = MatchingTriple(*key, stockAccount);
    std::string tripleStock = triple ? triple->StockAccount.Get() : "";
    std::string account = triple ? triple->Account.Get() : "";
    std::string flag = triple ? triple->CentreFlag.Get() : " ";
    // A receipt debits the stock account and an issue credits it. Without a matching triple both
    // are set from empty text.
    header.DebitAccount.Set(receipt ? tripleStock : account);
    header.CreditAccount.Set(receipt ? account : tripleStock);
    if (!lists.HasAccount(header.DebitAccount.Get())) errors += "UC-MD ";
    if (!lists.HasAccount(header.CreditAccount.Get())) errors += "UC-DAL ";
    std::optional<tCostCentre> costCentre = lists.CostCentre(header.CostCentre.Get());
    if (!costCentre) return finish("STR ");
    // A cost centre with a blank account is exempt from the flag test below.
    if (costCentre->Account.Get() == Spaces(6)) return finish("");
    // Issues other than 250 need the flag "1" and receipts must not have it. Without a triple the
    // flag is blank, so an issue of kind 210 fails and a receipt passes.
    bool wrongCentre = (kind.starts_with("2") && kind != "250" && flag != "1") || (receipt && flag == "1");
    finish(wrongCentre ? "STR " : "");
}

std::string FitText(const std::string& text, std::size_t width) {
    std::string fitted = text.substr(0, std::min(text.size(), width));
    fitted.resize(width, ' ');
    return fitted;
}

std::string NormalizeFirstNumber(const std::string& answer) {
    // "12" is padded to "12    " and shifted right four times to "000012". Blanks inside become
    // zeros, so "A 1" gives "000A01", and a blank answer ends as six zeros after six shifts.
    std::string number = (FitText(answer, 6) + "000000").substr(0, 6);
    for (int k = 0; k < 6 && number[5] == ' '; ++k) number = ("0" + number).substr(0, 6);
    for (char& c : number)
        if (c == ' ') c = '0';
    return UpperCz(number);
}

// The look-ups need these lists open, so they work only while the object lives; the destructor
// closes them.
tOpenCodeLists::tOpenCodeLists() {
    OpenChartOfAccounts();
    OpenMovementKeys();
    OpenCostCentres();
}

tOpenCodeLists::~tOpenCodeLists() {
    fCis10().CloseList();
    fCis15().CloseList();
    fCis30().CloseList();
    CloseCodeLists();
}

std::optional<tCostCentre> tOpenCodeLists::CostCentre(const std::string& code) {
    std::string name;
    CostCentreName(code, name);
    // A blank name is how a failed look-up shows. The record is taken straight after the look-up,
    // before another one can move the list on.
    if (name.empty() || name[0] == ' ') return std::nullopt;
    return fCis30().Record;
}

std::optional<tMovementKey> tOpenCodeLists::MovementKey(const std::string& code) {
    std::string name;
    MovementKeyName(code, name);
    if (name.empty() || name[0] == ' ') return std::nullopt;
    return fCis15().Record;
}

bool tOpenCodeLists::HasAccount(const std::string& account) {
    std::string name;
    AccountName(account, name);
    return !name.empty() && name[0] != ' ';
}
