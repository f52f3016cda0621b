#pragma once
// The posted documents and the document being entered, byte for byte as the suite's other
// programs read them: headers in sk01h.dta, rows in sk01r.dta (and in the closing archives
// skn1h.NNN / skn1r.NNN with the same layouts), and the per-user work files skh<user>.dta (one
// header) and skr<user>.dta (99 edit rows). The warehouse state of sk02.dta is tWarehouseState
// of framework/warehouse_state.h.
#include "framework/warehouse_state.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tDocHeader {               // one posted receipt, issue or revaluation, 118 bytes
    CStr<5>   Warehouse;
    CStr<5>   CostCentre;         // the other side; for a transfer "250" the receiving warehouse
    CStr<3>   MovementKind;       // "1.." receipt, "2.." issue, "3.." revaluation
    CStr<6>   DocNo;              // 2-character prefix + 4-character sequence
    CStr<6>   DocDate;            // DDMMYY
    CStr<20>  Text;
    CStr<10>  Job;
    CStr<10>  OutsideDocNo;       // delivery note, invoice
    Real6     Amount;             // sum of the row amounts
    Real6     PriceDeviation;     // sum of the rows' price deviations
    CStr<6>   DebitAccount;
    CStr<6>   CreditAccount;
    CStr<6>   DeviationAccount;
    CStr<3>   Indicator;          // [0] " ", "U", "V", "X"; [1] "D" or " "; [2] "S" stornoed
    int32_t   FirstRow;           // rows before this document's first row in the rows file
    uint16_t  RowCount;
    uint16_t  Seq;                // the header's sequence number; its rows carry it too
};

struct tDocRow {                  // one posted row of sk01r.dta, 40 bytes
    uint16_t  HeaderSeq;          // sequence number of the row's header
    CStr<5>   Warehouse;          // copied from the header
    CStr<3>   MovementKind;       // copied from the header
    CStr<9>   ItemNo;
    Real6     Quantity;
    Real6     Price;              // acquisition, new average, stock or new price by kind
    Real6     Amount;             // revaluation: old value minus new value
};

struct tEditRow {                 // one row of the document being entered, 62 bytes
    CStr<9>   ItemNo;             // "000000000" = a free row
    Real6     Quantity;
    Real6     Price;
    CStr<4>   Unit;
    Real6     Amount;
    CStr<20>  Name;
    Real6     PriceDeviation;     // receipt at fixed prices only
    CStr<1>   Counter;            // " " or "1".."4": the quantity counter the row adds to
};
#pragma pack(pop)

static_assert(sizeof(tDocHeader) == 118);
static_assert(offsetof(tDocHeader, Warehouse) == 0);
static_assert(offsetof(tDocHeader, CostCentre) == 6);
static_assert(offsetof(tDocHeader, MovementKind) == 12);
static_assert(offsetof(tDocHeader, DocNo) == 16);
static_assert(offsetof(tDocHeader, DocDate) == 23);
static_assert(offsetof(tDocHeader, Text) == 30);
static_assert(offsetof(tDocHeader, Job) == 51);
static_assert(offsetof(tDocHeader, OutsideDocNo) == 62);
static_assert(offsetof(tDocHeader, Amount) == 73);
static_assert(offsetof(tDocHeader, PriceDeviation) == 79);
static_assert(offsetof(tDocHeader, DebitAccount) == 85);
static_assert(offsetof(tDocHeader, CreditAccount) == 92);
static_assert(offsetof(tDocHeader, DeviationAccount) == 99);
static_assert(offsetof(tDocHeader, Indicator) == 106);
static_assert(offsetof(tDocHeader, FirstRow) == 110);
static_assert(offsetof(tDocHeader, RowCount) == 114);
static_assert(offsetof(tDocHeader, Seq) == 116);

static_assert(sizeof(tDocRow) == 40);
static_assert(offsetof(tDocRow, HeaderSeq) == 0);
static_assert(offsetof(tDocRow, Warehouse) == 2);
static_assert(offsetof(tDocRow, MovementKind) == 8);
static_assert(offsetof(tDocRow, ItemNo) == 12);
static_assert(offsetof(tDocRow, Quantity) == 22);
static_assert(offsetof(tDocRow, Price) == 28);
static_assert(offsetof(tDocRow, Amount) == 34);

