/*
 * Keeps an item file in memory as figures that can be changed, and writes it back with only the
 * changed figures replaced. Read maps the file and decodes each record into a balance with its
 * key. Callers then reach items through Find or Append and change them through the setters or
 * PostAtStockPrice. Each setter marks its figure in Assigned, and Write copies the original record
 * and patches the marked figures, so the other bytes stay as read. Replace sends that result to
 * the item file itself, Content hands it over for a caller's own switch of several files.
 */
#include "backup/toolbox/item_balances.h"

#include "backup/toolbox/toolbox_kit.h"
#include "runtime/file_switch.h"
#include "platform/io_error.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/dates.h"
#include "runtime/real6_rounding.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <memory>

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

tRecordBytes::~tRecordBytes() { Release(); }

// The fields are reset as well, so a second call does nothing and Read can start with it on an
// object already in use.
void tRecordBytes::Release() {
    if (Bytes != nullptr) ::munmap(Bytes, Size);
    Bytes = nullptr;
    Size = 0;
    Writable = false;
}

// False means only that the file is missing; every other failure is raised. An empty file gives
// true with Bytes null and Size 0.
bool tRecordBytes::Read(const std::string& file, int32_t recordSize) {
    Release();
    std::string path = DataPath(file);
    tHostFile source;
    int error = source.Open(path, O_RDONLY);
    if (error == kErrFileMissing) return false;
    if (error != 0) throw tIoError(error, path);
    int64_t size = source.Size();
    if (size < 0) throw tIoError(ErrorNumberOfLastCall(source.HostPath()), path);
    // The actions write what they computed from every record: a torn or shifted one is no input.
    RequireWholeRecords(source, recordSize, file);
    // mmap refuses a length of zero, so an empty file gets no mapping.
    if (size == 0) return true;
    // Mapped read-only and filled at once: the pages of the cache are used as they are, with no
    // copy and no fault per page. Data makes them writable, each page copied as it is changed.
    void* mapped = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                          source.Descriptor(), 0);
    if (mapped == MAP_FAILED) throw tIoError(ErrorNumberOfLastCall(source.HostPath()), path);
    Bytes = static_cast<char*>(mapped);
    Size = static_cast<std::size_t>(size);
    return true;
}

// The mapping is private, so changes made through this pointer stay in memory and do not reach the
// file. The address does not move when the pages become writable. Null when nothing was read or
// the file was empty.
char* tRecordBytes::Data() {
    if (!Writable && Bytes != nullptr) {
        if (::mprotect(Bytes, Size, PROT_READ | PROT_WRITE) != 0) throw tIoError(ErrorNumberOfLastCall(), "mprotect");
        Writable = true;
    }
    return Bytes;
}

// Rounds to hundredths first, then to what a Real6 holds, so that the figure in memory equals the
// one read back later.
double RoundedStored(double value) { return RoundedAsReal6(RoundedHundredths(value)); }

// Rounded as stored at once, so later postings in the same run reckon with the figure the file
// will hold. Without the Assigned mark Write would leave the old bytes.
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

// Sets both dates without comparing, so they can also move back, as when emptied documents no
// longer count.
void tItemBalance::SetLastDates(const CStr<6>& receipt, const CStr<6>& issue) {
    LastReceipt = receipt;
    LastIssue = issue;
    Assigned |= kLastDates;
}

namespace {

// LaterDate6 of two counted dates, without building texts for the whole ones: a rebuild asks it
// for every row of the period.
bool LaterCountedDate(const CStr<6>& date, const CStr<6>& other) {
    if (date.Len < 6 || other.Len < 6) return LaterDate6(date.Get(), other.Get());
    // DDMMYY compared by year, month, then day: 311209 against 010110 is settled at offset 4, "09"
    // before "10", so it is not later. Equal dates are not later either.
    for (int at : {4, 2, 0})
        if (int order = std::memcmp(date.Data + at, other.Data + at, 2)) return order > 0;
    return false;
}

}  // namespace

// Movements other than '1' and '2' change nothing, although the reference is already bound to
// LastIssue for them.
void tItemBalance::TakeLastDate(char movement, const CStr<6>& date) {
    CStr<6>& last = movement == '1' ? LastReceipt : LastIssue;
    if ((movement != '1' && movement != '2') || !LaterCountedDate(date, last)) return;
    last = date;
    Assigned |= kLastDates;
}

void tItemBalances::Read(const std::string& itemFile) {
    File = itemFile;
    if (!Original.Read(itemFile, sizeof(tStockItem))) throw tIoError(kErrFileMissing, DataPath(itemFile));
    ReadRecords = Original.Count<tStockItem>();
    Balances.resize(ReadRecords);
    Keys.Reserve(ReadRecords);
    for (std::size_t i = 0; i < ReadRecords; ++i) Index(i);
}

const char* tItemBalances::Record(std::size_t i) const {
    if (i < ReadRecords) return Original.Content().data() + i * sizeof(tStockItem);
    return AppendedRecords.data() + (i - ReadRecords) * sizeof(tStockItem);
}

