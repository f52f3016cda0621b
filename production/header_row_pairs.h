#pragma once
// The four header/row file pairs of production planning: the norms, the plans, the composite
// plans and the material sheets. A header file holds one record per key, the row file the rows
// of every header one after another; a header carries its row count and the address of its
// first row, so its rows are the row file's records address + 1 .. address + count.
//
// The rules every writer and reader keeps:
//   - An edited header gets its rows appended anew and its address moved to them; the old rows
//     stay unaddressed, garbage until the next sort. A header with a changed key is appended.
//   - A deleted header keeps its place, one text field overwritten by a fixed mark that is
//     compared whole, its length byte included.
//   - A sort leaves the header file in key order. Headers appended since are counted in the
//     data folder's master.job under the header file's base name (RM01H, PL01H, PLSH, ML01H);
//     a look-up searches the sorted part by halving and scans the tail.
//   - A header whose block does not lie wholly inside the row file has no rows for any reader:
//     nothing is ever read past the end of a row file, or from a missing one.
//
// What differs between the pairs is data, one row of the table below each, which the one sort
// engine (production/pair_sort.h) and the one reader (production/pair_reader.h) are driven by.
#include <cstdint>
#include <string>
#include <string_view>

enum class tPairKind { Norms, Plans, CompositePlans, MaterialSheets };

struct tKeyField {
    int32_t Offset = 0;
    int32_t Capacity = 0;  // of the counted string; 0 ends the key
};

struct tPair {
    tPairKind Kind;
    const char* HeaderFile;
    const char* RowFile;
    int32_t HeaderSize;
    int32_t RowSize;
    tKeyField Key[3];     // the key: these counted strings joined
    int32_t KeyCapacity;  // of the joined key
    int32_t RowCountOffset;  // unsigned 16-bit
    int32_t AddressOffset;   // signed 32-bit, counted from 0
    int32_t MarkOffset;
    std::string_view Mark;   // the deleted mark: the whole field, its length byte first
    // The sort runs when the header file holds 2 bytes (norms), else when the row file holds one.
    bool StartsOnHeaderBytes;
    bool IndexDeletedUnsorted;    // norms: the order file goes even when no sort runs
    bool HeaderDeletedWhenEmpty;  // a sort that keeps no header deletes the header file
    bool DropsRepeatedKeys;       // a header whose key equals the one written before it is dropped
    const char* CounterKey;   // master.job of the data folder: headers appended since the sort
    const char* FlagKey;      // master.job of the data folder: "A" when a sort is needed
    const char* IndexFile;    // the registers' order file
    const char* WaitText;     // UTF-8
    const char* SwitchName;   // the file switch of its sort; "" for a pair no sort replaces
    // The lock that keeps a sort of the pair out: held exclusively by the sort's caller, taken
    // by a reader that recovers what a crashed sort left.
    const char* PairLock;
};

const tPair& PairOf(tPairKind kind);

// The key of a header as the sort orders it and the look-up compares it.
std::string PairKey(const tPair& pair, const void* header);
bool IsDeletedHeader(const tPair& pair, const void* header);
uint16_t RowCountOf(const tPair& pair, const void* header);
void SetRowCount(const tPair& pair, void* header, uint16_t count);
int32_t FirstRowOf(const tPair& pair, const void* header);
void SetFirstRow(const tPair& pair, void* header, int32_t address);
// Whether count rows from address (counted from 0) lie inside a row file of rowsInFile records.
bool RowsInside(int64_t address, int64_t count, int64_t rowsInFile);
