#include "stockreports/closing_sheets.h"

#include "closing/period_files.h"
#include "documents/document_records.h"
#include "documents/stock_copy.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stockreports/item_report_frame.h"
#include "stockreports/unit_recap.h"

namespace {

constexpr const char* kQuantityPicture = "#########.##-";
constexpr const char* kPricePicture = "#######.##-";

// The interval's item states are printed once: "I" states are deleted after their sheet, and
// the next sheet from the menu must list the item file again, not the states' date or a
// deleted file. The offer of the turnover summary sets the source anew for its own sheet.
struct tSheetSourceReset {
    ~tSheetSourceReset() { gSheetSource.clear(); }
};

constexpr const char* kItemCopy = "=sk03.wrk";

class tClosingSheet : public tItemReport {
public:
    // withoutExcluded: the sheet of the copy =sk03.wrk with the excluded documents backed out,
    // whose totals take only the printed items.
    explicit tClosingSheet(bool designation, bool withoutExcluded = false)
        : tItemReport("SK54", designation ? 120 : 101), Designation(designation), WithoutExcluded(withoutExcluded),
          Amount(designation || withoutExcluded ? "### ### ###.##-" : "###########.##-"), Rule(designation ? 106 : 100),
          Lead(designation ? 62 : 56) {
        PageBeforeGrandTotal = true;
        if (withoutExcluded) ItemFile = kItemCopy;
    }

    void AskWithoutExcluded() {
        std::string date = WorkDate();
        PromptText(35, 12, "Zadejte datum do hlavičky sestavy"_cp, date);
        Date = HeadingDate(date);
        Zeros = AskYesNo(35, 12, "Tisknout nulové položky"_cp);
        PageOnChange = AskYesNo(35, 12, " Stránkovat při změně skladu"_cp);
        Label = StockPriceLabel(" Skl.", "Prům."_cp);
    }

    // False when the source names neither the item file nor an interval's states.
    bool Ask() {
        char kind = gSheetSource.empty() ? ' ' : gSheetSource[0];
        if (kind != ' ' && kind != 'I' && kind != 'S') return false;
        if (kind == ' ') {
            std::string date = WorkDate();
            PromptText(35, 12, "Zadejte datum do hlavičky sestavy"_cp, date);
            Date = HeadingDate(date);
        } else {
            Date = FormatDate6(SwapDate6(gSheetSource.substr(1, 6)));
            ItemFile = kIntervalStatesFile;
        }
        Zeros = AskYesNo(35, 12, "Tisknout nulové položky"_cp);
        if (kind == 'S') ConvertedUnit = (GetJobParam("SLMJ1") + GetJobParam("SLMJ2") + Spaces(10)).substr(0, 10);
        PageOnChange = AskYesNo(35, 12, " Stránkovat při změně skladu"_cp);
        Label = StockPriceLabel(" Skl.", "Prům."_cp);
        return true;
    }

private:
    bool Designation, WithoutExcluded;
    const char* Amount;
    int Rule, Lead;
    std::string Date, ConvertedUnit, Label;
    bool Zeros = false;
    tUnitRecap Recap = tUnitRecap::ClosingSheet();

    std::vector<std::string> Heading() override {
        std::string closing = "Číslo uzávěrky:"_cp + gSelectedClosingNo;
        return {gFirmName + "    I N V E N T U R N Í  SOUPIS ZÁSOB  k "_cp + Date + "  " +
                    (Designation ? "          Datum: " : "    Datum: ") + WorkDate() + " L:" + IntToStrW(Page, 3),
                ConvertedUnit.empty() ? Spaces(Lead + 26) + closing
                                      : Spaces(Lead - 15) + "Množství je přepočítáno na "_cp + ConvertedUnit + "    " + closing,
                (Designation ? " Čís.pol. Název                Označení        "_cp
                             : " Čís.pol. Název                Nomenklat "_cp) +
                    "Posl.P Posl.V  " + Label + "cena MJ       Množství"_cp + "           Částka"_cp,
                FillStr(Rule, '=')};
    }

    void Item(tStockItem& item) override {
        bool printed = item.Quantity != 0 || Zeros;
        Recap.Add(Padded(item.Unit), item.Quantity);
        if (printed || !WithoutExcluded) {
            Level1.Add(0, item.Quantity);
            Level1.Add(1, item.Value);
        }
        if (!printed) return;
        Print(ItemNumberText(item) + " " + Padded(item.Name1) + " " +
              (Designation ? Padded(item.Designation) : Padded(item.Nomenclature)) + " " + Padded(item.LastReceipt) + " " +
              Padded(item.LastIssue) + " " + FormatPicX(kPricePicture, item.Price) + Padded(item.Unit) + " " +
              FormatPicX(kQuantityPicture, item.Quantity) + "  " + FormatPicZ(Amount, item.Value));
    }

    std::vector<std::string> GroupTotal() override {
        return {FillStr(Rule, '-'),
                Spaces(Lead) + "Celkem " + Group + " " + FormatPicZ(Amount, Level1[0]) + "  " + FormatPicZ(Amount, Level1[1])};
    }

