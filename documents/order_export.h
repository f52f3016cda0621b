#pragma once
// The document records of the suite's sales program: the headers of its order export "=dlh.rrr"
// and of its delivery-note header files "dl" + series + "h.dta", 439 bytes a record, kept by that
// program in ascending order of the number, and the rows of the order export "=dlr.rrr", 145
// bytes. Only the fields this program reads are named; the rest is the sales program's own and
// is carried as it stands.
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tOrderExportHeader {   // 439 bytes
    CStr<7> Number;           // the delivery note's or order's number: the file's order
    CStr<3> NumberPart2;      // an order's number goes on here
    CStr<5> Kind;             // its 4th and 5th characters mark kinds that production does not take
    CStr<12> OrderNote;
    uint16_t PartnerNo;       // record number in org.dta
    CStr<30> PartnerName;
    CStr<30> Address1;        // the address lines as the sales program keeps them; the third
    CStr<30> Address2;        // holds the town
    CStr<30> Town;
    CStr<5> Postcode;
    char Reserved2[16];
    CStr<8> Ico;
    CStr<16> Dic;             // a foreign VAT number begins with its country code
    char Reserved3[7];
    CStr<6> OrderDate;        // DDMMYY
    CStr<6> DeliveryDate;     // DDMMYY
    char Reserved4[82];
    uint16_t RowCount;
    int32_t FirstRow;         // the rows are records FirstRow + 1 .. FirstRow + RowCount of =dlr.rrr
    char Reserved5[3];
    CStr<60> Notes;           // free keys, e.g. "PROVOZ:<the partner's operation code>"
    char Reserved6[61];
};

struct tOrderExportRow {      // 145 bytes
    CStr<5> Warehouse;        // "....." marks a row that is no stock item
    CStr<9> ItemNo;
    CStr<20> Name;
    char Reserved1[31];
    Real6 Quantity;
    char Reserved2[17];
    Real6 Amount;             // the row's amount without VAT
    char Reserved3[18];
    CStr<8> Delivery;         // DD.MM.YY
    char Reserved4[21];
};
#pragma pack(pop)
static_assert(sizeof(tOrderExportHeader) == 439);
static_assert(offsetof(tOrderExportHeader, Kind) == 12);
static_assert(offsetof(tOrderExportHeader, OrderNote) == 18);
static_assert(offsetof(tOrderExportHeader, PartnerNo) == 31);
static_assert(offsetof(tOrderExportHeader, PartnerName) == 33);
static_assert(offsetof(tOrderExportHeader, Address1) == 64);
static_assert(offsetof(tOrderExportHeader, Address2) == 95);
static_assert(offsetof(tOrderExportHeader, Town) == 126);
static_assert(offsetof(tOrderExportHeader, Postcode) == 157);
static_assert(offsetof(tOrderExportHeader, Ico) == 179);
static_assert(offsetof(tOrderExportHeader, Dic) == 188);
static_assert(offsetof(tOrderExportHeader, OrderDate) == 212);
static_assert(offsetof(tOrderExportHeader, DeliveryDate) == 219);
static_assert(offsetof(tOrderExportHeader, RowCount) == 308);
static_assert(offsetof(tOrderExportHeader, FirstRow) == 310);
static_assert(offsetof(tOrderExportHeader, Notes) == 317);
static_assert(sizeof(tOrderExportRow) == 145);
static_assert(offsetof(tOrderExportRow, ItemNo) == 6);
static_assert(offsetof(tOrderExportRow, Name) == 16);
static_assert(offsetof(tOrderExportRow, Quantity) == 68);
static_assert(offsetof(tOrderExportRow, Amount) == 91);
static_assert(offsetof(tOrderExportRow, Delivery) == 115);
