/*
 * Describes the four header/row pairs as rows of one table, so that a raw header record can be
 * handled through offsets without knowing its type. PairOf hands out a table row; the other
 * functions take that row with an untyped header and read or change its key, mark, row count and
 * address in place. They open no file and keep no state. The header passed must belong to the pair
 * passed, since nothing here checks it.
 */
#include "production/header_row_pairs.h"

#include "platform/codepage.h"

#include "production/material_sheet_records.h"
#include "production/norm_records.h"
#include "production/plan_records.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <cstring>

namespace {

// The first byte is the counted string's length, 0x09 = 9 or 0x14 = 20. A name typed as plain
// ZRUSENO has length 7 and so does not match.
constexpr std::string_view kNormMark = "\x09ZRUSENO \x01";
constexpr std::string_view kPlanMark = "\x14ZRUSENO $$$$$$$$$$$\x01";
constexpr std::string_view kSheetMark = "\x14ZRUSENO            \x01";
// A mark is copied over its field as a block, so a longer one would run into the next field of the
// header.
static_assert(kNormMark.size() == sizeof(CStr<9>) && kPlanMark.size() == sizeof(CStr<20>) &&
              kSheetMark.size() == sizeof(CStr<20>));

// Three pairs name this same lock, so a sort of one of them also keeps out sorts of the other two.
// The material sheets name their own header file instead.
constexpr const char* kPlanningLock = "RMxxx.DTA";

// In the order of tPairKind.
constexpr tPair kPairs[] = {
    {tPairKind::Norms, kNormHeaderFile, kNormRowFile, sizeof(tNormHeader), sizeof(tNormRow),
     {{offsetof(tNormHeader, Warehouse), 5}, {offsetof(tNormHeader, Product), 9}}, 14,
     offsetof(tNormHeader, RowCount), offsetof(tNormHeader, FirstRow), offsetof(tNormHeader, Nomenclature), kNormMark,
     true, true, false, false, "RM01H", "RM20", "rm01h.idx", " Třídím normy spotřeby"_utf8, "RMN", kPlanningLock},
    {tPairKind::Plans, kPlanHeaderFile, kPlanRowFile, sizeof(tPlanHeader), sizeof(tPlanRow),
     {{offsetof(tPlanHeader, PlanNo), 6}}, 6, offsetof(tPlanHeader, RowCount), offsetof(tPlanHeader, FirstRow),
     offsetof(tPlanHeader, Name), kPlanMark, false, false, false, false, "PL01H", "PL20", "pl01h.idx",
     " Třídím plány výroby"_utf8, "RMP", kPlanningLock},
    {tPairKind::CompositePlans, kCompositePlanHeaderFile, kCompositePlanRowFile, sizeof(tCompositePlanHeader),
     sizeof(tCompositePlanRow), {{offsetof(tCompositePlanHeader, PlanNo), 6}}, 6,
     offsetof(tCompositePlanHeader, RowCount), offsetof(tCompositePlanHeader, FirstRow),
     offsetof(tCompositePlanHeader, Name), kPlanMark, false, false, true, false, "PLSH", "PLS20", "plsh.idx",
     " Třídím složené plány výroby"_utf8, "RMS", kPlanningLock},
    {tPairKind::MaterialSheets, kMaterialSheetHeaderFile, kMaterialSheetRowFile, sizeof(tMaterialSheetHeader),
     sizeof(tMaterialSheetRow),
     {{offsetof(tMaterialSheetHeader, RecipeType), 1}, {offsetof(tMaterialSheetHeader, Warehouse), 5},
      {offsetof(tMaterialSheetHeader, Product), 9}},
     15, offsetof(tMaterialSheetHeader, RowCount), offsetof(tMaterialSheetHeader, FirstRow),
     offsetof(tMaterialSheetHeader, PackingLine), kSheetMark, false, false, true, true, "ML01H", "ML20", "ml01h.idx",
     " Třídím materiálové listy"_utf8, "RMM", kMaterialSheetHeaderFile},
};

// PairOf uses the enumerator's value as index; a table in another order would hand out the offsets
// of a different pair.
static_assert(kPairs[0].Kind == tPairKind::Norms && kPairs[1].Kind == tPairKind::Plans &&
              kPairs[2].Kind == tPairKind::CompositePlans && kPairs[3].Kind == tPairKind::MaterialSheets);

const char* At(const void* header, int32_t offset) { return static_cast<const char*>(header) + offset; }

}  // namespace

const tPair& PairOf(tPairKind kind) { return kPairs[static_cast<int>(kind)]; }

// The strings are joined at their stored length, without separator or padding: type "L", warehouse
// "00100" and product "000000123" give "L00100000000123". Unused key entries have capacity 0 and
// add nothing.
std::string PairKey(const tPair& pair, const void* header) {
    std::string key;
    for (const tKeyField& field : pair.Key)
        if (field.Capacity > 0) key += GetCountedString(At(header, field.Offset), static_cast<std::size_t>(field.Capacity));
    return key;
}

bool IsDeletedHeader(const tPair& pair, const void* header) {
    return std::memcmp(At(header, pair.MarkOffset), pair.Mark.data(), pair.Mark.size()) == 0;
}

// Copied bytewise because the packed records put the count at odd offsets, 77 in a material sheet,
// where a direct 16-bit access would be misaligned.
uint16_t RowCountOf(const tPair& pair, const void* header) {
    uint16_t count;
    std::memcpy(&count, At(header, pair.RowCountOffset), sizeof count);
    return count;
}

void SetRowCount(const tPair& pair, void* header, uint16_t count) {
    std::memcpy(static_cast<char*>(header) + pair.RowCountOffset, &count, sizeof count);
}

int32_t FirstRowOf(const tPair& pair, const void* header) {
    int32_t address;
    std::memcpy(&address, At(header, pair.AddressOffset), sizeof address);
    return address;
}

void SetFirstRow(const tPair& pair, void* header, int32_t address) {
    std::memcpy(static_cast<char*>(header) + pair.AddressOffset, &address, sizeof address);
}

// The sum is formed in 64 bits, so an address near the 32-bit limit cannot wrap round. With 10
// rows in the file, address 8 and count 2 fit exactly, while count 3 gives 11 and fails.
bool RowsInside(int64_t address, int64_t count, int64_t rowsInFile) {
    return address >= 0 && address + count <= rowsInFile;
}
