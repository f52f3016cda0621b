#pragma once
// The item groups of DlSkup.DTA (the suite's reports name it dlskup.dta: one file, one lock
// name): per group its name, the unit it is counted in and up to ten further units with the
// number of group units in one of them. The file is kept in the order of the upper-cased group
// code so the search halves it; groups added with F4 stand at the end until the next sort,
// which also drops every group whose code is three blanks.
#include "framework/record_window.h"
#include "runtime/codecs.h"
#include "stock/record_sort.h"

#include <cstddef>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tGroupUnit {               // 17 bytes
    CStr<10>  Unit;
    Real6     Factor;             // group units in one of this unit
};

struct tStockGroup {              // one group of DlSkup.DTA, 211 bytes
    CStr<3>   Code;               // three blanks = no group
    CStr<25>  Name;
    CStr<10>  GroupUnit;
    tGroupUnit Units[10];
};
#pragma pack(pop)
static_assert(sizeof(tGroupUnit) == 17);
static_assert(offsetof(tGroupUnit, Factor) == 11);
static_assert(sizeof(tStockGroup) == 211);
static_assert(offsetof(tStockGroup, Name) == 4);
static_assert(offsetof(tStockGroup, GroupUnit) == 30);
static_assert(offsetof(tStockGroup, Units) == 41);

inline constexpr const char* kGroupFile = "DlSkup.DTA";

class TfSkup : public TfSoub {
public:
    TfSkup();
    tStockGroup Record{}, Shown{};
    std::vector<uint8_t> BlankTemplate;

    // Declares the 23 fields and opens the list on DlSkup.DTA of the data folder.
    void OpenGroupRegister();
    // The group with this code, compared upper-cased: its position (1 or more) with the record
    // loaded, or below 1 with the blank template loaded.
    int FindGroup(const std::string& code);
    // Refused while another workstation holds the file: the next visit sorts it.
    tRecordSortResult SortGroups();
    void PrintGroups();

    std::string RowText(int n) override;
    void NewRecord(int key) override;
    void MarkDeleted() override;
    void PrintList(int) override { PrintGroups(); }
    std::string RecordKey(int n) override;

    void Opis() { PrintGroups(); }
    void J1Click();  // "Setřiď"
};

TfSkup& fSkup();

// The item editor's group field: the register on the typed code; a chosen group's code
// replaces it.
void PickGroup(std::string& code);
// After the item update: the groups sorted when the file holds more than one.
void SortGroupFile();
