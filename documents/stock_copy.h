#pragma once
// The private copy of the stock items (=sk03.www) in which the generators and the report RM19
// follow the stock that generated documents consume. Items appended since the last sort sit
// unsorted at the end of the file, so a search over the file's order would miss them (and, when
// a probe lands among them, sorted ones too). The copy is therefore indexed whole: every
// record's key is read in one buffered pass and sorted once; look-ups never touch the file.
#include "runtime/record_file.h"
#include "stock/stock_item.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class tStockCopy {
public:
    // sk03.dta copied afresh to =sk03.www and indexed. False, after telling the user ("Chyba při
    // kopírování Skladových položek"), when the copy cannot be made or read.
    bool Make();
    // sk03.dta itself, read-only under a shared lock, indexed the same way. False when it
    // cannot be opened (the open told the user).
    bool OpenItems();
    // The record number (from 1) of the item with this warehouse and number, 0 when absent. Of
    // equal keys the first in the file counts.
    int32_t Find(const std::string& warehouse, const std::string& itemNo) const;
    tStockItem Read(int32_t recNo);
    void Write(int32_t recNo, const tStockItem& item);
    void Close();

private:
    void IndexFile();

    struct tEntry {
        std::array<char, kStockKeyLength> Key;
        int32_t RecNo;
    };
    tRecFile File;
    std::vector<tEntry> Index;
};
