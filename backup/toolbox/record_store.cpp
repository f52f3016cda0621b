#include "backup/toolbox/record_store.h"

#include "framework/merge_sort.h"
#include "platform/messages.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <cstdint>

namespace {

// The item, then its place in the input: the sort gives equal keys back in reverse, so the
// place keeps them in their order.
#pragma pack(push, 1)
struct tSortedItem {
    tStockItem Item;
    int32_t Place;
};
#pragma pack(pop)

bool ItemBefore(const void* first, const void* second) {
    char keyA[kStockKeyLength], keyB[kStockKeyLength];
    CopyStockKey(first, keyA);
    CopyStockKey(second, keyB);
    if (int order = std::memcmp(keyA, keyB, sizeof keyA); order != 0) return order < 0;
    int32_t placeA = 0, placeB = 0;
    std::memcpy(&placeA, static_cast<const char*>(first) + offsetof(tSortedItem, Place), sizeof placeA);
    std::memcpy(&placeB, static_cast<const char*>(second) + offsetof(tSortedItem, Place), sizeof placeB);
    return placeA < placeB;
}

}  // namespace

int WriteItemsSorted(const std::string& path, const std::vector<tStockItem>& items) {
    std::vector<tStockItem> sorted;
    sorted.reserve(items.size());
    tSrtRecord sort;
    sort.SortInput = [&] {
        for (std::size_t n = 0; n < items.size(); ++n) {
            tSortedItem record{items[n], static_cast<int32_t>(n)};
            sort.SortPut(&record);
        }
    };
    sort.SortLess = ItemBefore;
    sort.SortOutput = [&] {
        while (!sort.SortDone()) {
            tSortedItem record;
            sort.SortGet(&record);
            sorted.push_back(record.Item);
        }
    };
    try {
        if (int status = sort.RunSort(sizeof(tSortedItem))) return status;
    } catch (const tIoError& error) {
        return error.Code;
    }
    return WriteRecords(path, sorted);
}

void ShowFileFault(const std::string& what, const std::string& path, int error) {
    // A length that is no whole number of records has no error number that would tell the user.
    if (error == kErrRecordLength) return Messages().ShowWarning(IoErrorText(tIoError(error, path)));
    Messages().ShowMessage(UserPrefix() + what + path + " err " + FormatPicD("######", error));
}
