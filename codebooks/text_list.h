#pragma once
// A file of 30-character texts, one text a record, under a column title the caller gives: the
// standard texts txt1.dta, the operations provozy.dta, the period names of a stock report.
// Rows are numbered in file order; a deleted text stays as a blank row with its number.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <string>
#include <vector>

#pragma pack(push, 1)
struct tTextEntry {           // one text, 31 bytes
    CStr<30> Text;
};
#pragma pack(pop)
static_assert(sizeof(tTextEntry) == 31);

class TfTXT1 : public TfSoub {
public:
    TfTXT1();
    tTextEntry Record{}, Shown{};
    std::vector<uint8_t> BlankTemplate;
    std::string ColumnTitle;
    // 1: the texts compared upper-cased; 2: characters 11-18 read as a date DD.MM.YY.
    int SortMode = 1;

    std::string RowText(int n) override;
    std::string RecordKey(int n) override;
    std::string SearchText(int n) override;
    void NewRecord(int key) override;
    void PrintList(int) override { PrintTexts(); }

    void PrintTexts();

protected:
    void MarkDeleted() override;
};

TfTXT1& fTXT1();

// Sets the window up on the file (a leading "=" takes the rest literally); every call again.
void OpenTexts(const std::string& fileName, const std::string& columnTitle);
// Sorts the open list's file in place by its SortMode; marks are cleared.
void SortTexts();
