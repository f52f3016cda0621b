#pragma once
// CI01.DTA, the generic code list of older versions of the suite: one file for many lists, told
// apart by a type number, each entry a key with a level and lines of five six-character values.
// The cost centres and the chart of accounts take their records from it; the window only reads.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tCodebookEntry {       // one entry of CI01.DTA, 57 bytes
    CStr<2> ListType;         // "TS": "30" cost centres, "10" accounts
    CStr<6> Key;              // "Klíč"
    CStr<1> Level;            // "P": "0".."6", how many key characters count
    CStr<2> LineKind;         // "ČV": "00" name, "01" second name, "10", "11" values
    CStr<6> U[5];
    CStr<6> Date;             // YYMMDD
};
#pragma pack(pop)
static_assert(sizeof(tCodebookEntry) == 57);
static_assert(offsetof(tCodebookEntry, U) == 15);
static_assert(offsetof(tCodebookEntry, Date) == 50);

class TfCis01 : public TfSoub {
public:
    TfCis01() : TfSoub("fCis01") {}

    tCodebookEntry Record, Shown;

    // Declares the generic layout and opens the window over CI01.DTA of the data folder, with
    // editing, adding and deleting forbidden.
    void SetupCodebookLayout();
    std::string RowText(int n) override;
    // U1 + U2 + ... + U5 of the entry in the buffer.
    std::string Values() const;
};