    std::string GrandTotal() override {
        return Spaces(Lead) + "Celkem       " + FormatPicZ(Amount, Level2[0]) + "  " + FormatPicZ(Amount, Level2[1]);
    }

    void Finish() override {
        tItemReport::Finish();
        const std::vector<tUnitRecap::tEntry>& entries = Recap.Entries();
        if (Lines + static_cast<int>(entries.size()) > gPageLines) PrintHeading();
        if (entries.empty()) return;
        Print("");
        Print("Rekapitulace dle měrných jednotek"_cp);
        Print("");
        Print("MJ       počet"_cp);
        Print(FillStr(33, '-'));
        for (const tUnitRecap::tEntry& entry : entries) Print(entry.Unit + " " + FormatPicD(Amount, entry.Sum));
    }
};

void PrintSheet(bool designation) {
    tSheetSourceReset reset;
    bool states = !gSheetSource.empty() && gSheetSource[0] == 'I';
    tClosingSheet sheet(designation);
    if (!sheet.Ask()) return;
    sheet.Run();
    // The states of an interval turned into quantities of the tracked unit stay for the user's
    // next conversion; plain ones served this sheet only.
    if (states) DeleteFiles(DataPath(kIntervalStatesFile));
}

// sk03.dta copied record by record to =sk03.wrk under the item file's shared lock. False when
// a file could not be opened (the open told the user).
bool CopyItems() {
    tRecFile from, to;
    OpenRecFile(from, "sk03.dta", "I", kStockItemSize);
    if (!from.IsOpen()) return false;
    OpenRecFile(to, kItemCopy, "O", kStockItemSize);
    if (!to.IsOpen()) return false;
    std::vector<tStockItem> block;
    block.reserve(4096);
    tStockItem item;
    while (!RecEof(from)) {
        ScanRec(from, &item);
        block.push_back(item);
        if (block.size() == block.capacity()) {
            WriteRecs(to, block.data(), static_cast<int32_t>(block.size()));
            block.clear();
        }
    }
    if (!block.empty()) WriteRecs(to, block.data(), static_cast<int32_t>(block.size()));
    CloseRecFile(to);
    CloseRecFile(from);
    return true;
}

// The movements of the documents excluded from the closing ("V", "X") taken back out of the
// copy, from the last header to the first. Each item goes back to the copy as stored (Real6)
// and is read again from there for its next row.
void BackOutExcluded() {
    if (FileLength(DataPath(kDocHeaderFile)) <= 0) return;
    tStockCopy items;
    if (!items.Open(kItemCopy, "u")) return;
    tRecFile headers, rows;
    OpenRecFile(headers, kDocHeaderFile, "I", sizeof(tDocHeader));
    OpenRecFile(rows, kDocRowFile, "I", sizeof(tDocRow));
    if (headers.IsOpen() && rows.IsOpen()) {
        for (int32_t n = headers.RecCount; n >= 1; --n) {
            tDocHeader header;
            SeekRec(headers, n);
            ReadRec(headers, &header);
            char flag = (header.Indicator.Get() + " ")[0];
            if ((flag != 'V' && flag != 'X') || header.RowCount == 0) continue;
            char kind = KindClass(header.MovementKind.Get());
            tRowRange range = HeaderRows(header, rows.RecCount, {kDocHeaderFile, n});
            for (int32_t r = range.First; r <= range.Last; ++r) {
                tDocRow row;
                SeekRec(rows, r);
                ReadRec(rows, &row);
                int32_t recNo = items.Find(header.Warehouse.Get(), row.ItemNo.Get());
                if (recNo == 0 || (kind != '1' && kind != '2' && kind != '3')) continue;
                tStockItem item = items.Read(recNo);
                double quantity = item.Quantity, price = item.Price, value = item.Value;
                if (kind == '1') {
                    price = row.Price;
                    quantity -= double(row.Quantity);
                    value -= Round2(double(row.Price) * double(row.Quantity));
                } else if (kind == '2') {
                    price = row.Price;
                    quantity += double(row.Quantity);
                    value = Round2(quantity * price);
                } else {
                    if (quantity != 0) price = Round2((price * quantity + double(header.Amount)) / quantity);
                    value = Round2(quantity * price);
                }
                item.Quantity = quantity;
                item.Price = price;
                item.Value = value;
                items.Write(recNo, item);
            }
        }
    }
    if (rows.IsOpen()) CloseRecFile(rows);
    if (headers.IsOpen()) CloseRecFile(headers);
    items.Close();
}

}  // namespace

void PrintInventorySheetWithoutExcluded() {
    tClosingSheet sheet(false, true);
    sheet.AskWithoutExcluded();
    if (!WholeRecordFile(DataPath("sk03.dta"), kStockItemSize) || !WholeDocumentFiles(kDocHeaderFile) || !CopyItems())
        return;
    BackOutExcluded();
    sheet.Run();
}

void PrintClosingInventorySheet() { PrintSheet(false); }

void PrintDesignationClosingInventorySheet() { PrintSheet(true); }
