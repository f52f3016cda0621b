/*
 * Prints stock quantities by group in one pass over sorted items. RunStockByGroupReport gives each
 * item a key and puts it into the sort, whose output side hands the records in key order to
 * tStockByGroupPrint. That class notices a change of item or group and carries each finished sum
 * into the next higher one. The group register has to be open before the output starts, because
 * the group names are looked up in it while printing.
 */
#include "stock/stock_by_groups.h"

#include "framework/merge_sort.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stock/stock_groups.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* kSumPicture = "### ### ###.##";
constexpr int kStockByGroupsProgressStep = 1000;

// The printing side of the sort's output: the breaks by group and by item, and the pages.
class tStockByGroupPrint {
public:
    tStockByGroupPrint(bool details, TfSkup& groups) : Details(details), Groups(groups) {}

    // A break prints the previous item or group, so it has to come before the new quantity is
    // added. Group A with item 1 twice (5 and 3) and item 2 (2), then group B with item 2 (4):
    // item sums 8, 2 and 4, group sums 10 and 4, total 14.
    void Take(const tStockItem& item) {
        CurrentGroup = Padded(item.Group);
        CurrentKey = StockKey(&item);
        CurrentName = Padded(item.Name1);
        // The first item has nothing before it; without this the blank starting values would count
        // as a group of their own and be printed.
        if (!Started) {
            PreviousGroup = CurrentGroup;
            PreviousKey = CurrentKey;
            PreviousName = CurrentName;
            Started = true;
        }
        // The group goes first: its break closes the item too and moves PreviousKey on, so the
        // next test is then false. In the other order the item would be closed twice, the second
        // time with 0.
        if (CurrentGroup != PreviousGroup) GroupBreak();
        if (CurrentKey != PreviousKey) ItemBreak();
        ItemSum += item.Quantity;
    }

    void FinalTotal() {
        // No record follows the last one to set off its breaks, so they are made here.
        GroupBreak();
        PageCheck();
        PrintLine(Spaces(23) + FillStr(10, '*') + Spaces(19) + "Celkem:" + FormatPicZ(kSumPicture, Total));
    }

private:
    void PageCheck() {
        // Lines starts at 100, so with a page length below that the first check prints a heading
        // at once. The form feed is left out before page 1.
        if (Lines <= gPageLines) return;
        if (Page > 0) PrintLine("\f");
        ++Page;
        PrintLine("");
        PrintLine(gFirmName + Spaces(10) + "Stav zásob"_cp + Spaces(10) + "Datum:" + WorkDate() + " List:" +
                  FormatPicD("###", Page));
        PrintLine("");
        PrintLine("    skupina            sklad položka   název                     množství"_cp);
        PrintLine(FillStr(80, '='));
        // The five lines of the heading just printed.
        Lines = 5;
    }

    // The first 15 characters of the group's name; the items of one group come together, so
    // the register is asked once per group.
    std::string GroupName(const std::string& group) {
        // NamedGroup starts empty, which no padded group code equals, so the first call asks the
        // register. A group that is not found gets 15 blanks, which keeps the columns in place.
        if (group != NamedGroup) {
            NamedGroup = group;
            GroupNameText = Groups.FindGroup(group) >= 1 ? Padded(Groups.Record.Name).substr(0, 15) : Spaces(15);
        }
        return GroupNameText;
    }

    void ItemBreak() {
        PageCheck();
        // Details decides only about the line; the sum is carried into the group either way.
        if (Details) {
            PrintLine(PreviousGroup + " " + GroupName(PreviousGroup) + "    " + PreviousKey.substr(0, 5) + " " +
                      PreviousKey.substr(5, 9) + " " + PreviousName + FormatPicZ(kSumPicture, ItemSum));
            ++Lines;
        }
        PreviousKey = CurrentKey;
        PreviousName = CurrentName;
        GroupSum += ItemSum;
        ItemSum = 0;
    }

    void GroupBreak() {
        // The last item has to be in GroupSum before that is printed.
        ItemBreak();
        PageCheck();
        PrintLine(PreviousGroup + " " + GroupName(PreviousGroup) + "    " + FillStr(10, '*') + Spaces(26) +
                  FormatPicZ(kSumPicture, GroupSum));
        ++Lines;
        PreviousGroup = CurrentGroup;
        Total += GroupSum;
        GroupSum = 0;
    }

