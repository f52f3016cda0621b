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

bool tRecordBytes::Read(const std::string& file) {
    std::string path = DataPath(file);
    std::size_t capacity = 0;
    auto room = [this, &capacity](std::size_t bytes) {
        if (bytes > capacity) {
            std::unique_ptr<char[]> larger(new char[bytes]);
            if (Bytes) std::memcpy(larger.get(), Bytes.get(), capacity);
            Bytes = std::move(larger);
            capacity = bytes;
        }
        return Bytes.get();
    };
    int error = ReadWholeFileInto(path, room, Size);
    if (error == kErrFileMissing) {
        Bytes.reset();
        Size = 0;
        return false;
    }
    if (error != 0) throw tIoError(error, path);
    return true;
}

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
    auto room = [this](std::size_t bytes) {
        if (bytes > Capacity) {
            std::unique_ptr<char[]> larger(new char[bytes]);
            if (Bytes) std::memcpy(larger.get(), Bytes.get(), Capacity);
            Bytes = std::move(larger);
            Capacity = bytes;
        }
        return Bytes.get();
    };
    if (int error = ReadWholeFileInto(path, room, Size)) throw tIoError(error, path);
    WholeRecords = Size / sizeof(tStockItem);
    Balances.resize(WholeRecords);
    Keys.Reserve(WholeRecords);
    for (std::size_t i = 0; i < WholeRecords; ++i) Index(i);
    Keys.Sort();
}

void tItemBalances::Index(std::size_t i) {
    const char* record = Record(i);
    tItemBalance& balance = Balances[i];
    balance.Quantity = Real6At(record + offsetof(tStockItem, Quantity));
    balance.Price = Real6At(record + offsetof(tStockItem, Price));
    balance.Value = Real6At(record + offsetof(tStockItem, Value));
    Keys.Add(*reinterpret_cast<const tStockItem*>(record), static_cast<int32_t>(i + 1));
}

tItemBalance* tItemBalances::Find(const std::string& warehouse, const std::string& itemNo) {
    int32_t recNo = Keys.Find(warehouse, itemNo);
    return recNo == 0 ? nullptr : &Balances[static_cast<std::size_t>(recNo - 1)];
}

tItemBalance& tItemBalances::Append(const tStockItem& item) {
    // A torn record at the end gives way to the whole one.
    std::size_t at = WholeRecords * sizeof(tStockItem);
    if (at + sizeof item > Capacity) {
        std::unique_ptr<char[]> larger(new char[2 * (at + sizeof item)]);
        std::memcpy(larger.get(), Bytes.get(), at);
        Bytes = std::move(larger);
        Capacity = 2 * (at + sizeof item);
    }
    std::memcpy(Bytes.get() + at, &item, sizeof item);
    Size = at + sizeof item;
    Balances.emplace_back();
    Index(WholeRecords);
    Keys.Sort();
    ++WholeRecords;
    ++AppendedCount;
    return Balances.back();
}

std::string_view tItemBalances::Content() {
    for (std::size_t i = 0; i < WholeRecords; ++i) {
        const tItemBalance& balance = Balances[i];
        char* record = Record(i);
        if (balance.Assigned & tItemBalance::kQuantity)
            PutReal6At(record + offsetof(tStockItem, Quantity), balance.Quantity);
        if (balance.Assigned & tItemBalance::kPrice) PutReal6At(record + offsetof(tStockItem, Price), balance.Price);
        if (balance.Assigned & tItemBalance::kValue) PutReal6At(record + offsetof(tStockItem, Value), balance.Value);
    }
    return {Bytes.get(), Size};
}

void tItemBalances::Replace(int stagedStep, int committedStep) {
    std::string path = DataPath(File);
    RemoveReplacementLeftovers(path);
    tReplacementFile out;
    int error = out.Create(path);
    std::string_view content = Content();
    if (error == 0) error = out.Append(content.data(), content.size());
    if (error == 0) error = out.Flush();
    if (error != 0) throw tIoError(error, path);
    ReachSwitchPoint(tSwitchPoint::RunStep, stagedStep);
    if (int committed = out.Commit()) throw tIoError(committed, path);
    ReachSwitchPoint(tSwitchPoint::RunStep, committedStep);
}

void PostAtStockPrice(tItemBalance& item, char kind, double price, double quantity, bool takenBack) {
    if (kind != '1' && kind != '2' && kind != '3') return;
    item.SetPrice(price);
    if (kind != '3') {
        double sign = (kind == '1') != takenBack ? 1 : -1;
        item.SetValue(item.Value + sign * RoundedStored(price * quantity));
        item.SetQuantity(item.Quantity + sign * quantity);
        if (kind == '1') return;
    }
    item.SetValue(RoundedStored(item.Price * item.Quantity));
}

std::string PriceDifferenceTail(double stockPrice, double rowPrice, double difference) {
    return ": Rozdil cen: SK=" + FormatPic("######.###-", stockPrice) + "  PV=" + FormatPic("#### ###.###-", rowPrice) +
           FormatPic("#### ###.##-", difference);
}
