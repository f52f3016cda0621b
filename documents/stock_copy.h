#pragma once
// An item file indexed by key: the private copy of the stock items (=sk03.www) in which the
// generators and the report RM19 follow the stock that generated documents consume, sk03.dta
// itself, or any other item file (the closing's snapshot sk03.uzv and its work copy). Items
// appended since the last sort sit unsorted at the end of the file, so a search over the file's
// order would miss them (and, when a probe lands among them, sorted ones too). The file is
// therefore indexed whole: every record's key is read in one buffered pass and sorted once;
// look-ups never touch the file.
#include "runtime/codecs.h"
#include "runtime/record_file.h"
#include "stock/stock_item.h"

#include <cstdint>
#include <string>
#include <vector>

// The (warehouse + item, record number) pairs of an item file, sorted once: look-ups that never
// touch the file and find the items of the unsorted tail too.
class tItemKeyIndex {
public:
    // The 14 bytes of a key (warehouse and item, blank-padded), compared as two numbers. Any
    // order of the keys finds the same records; look-ups in this order are cheapest.
    using tKey = tKey16;
    void Add(const tStockItem& item, int32_t recNo);
    // A key made by the caller: the index then serves any set of such keys asked mostly in order.
    void Add(const tKey& key, int32_t recNo);
    void Sort();
    static tKey KeyOf(const std::string& warehouse, const std::string& itemNo);
    static tKey KeyOf(const char* warehouse, std::size_t warehouseLen, const char* itemNo, std::size_t itemNoLen);
    // The record number (from 1), 0 when absent. Of equal keys the first added counts.
    int32_t Find(const std::string& warehouse, const std::string& itemNo) const;
    int32_t Find(const tKey& key) const;
    void Clear() {
        Entries.clear();
        SortedPrefix = 0;
        Hint = 0;
    }
    void Reserve(std::size_t count) { Entries.reserve(count); }

private:
    struct tEntry {
        tKey Key;
        int32_t RecNo;
    };
    std::vector<tEntry> Entries;
    std::size_t SortedPrefix = 0;  // the leading entries added in key order
    mutable std::size_t Hint = 0;  // where the last look-up ended: the next one starts there
};

class tStockCopy {
public:
    // sk03.dta copied afresh to =sk03.www and indexed. False, after telling the user ("Chyba při
    // kopírování Skladových položek", or that sk03.dta is not whole records), when the copy
    // cannot be made or read.
    bool Make();
    // sk03.dta itself, read-only under a shared lock, indexed the same way. False when it
    // cannot be opened or is not whole records (the open told the user).
    bool OpenItems();
    // A named item file (OpenRecFile's name and mode: "i" read-only under a shared lock, "u"
    // read and written under an exclusive one), indexed the same way. False when it cannot be
    // opened or is not whole records (the open told the user).
    bool Open(const std::string& name, const std::string& mode);
    // The record number (from 1) of the item with this warehouse and number, 0 when absent. Of
    // equal keys the first in the file counts.
    int32_t Find(const std::string& warehouse, const std::string& itemNo) const;
    int32_t Find(const tItemKeyIndex::tKey& key) const { return Index.Find(key); }
    int32_t Count() const { return File.RecCount; }
    tStockItem Read(int32_t recNo);
    void Write(int32_t recNo, const tStockItem& item);
    // items.size() records from recNo on, read and written back whole: a pass that changes many
    // records in file order costs a few calls a block instead of two a record.
    void ReadRun(int32_t recNo, std::vector<tStockItem>& items);
    void WriteRun(int32_t recNo, const std::vector<tStockItem>& items);
    void Close();

private:
    void IndexFile();

    static constexpr int32_t kForwardReach = 64;  // records; a longer jump reads just the one

    tRecFile File;
    tItemKeyIndex Index;
    int32_t LastRead = 0;
    bool WrittenTo = false;
};