static_assert(sizeof(tEditRow) == 62);
static_assert(offsetof(tEditRow, ItemNo) == 0);
static_assert(offsetof(tEditRow, Quantity) == 10);
static_assert(offsetof(tEditRow, Price) == 16);
static_assert(offsetof(tEditRow, Unit) == 22);
static_assert(offsetof(tEditRow, Amount) == 27);
static_assert(offsetof(tEditRow, Name) == 33);
static_assert(offsetof(tEditRow, PriceDeviation) == 54);
static_assert(offsetof(tEditRow, Counter) == 60);

inline constexpr const char* kDocHeaderFile = "sk01h.dta";
inline constexpr const char* kDocRowFile = "sk01r.dta";
inline constexpr const char* kNoItem = "000000000";
constexpr int kEditRows = 99;  // skr<user>.dta always holds 99 rows

// What the document windows and the copies do in a past closing (TfPVHM, TfPVRM, TfPVHSM):
// they work on the closing's work copies (documents/past_closing_files.h) and its item register
// fSKM (documents/past_closing_items.h), register no pending movement, offer no partner for the
// text, always pick the cost centre when fields 1 and 2 are left, and take no revaluation.
struct tDocumentPolicy {
    bool PastClosing = false;
};

// The work files of user <user> (the 2-digit user code) in the data folder.
std::string HeaderWorkFile(const std::string& user);  // skh<user>.dta
std::string RowsWorkFile(const std::string& user);    // skr<user>.dta

// A new document's header: blank texts, zero amounts, indicator "   ", no rows.
tDocHeader NewDocHeader();
// The free row of skr<user>.dta: item "000000000", numbers 0, texts blank.
tEditRow EmptyEditRow();
bool IsFreeRow(const tEditRow& row);
// A row with an item whose quantity and amount are both 0.
bool IsZeroRow(const tEditRow& row);
// The movement class of a kind: '1' receipt, '2' issue, '3' revaluation.
char KindClass(const std::string& movementKind);

// A header's rows are records First..Last of the rows file of its file set (from 1). A header
// that points past the file's end is cut to the rows there are; Clipped tells, and the user is
// shown where the header lies.
struct tRowRange {
    int32_t First = 1;
    int32_t Last = 0;   // Last < First: no rows
    bool Clipped = false;
};
// Where a header lies: its file (as DataPath takes it) and its record number (from 1).
struct tHeaderAt {
    std::string File;
    int32_t Record = 0;
};
tRowRange HeaderRows(const tDocHeader& header, int32_t rowsInFile, const tHeaderAt& at);
// A header with its record number in its file.
struct tNumberedHeader {
    tDocHeader Header;
    int32_t Record = 0;
};
// The same range, the user not told: for a caller that must finish its own output first, then
// tells with ShowRowsOutside.
tRowRange HeaderRowRange(const tDocHeader& header, int32_t rowsInFile);
// "Soubor sk01h.dta, věta 2: řádky mimo soubor řádků": the one text of a header whose rows run
// past the rows file, wherever it is met.
std::string RowsOutsideText(const tHeaderAt& at);
void ShowRowsOutside(const tHeaderAt& at);

// Sequence numbers are 16 bits wide: after 65535 comes 0.
inline uint16_t NextSequence(uint16_t last) { return static_cast<uint16_t>(last + 1); }
// The sequence number the next header of the file gets: its last header's + 1, or 1 when the
// file has none. Throws the program's I/O error when the file cannot be read.
uint16_t NextHeaderSequence(const std::string& headerFile);
// Whole records in a record file: a torn last record (a crash in an append) does not count.
int32_t RecordsIn(const std::string& file, int32_t recordSize);
// The rows file of a header file: sk01h.dta -> sk01r.dta, skn1h.NNN -> skn1r.NNN (its fifth
// character becomes "r").
std::string RowsFileOf(const std::string& headerFile);
// Whether a header file and its rows file (data file names) hold whole records; false, with the
// file of a wrong length named to the user, when one does not. A missing file passes: its reader
// tells. A report over the documents asks before it writes anything.
bool WholeDocumentFiles(const std::string& headerFile);
// Every header of a header file (a data file name); none when the file is missing. The
// program's I/O error when it cannot be read or is no whole number of headers.
std::vector<tDocHeader> ReadDocHeaders(const std::string& headerFile);

// Reads sk02.dta. False after telling the user when it is missing, shorter than its record or
// unreadable; such a file is never rewritten from a guess.
bool ReadWarehouseState(tWarehouseState& state);