    bool Details;
    TfSkup& Groups;
    bool Started = false;
    // Blank until the first item: an empty input prints one group of blanks with 0.
    std::string PreviousGroup = Spaces(3), PreviousKey = Spaces(14), PreviousName = Spaces(20);
    std::string CurrentGroup = Spaces(3), CurrentKey = Spaces(14), CurrentName = Spaces(20);
    std::string NamedGroup, GroupNameText;
    double ItemSum = 0, GroupSum = 0, Total = 0;
    int Page = 0, Lines = 100;
};
}  // namespace

TfVortaSkup::TfVortaSkup() : tForm("fVortaSkup") {
    Caption = "fVortaSkup";
    SetBounds(200, 200, 420, 110);
    BarSrt.SetBounds(10, 40, 390, 18);
    LabSrt.SetBounds(10, 10, 390, 18);
    BarSrt.Visible = LabSrt.Visible = false;
}

TfVortaSkup& fVortaSkup() {
    static TfVortaSkup form;
    return form;
}

void RunStockByGroupReport(TfVortaSkup& window, const std::string& itemFile) {
    bool details = AskYesNo(10, 10, "Tisknout i detaily");
    OpenReport("Ravoro", 100);
    tRecFile items;
    OpenRecFile(items, itemFile, "I", sizeof(tStockItem));
    TfSkup& groups = fSkup();
    groups.OpenGroupRegister();
    tStockByGroupPrint print(details, groups);
    tSrtRecord sort;
    sort.SortInput = [&] {
        // A file that did not open counts as empty, and the report then shows a total of 0.
        int count = items.IsOpen() ? items.RecCount : 0;
        window.BarSrt.Max = count;
        window.BarSrt.Position = 0;
        window.LabSrt.Caption = "Vstup do třízení   počet položek: "_cp + IntToStrW(count, 7);
        window.BarSrt.Visible = window.LabSrt.Visible = true;
        tGroupSortRecord record;
        for (int n = 1; n <= count; ++n) {
            ScanRec(items, &record.Item);
            // Three characters of group, five of warehouse and nine of item number fill the 17 of
            // the key. With fixed widths a plain comparison orders by group first, then warehouse,
            // then item.
            std::string key = Padded(record.Item.Group) + StockKey(&record.Item);
            record.Key.Set(key);
            sort.SortPut(&record);
            // The bar moves once per 1000 items and at the end: for 2500 items at 1000, 2000 and
            // 2500.
            if (n % kStockByGroupsProgressStep == 0 || n == count) window.BarSrt.Position = n;
        }
        window.BarSrt.Visible = window.LabSrt.Visible = false;
    };
    sort.SortLess = [](const void* a, const void* b) {
        // The key starts with its length byte, so the characters are compared from the second byte
        // on, over the shorter length. When those are equal the shorter key comes first: "AB"
        // before "ABC".
        const char* x = static_cast<const char*>(a) + offsetof(tGroupSortRecord, Key);
        const char* y = static_cast<const char*>(b) + offsetof(tGroupSortRecord, Key);
        int n = std::memcmp(x + 1, y + 1, std::min<std::size_t>(static_cast<uint8_t>(x[0]), static_cast<uint8_t>(y[0])));
        return n != 0 ? n < 0 : static_cast<uint8_t>(x[0]) < static_cast<uint8_t>(y[0]);
    };
    sort.SortOutput = [&] {
        tGroupSortRecord record;
        while (!sort.SortDone()) {
            sort.SortGet(&record);
            print.Take(record.Item);
        }
        print.FinalTotal();
    };
    int32_t status = 0;
    try {
        status = sort.RunSort(sizeof(tGroupSortRecord));
    } catch (const tIoError& error) {
        status = error.Code;
    }
    if (status != 0) Messages().ShowMessage("Třídění se nepodařilo "_cp + std::to_string(status));
    groups.CloseList();
    CloseRecFile(items);
    CloseReport();
    ShowReport("Ravoro");
}

void StockOfGroups() {
    TfVortaSkup& window = fVortaSkup();
    window.Show();
    RunStockByGroupReport(window, "=sklad.wrk");
    window.Close();
}
