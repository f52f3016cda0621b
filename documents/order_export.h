#pragma once
// The document headers of the suite's sales program: its order export "=DLh.rrr" and its
// delivery-note header files "dl" + series + "h.dta", 439 bytes a record, kept by that program in
// ascending order of the number. Only the fields this program reads are named; the rest is the
// sales program's own and is carried as it stands.
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tOrderExportHeader {   // 439 bytes
    CStr<7> Number;           // the delivery note's or order's number: the file's order
    char Reserved1[23];
    uint16_t PartnerNo;       // record number in org.dta
    CStr<30> PartnerName;
    CStr<30> Address1;        // the address lines as the sales program keeps them; the third
    CStr<30> Address2;        // holds the town
    CStr<30> Town;
    CStr<5> Postcode;
    char Reserved2[16];
    CStr<8> Ico;
    CStr<16> Dic;             // a foreign VAT number begins with its country code
    char Reserved3[112];
    CStr<60> Notes;           // free keys, e.g. "PROVOZ:<the partner's operation code>"
    char Reserved4[61];
};
#pragma pack(pop)
static_assert(sizeof(tOrderExportHeader) == 439);
static_assert(offsetof(tOrderExportHeader, PartnerNo) == 31);
static_assert(offsetof(tOrderExportHeader, PartnerName) == 33);
static_assert(offsetof(tOrderExportHeader, Address1) == 64);
static_assert(offsetof(tOrderExportHeader, Address2) == 95);
static_assert(offsetof(tOrderExportHeader, Town) == 126);
static_assert(offsetof(tOrderExportHeader, Postcode) == 157);
static_assert(offsetof(tOrderExportHeader, Ico) == 179);
static_assert(offsetof(tOrderExportHeader, Dic) == 188);
static_assert(offsetof(tOrderExportHeader, Notes) == 317);
