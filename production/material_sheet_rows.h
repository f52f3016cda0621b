#pragma once
// TfMLR, the rows of the material sheet being edited, over the work file =mlr.wrk of the
// current folder (one per workstation) in the row file's layout.
//
// The shares per 1000 kg: the counted rows are those with an item and a consumption; their
// raw materials (type "1") make the total, and each counted raw material gets its consumption
// / total × 1000. A total of 0 keeps the stored shares; packaging keeps its own.
#include "platform/ui/basic_controls.h"
#include "production/material_sheet_records.h"
#include "production/text_rows.h"
#include "stock/stock_item.h"

#include <string>
#include <vector>

inline constexpr const char* kSheetRowsWork = "=mlr.wrk";

std::string SheetRowBytes(const std::vector<tMaterialSheetRow>& rows);

// The shares computed over rows: the count of counted rows and the raw-material total.
struct tSheetShares {
    int Counted = 0;
    double Total = 0;
};
tSheetShares RecomputeShares(std::vector<tMaterialSheetRow>& rows);
// In key order (type, warehouse, item), empty rows left out.
void SortSheetRows(std::vector<tMaterialSheetRow>& rows);

class TfMLR : public TfTextRows {
public:
    TfMLR();

    tMaterialSheetRow Row{}, Shown{};
    tMaterialSheetHeader Sheet{};  // the header being edited
    tLabel Label1{this, "Label1"};  // the count and the raw-material total

    // The window over =mlr.wrk, which the caller wrote; the item register opened for look-ups.
    void OpenSheetRows(const tMaterialSheetHeader& sheet);
    // The shares written into =mlr.wrk.
    void RecomputeShares();
    // The rows as =mlr.wrk holds them.
    std::vector<tMaterialSheetRow> Rows();

    std::string SearchText(int n) override;
    void NewRecord(int key) override;
    void EditRecord() override;
    void DeleteRecord(int record) override;
    void FieldChanged(int field, std::string& text) override;
    void FieldExit(int field, std::string& text) override;
    void AfterRowsDrawn() override;
    void CloseList() override;

private:
    std::vector<uint8_t> Template;  // the empty row
    tSheetShares Shares;

    void WriteRows(const std::vector<tMaterialSheetRow>& rows);
    void TakeItem(const tStockItem& item);
    void CheckType(std::string& text);
    void CheckItem();
};

TfMLR& fMLR();