// The key is added without a record number, so records must be indexed in order, as Read and
// Append do. Balances[i] must exist beforehand.
void tItemBalances::Index(std::size_t i) {
    const char* record = Record(i);
    tItemBalance& balance = Balances[i];
    balance.Quantity = Real6At(record + offsetof(tStockItem, Quantity));
    balance.Price = Real6At(record + offsetof(tStockItem, Price));
    balance.Value = Real6At(record + offsetof(tStockItem, Value));
    const auto& item = *reinterpret_cast<const tStockItem*>(record);
    balance.LastReceipt = item.LastReceipt;
    balance.LastIssue = item.LastIssue;
    Keys.Add(ItemKey(item.Warehouse, item.ItemNo));
}

tItemBalance* tItemBalances::Find(const std::string& warehouse, const std::string& itemNo) {
    return Find(tItemKeyIndex::KeyOf(warehouse, itemNo));
}

// The bytes go in first because Index decodes them through Record. Duplicate keys are not checked
// here; the recreating storno appends only after Find came back empty.
tItemBalance& tItemBalances::Append(const tStockItem& item) {
    AppendedRecords.append(reinterpret_cast<const char*>(&item), sizeof item);
    Balances.emplace_back();
    Index(Balances.size() - 1);
    return Balances.back();
}

// The sink is called once per block and must append: 9000 records arrive as 4096, 4096 and 808.
template <class tSink>
void tItemBalances::Write(tSink&& sink) {
    constexpr std::size_t kBlockRecords = 4096;
    std::unique_ptr<char[]> block(new char[kBlockRecords * sizeof(tStockItem)]);
    for (std::size_t first = 0; first < Balances.size(); first += kBlockRecords) {
        std::size_t count = std::min(kBlockRecords, Balances.size() - first);
        for (std::size_t i = first; i < first + count; ++i) {
            char* record = block.get() + (i - first) * sizeof(tStockItem);
            std::memcpy(record, Record(i), sizeof(tStockItem));
            const tItemBalance& balance = Balances[i];
            if (balance.Assigned & tItemBalance::kQuantity)
                PutReal6At(record + offsetof(tStockItem, Quantity), balance.Quantity);
            if (balance.Assigned & tItemBalance::kPrice) PutReal6At(record + offsetof(tStockItem, Price), balance.Price);
            if (balance.Assigned & tItemBalance::kValue) PutReal6At(record + offsetof(tStockItem, Value), balance.Value);
            if (balance.Assigned & tItemBalance::kLastDates) {
                std::memcpy(record + offsetof(tStockItem, LastReceipt), &balance.LastReceipt, sizeof balance.LastReceipt);
                std::memcpy(record + offsetof(tStockItem, LastIssue), &balance.LastIssue, sizeof balance.LastIssue);
            }
        }
        sink(block.get(), count * sizeof(tStockItem));
    }
    // Bytes behind the last whole record are carried over only when nothing was appended.
    std::string_view torn = Original.Content().substr(ReadRecords * sizeof(tStockItem));
    if (AppendedRecords.empty() && !torn.empty()) sink(torn.data(), torn.size());
}

// The view points into Written and holds until the next call or the end of this object.
std::string_view tItemBalances::Content() {
    Written.clear();
    Write([this](const char* bytes, std::size_t size) { Written.append(bytes, size); });
    return Written;
}

// The new file is written and flushed in full before Commit, so an earlier failure leaves the item
// file as it was. mayCommit is asked last; its refusal returns false with nothing replaced.
bool tItemBalances::Replace(int stagedStep, int committedStep, const std::function<bool()>& mayCommit) {
    std::string path = DataPath(File);
    RemoveReplacementLeftovers(path);
    tReplacementFile out;
    int error = out.Create(path);
    if (error == 0)
        Write([&out, &error](const char* bytes, std::size_t size) {
            // Write cannot be stopped midway, so after the first error the remaining blocks are
            // skipped and that error is kept.
            if (error == 0) error = out.Append(bytes, size);
        });
    if (error == 0) error = out.Flush();
    if (error != 0) throw tIoError(error, path);
    if (mayCommit && !mayCommit()) return false;
    ReachSwitchPoint(tSwitchPoint::RunStep, stagedStep);
    if (int committed = out.Commit()) throw tIoError(committed, path);
    ReachSwitchPoint(tSwitchPoint::RunStep, committedStep);
    return true;
}

void PostAtStockPrice(tItemBalance& item, char kind, double price, double quantity, bool takenBack) {
    if (kind != '1' && kind != '2' && kind != '3') return;
    item.SetPrice(price);
    if (kind != '3') {
        // Taking back turns the direction: a receipt ('1') then gives -1, an issue ('2') gives +1.
        double sign = (kind == '1') != takenBack ? 1 : -1;
        item.SetValue(item.Value + sign * RoundedStored(price * quantity));
        item.SetQuantity(item.Quantity + sign * quantity);
        // A receipt moves the value by its own amount: 10 pieces worth 100, plus 5 at 12, give
        // 160. Kinds '2' and '3' are revalued below at the new price: an issue of 5 at 12 from the
        // same stock leaves 5 pieces worth 60.
        if (kind == '1') return;
    }
    item.SetValue(RoundedStored(item.Price * item.Quantity));
}

// The difference is printed as passed in, since it also depends on the row's quantity, which is
// not known here.
std::string PriceDifferenceTail(double stockPrice, double rowPrice, double difference) {
    return ": Rozdil cen: SK=" + FormatPic("######.###-", stockPrice) + "  PV=" + FormatPic("#### ###.###-", rowPrice) +
           FormatPic("#### ###.##-", difference);
}
