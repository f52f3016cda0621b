#pragma once
// TfRMR, the rows of the norm being edited in the norm register: =rmr1.wrk, 200 editor rows.
// Each row shows what it costs per one product from the stock prices of the items; a
// semi-product row is priced from the rows of its own norm. The count line under the list
// gives the used rows and the cost of one product.
#include "production/norm_records.h"
#include "production/pair_rows.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tNormEditRow {             // one row of =rmr1.wrk, 62 bytes
    CStr<1>   RowType;            // "P": a semi-product
    CStr<5>   Warehouse;
    CStr<9>   ItemNo;
    Real6     Norm;               // per 100 products
    CStr<4>   Unit;
    CStr<20>  Name;
    Real6     TotalPrice;         // unit price × norm / 100: the row's cost per one product
    Real6     UnitPrice;
};
#pragma pack(pop)
static_assert(sizeof(tNormEditRow) == 62);
static_assert(offsetof(tNormEditRow, TotalPrice) == 50);

class TfRMH;

class TfRMR : public TfPairRows {
public:
    TfRMR();

    tNormEditRow Row{}, Shown{};
    tNormHeader Norm{};  // the header of the norm, as the register held it at the opening

    // Writes =rmr1.wrk from =rmr2.wrk with the rows' names and prices looked up, opens the
    // item register for the look-ups and the window over the rows.
    void OpenNormRows(TfRMH& norms);

    std::string SearchText(int n) override;
    void FieldChanged(int field, std::string& text) override;
    void FieldExit(int field, std::string& text) override;
    void ShowFormHelp(int field) override;

protected:
    void CountRows() override;
    void PresetWrongFields() override;
    std::string SortKey(const std::string& row) const override;
    bool Used(const std::string& row) const override;
    std::string StoredRow(const std::string& row) const override;
    std::string CountLabel() const override;
    void ClosePicker() override;

private:
    std::string PickedKey;  // the item chosen last in this editor
    int Counted = 0;
    double Cost = 0;        // of one product: the rows' total prices

    void DeclareFields();
    // Name, unit and prices of a row as the stock and the norms give them now.
    void LookUp(tNormEditRow& row);
    double SemiProductPrice(const tNormHeader& semi);
    void CheckType(std::string& text);
    void CheckItem();
    void CheckNorm(const std::string& text);
};

TfRMR& fRMR();
