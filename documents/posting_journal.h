#pragma once
// skj<user>.dta, the journal of one posting, in the data folder and read by this user alone.
// It is written and synced before the first write to stock and holds every image a crash could
// leave half-done: per row the item's stock fields before and after, the row as it goes to
// sk01r.dta and where; the header as it goes to sk01h.dta; sk02.dta before and after. The next
// document entry of the user completes the posting from it, whatever point the crash hit.
#include "documents/document_records.h"
#include "runtime/codecs.h"
#include "stock/stock_item.h"

#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tStockImage {              // the stock fields of an item that a posted row changes
    Real6     Quantity;
    Real6     Price;
    Real6     Value;
    CStr<6>   LastReceipt;
    CStr<6>   LastIssue;
};

struct tJournalHead {
    char      Mark[4];            // "SKJ1"
    char      Done;               // "D" once every write of the posting is on disk
    char      StateRebuilt;       // "R": StateAfter was rebuilt from the files by a recovery
    uint16_t  Entries;            // rows that follow
    tDocHeader Header;            // as appended: sequence, first row index and row count set
    tWarehouseState StateBefore;
    tWarehouseState StateAfter;   // fresh counters plus the document's class quantities
};

struct tJournalRow {
    uint8_t   EditRow;            // 1..99 in skr<user>.dta
    int32_t   ItemRecNo;          // in sk03.dta when the posting began
    int32_t   RowRecNo;           // the record of sk01r.dta the row is written to
    tDocRow   Row;
    tStockImage Before;
    tStockImage After;
};
#pragma pack(pop)
static_assert(sizeof(tStockImage) == 32);
static_assert(sizeof(tJournalHead) == 8 + 118 + 200);
static_assert(sizeof(tJournalRow) == 9 + 40 + 64);

struct tJournal {
    tJournalHead Head{};
    std::vector<tJournalRow> Rows;
};

std::string JournalFile(const std::string& user);  // skj<user>.dta
// The user's journal; false when there is none (or only a torn one, which no write followed).
bool ReadJournal(const std::string& user, tJournal& journal);
// Writes the whole journal at once (its head marked and counted) and syncs it; the I/O error is
// raised.
void WriteJournal(const std::string& user, tJournal& journal);
// Rewrites one row (index from 0) or the head in place and syncs it.
void RewriteJournalRow(const std::string& user, std::size_t index, const tJournalRow& row);
void RewriteJournalHead(const std::string& user, const tJournalHead& head);
void DeleteJournal(const std::string& user);

tStockImage StockImageOf(const tStockItem& item);
void PutStockImage(tStockItem& item, const tStockImage& image);
bool SameImage(const tStockImage& a, const tStockImage& b);  // byte for byte
