#pragma once
// The EAN codes under which customers know the stock items (skean.dta of the data folder): per
// item and customer the EAN code, the customer's own material code and a few handling data.
// After every close that follows a change the file is in the order of item, warehouse,
// customer and EAN; records left without an item number go at that sort. The check listing
// orders a private copy (=skEan.wrk) by EAN and customer and marks codes repeated for one
// customer.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tEanCode {                 // 130 bytes
    CStr<9>   ItemNo;
    CStr<5>   Warehouse;
    CStr<15>  Ean;                // no check digit or format test
    CStr<20>  MaterialCode;       // the customer's code of the item
    CStr<20>  Name;
    CStr<15>  Ico;                // the customer's organisation number
    Real6     UnitWeight;
    Real6     Height;
    Real6     Width;
    Real6     Length;
    Real6     ShelfLife;
    Real6     CatalogueQuantity;  // the quantity the catalogue price refers to
    CStr<3>   Type;
};
#pragma pack(pop)
static_assert(sizeof(tEanCode) == 130);
static_assert(offsetof(tEanCode, Warehouse) == 10);
static_assert(offsetof(tEanCode, Ean) == 16);
static_assert(offsetof(tEanCode, MaterialCode) == 32);
static_assert(offsetof(tEanCode, Name) == 53);
static_assert(offsetof(tEanCode, Ico) == 74);
static_assert(offsetof(tEanCode, UnitWeight) == 90);
static_assert(offsetof(tEanCode, ShelfLife) == 114);
static_assert(offsetof(tEanCode, CatalogueQuantity) == 120);
static_assert(offsetof(tEanCode, Type) == 126);

class TfEan : public TfSoub {
public:
    explicit TfEan(std::string name);
    tEanCode Record{}, Shown{};
    std::vector<uint8_t> BlankTemplate;
    // 1: item + warehouse + customer + EAN into the register's own file; 2: EAN + customer +
    // item into fEanWork's file.
    int SortMode = 1;
    bool Changed = false;  // F4 was pressed; edits and deletes set DataChanged

    void OpenEanRegister(const std::string& fileName);
    // Mode 1 replaces the file only while nobody else holds it: false when refused.
    bool SortEan();
    // "Kontrolní opis" (F10).
    void PrintEanCheck();
    // "Oprav ICO DORN": the material code "DORN" becomes "KOSTA".
    void k1Click();
    void J1Click();  // "Setřiď"

    void CloseList() override;
    std::string RowText(int n) override;
    void NewRecord(int key) override;
    void PrintList(int) override { PrintEanCheck(); }
    std::string RecordKey(int n) override;

protected:
    void MarkDeleted() override;
};

TfEan& fEan();
TfEan& fEanWork();
