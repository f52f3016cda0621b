#include "backup/toolbox/item_balances.h"

#include "backup/toolbox/toolbox_kit.h"
#include "documents/file_switch.h"
#include "platform/io_error.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/real6_rounding.h"
#include "runtime/text_format.h"
#include "runtime/whole_file.h"

#include <cstddef>
#include <cstring>

namespace {

double Real6At(const char* bytes) {
    Real6 value;
    std::memcpy(value.Bytes, bytes, sizeof value.Bytes);
    return Real6Value(value);
}

void PutReal6At(char* bytes, double value) {
    Real6 stored = Real6::FromDouble(value);
    std::memcpy(bytes, stored.Bytes, sizeof stored.Bytes);
}

}  // namespace

double RoundedStored(double value) { return RoundedAsReal6(RoundedHundredths(value)); }

void tItemBalance::SetQuantity(double value) {
    Quantity = RoundedAsReal6(value);
    Assigned |= kQuantity;
}

void tItemBalance::SetPrice(double value) {
    Price = RoundedAsReal6(value);
    Assigned |= kPrice;
}

void tItemBalance::SetValue(double value) {
    Value = RoundedAsReal6(value);
    Assigned |= kValue;
}

void tItemBalances::Read(const std::string& itemFile) {
    File = itemFile;
    std::string path = DataPath(itemFile);
    std::size_t size = 0;
    auto room = [this](std::size_t bytes) {
        Bytes.resize(bytes);
        return Bytes.data();
    };
    if (int error = ReadWholeFileInto(path, room, size)) throw tIoError(error, path);
    Bytes.resize(size);
    WholeRecords = size / sizeof(tStockItem);
    Balances.resize(WholeRecords);
    Keys.Reserve(WholeRecords);
    for (std::size_t i = 0; i < WholeRecords; ++i) Index(Record(i), i);
    Keys.Sort();
}

void tItemBalances::Index(const char* record, std::size_t i) {
    tItemBalance& balance = Balances[i];
    balance.Quantity = Real6At(record + offsetof(tStockItem, Quantity));
    balance.Price = Real6At(record + offsetof(tStockItem, Price));
    balance.Value = Real6At(record + offsetof(tStockItem, Value));
    tStockItem item;
    std::memcpy(static_cast<void*>(&item), record, sizeof item);
    Keys.Add(item, static_cast<int32_t>(i + 1));
}

tItemBalance* tItemBalances::Find(const std::string& warehouse, const std::string& itemNo) {
    int32_t recNo = Keys.Find(warehouse, itemNo);
    return recNo == 0 ? nullptr : &Balances[static_cast<std::size_t>(recNo - 1)];
}

tItemBalance& tItemBalances::Append(const tStockItem& item) {
    // A torn record at the end gives way to the whole one.
    Bytes.resize(WholeRecords * sizeof(tStockItem));
    Bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
    Balances.emplace_back();
    Index(Record(WholeRecords), WholeRecords);
    Keys.Sort();
    ++WholeRecords;
    ++AppendedCount;
    return Balances.back();
}

const std::string& tItemBalances::Content() {
    for (std::size_t i = 0; i < WholeRecords; ++i) {
        const tItemBalance& balance = Balances[i];
        char* record = Record(i);
        if (balance.Assigned & tItemBalance::kQuantity)
            PutReal6At(record + offsetof(tStockItem, Quantity), balance.Quantity);
        if (balance.Assigned & tItemBalance::kPrice) PutReal6At(record + offsetof(tStockItem, Price), balance.Price);
        if (balance.Assigned & tItemBalance::kValue) PutReal6At(record + offsetof(tStockItem, Value), balance.Value);
    }
    return Bytes;
}

void tItemBalances::Replace(int stagedStep, int committedStep) {
    std::string path = DataPath(File);
    RemoveReplacementLeftovers(path);
    tReplacementFile out;
    int error = out.Create(path);
    if (error == 0) error = out.Append(Content());
    if (error == 0) error = out.Flush();
    if (error != 0) throw tIoError(error, path);
    ReachSwitchPoint(tSwitchPoint::RunStep, stagedStep);
    if (int committed = out.Commit()) throw tIoError(committed, path);
    ReachSwitchPoint(tSwitchPoint::RunStep, committedStep);
}

std::string PriceDifferenceTail(double stockPrice, double rowPrice, double difference) {
    return ": Rozdil cen: SK=" + FormatPic("######.###-", stockPrice) + "  PV=" + FormatPic("#### ###.###-", rowPrice) +
           FormatPic("#### ###.##-", difference);
}
