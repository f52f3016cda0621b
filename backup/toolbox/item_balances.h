#pragma once
// sk03.dta held in memory for the actions that post documents into the items again or take them
// back: every record's quantity, stock price, value and last receipt and issue as the file holds them, found by
// warehouse and item number, and the file written back whole. Each figure is kept as a Real6
// after every change, as an item stored row by row would hold it; only the figures an action
// assigned are written back, so every other byte of the file stays as it was.
#include "backup/toolbox/item_key_table.h"
#include "stock/stock_item.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A whole file of the data folder as it lies, mapped rather than read: a pass over a million rows
// neither builds them one by one nor copies them. The caller holds the locks that keep other
// writers of the file out while it is held.
class tRecordBytes {
public:
    tRecordBytes() = default;
    ~tRecordBytes();
    tRecordBytes(const tRecordBytes&) = delete;
    tRecordBytes& operator=(const tRecordBytes&) = delete;

    // False for a missing file (nothing held); the program's I/O error for another failure and
    // for a length that is no whole number of records of recordSize.
    bool Read(const std::string& file, int32_t recordSize);
    template <class tRecord>
    std::size_t Count() const {
        return Size / sizeof(tRecord);
    }
    // Record i (from 0); packed records lie at any address.
    template <class tRecord>
    const tRecord& At(std::size_t i) const {
        return *reinterpret_cast<const tRecord*>(Bytes + i * sizeof(tRecord));
    }
    // The bytes as read, to be changed in place (the file itself stays as it is) and written anew.
    char* Data();
    std::string_view Content() const { return {Bytes, Size}; }

private:
    void Release();
    char* Bytes = nullptr;
    std::size_t Size = 0;
    bool Writable = false;
};

// The toolbox's rounding to hundredths, as a Real6 holds the result.
double RoundedStored(double value);

struct tItemBalance {
    double Quantity = 0, Price = 0, Value = 0;
    CStr<6> LastReceipt, LastIssue;  // DDMMYY as the record holds them
    void SetQuantity(double value);
    void SetPrice(double value);
    void SetValue(double value);
    // The last receipt and issue set, or the one of a receipt ('1') or an issue ('2') moved on
    // to a later date (documents/last_dates.h).
    void SetLastDates(const CStr<6>& receipt, const CStr<6>& issue);
    void TakeLastDate(char movement, const CStr<6>& date);

    enum : uint8_t { kQuantity = 1, kPrice = 2, kValue = 4, kLastDates = 8 };
    uint8_t Assigned = 0;
};

class tItemBalances {
public:
    // The whole file of the data folder (a torn last record kept as it is); the program's I/O
    // error when it cannot be read.
    void Read(const std::string& itemFile);
    // The balance of the item with this warehouse and number (the first in the file of equal
    // keys, the appended ones too); nullptr when there is none.
    tItemBalance* Find(const std::string& warehouse, const std::string& itemNo);
    tItemBalance* Find(const tItemKeyTable::tKey& key) {
        std::ptrdiff_t i = Keys.Find(key);
        return i < 0 ? nullptr : &Balances[static_cast<std::size_t>(i)];
    }
    void Prefetch(const tItemKeyTable::tKey& key) const { Keys.Prefetch(key); }
    std::vector<tItemBalance>& All() { return Balances; }
    // A record added at the end (its figures as given), found from now on.
    tItemBalance& Append(const tStockItem& item);
    int32_t Appended() const { return static_cast<int32_t>(AppendedRecords.size() / sizeof(tStockItem)); }

    // The file's bytes with the assigned figures written in.
    std::string_view Content();
    // The new file beside the old one, then in its place; the I/O error is raised. A test can
    // stop it between the two (tSwitchPoint::RunStep, staged and committed). The temporaries of
    // a replacement killed before its rename go first: the caller holds the file alone. Before
    // the new file takes the old one's place mayCommit is asked: false leaves the old one (and
    // is returned).
    bool Replace(int stagedStep, int committedStep, const std::function<bool()>& mayCommit = {});

private:
    const char* Record(std::size_t i) const;
    void Index(std::size_t i);
    // The new content, handed to the sink block by block.
    template <class tSink>
    void Write(tSink&& sink);

    std::string File;
    tRecordBytes Original;          // the file as read, never changed
    std::size_t ReadRecords = 0;    // its whole records
    std::string AppendedRecords;    // after them; a torn last record of the file gives way to them
    std::vector<tItemBalance> Balances;
    tItemKeyTable Keys;
    std::string Written;            // Content's bytes
};

// A document row at the stock-price arithmetic, by the movement class of its kind: a receipt
// ('1') adds its quantity and rounded value and an issue ('2') takes them off, or the reverse when
// the document is taken back; an issue is then valued at its price, and a revaluation ('3')
// only revalues. The item takes the row's price. Other classes change nothing.
void PostAtStockPrice(tItemBalance& item, char kind, double price, double quantity, bool takenBack);

// The tail of a line of the price differences of a row: ": Rozdil cen: SK=" with the item's
// stock price, "  PV=" with the row's price, and the difference.
std::string PriceDifferenceTail(double stockPrice, double rowPrice, double difference);
