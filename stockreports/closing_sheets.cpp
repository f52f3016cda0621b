#include "stockreports/closing_sheets.h"

#include "closing/period_files.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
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

class tClosingSheet : public tItemReport {
public:
    explicit tClosingSheet(bool designation)
        : tItemReport("SK54", designation ? 120 : 101), Designation(designation),
          Amount(designation ? "### ### ###.##-" : "###########.##-"), Rule(designation ? 106 : 100),
          Lead(designation ? 62 : 56) {
        PageBeforeGrandTotal = true;
    }

    // False when the source names neither the item file nor an interval's states.
    bool Ask() {
        char kind = gSheetSource.empty() ? ' ' : gSheetSource[0];
        if (kind != ' ' && kind != 'I' && kind != 'S') return false;
        if (kind == ' ') {
            std::string date = WorkDate();
            PromptText(35, 12, "Zadejte datum do hlavičky sestavy", date);
            Date = (date + Spaces(8)).substr(0, 8);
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
    bool Designation;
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
        Recap.Add(Padded(item.Unit), item.Quantity);
        Level1.Add(0, item.Quantity);
        Level1.Add(1, item.Value);
        if (item.Quantity == 0 && !Zeros) return;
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

}  // namespace

void PrintClosingInventorySheet() { PrintSheet(false); }

void PrintDesignationClosingInventorySheet() { PrintSheet(true); }
