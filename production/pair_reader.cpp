/*
 * Opens the header file and the row file of one pair and reads them by position. Leftovers of an
 * unfinished switch are dealt with first; then both files are opened and their record counts
 * fixed, and these counts bound the later reads. A header is reached by number or by key, and the
 * address and count stored in it lead to its rows. Header numbers start at 1, row addresses at 0.
 * After Release the counts are zero, so the reader answers as an empty pair.
 */
#include "production/pair_reader.h"

#include "runtime/file_switch.h"
#include "framework/data_file.h"
#include "platform/io_error.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/record_file.h"
#include "runtime/search_sort.h"
#include "runtime/text_format.h"

#include <fcntl.h>

#include <algorithm>

namespace {

constexpr int32_t kHeadersPerRead = 4096;

// The file opened for reading under a shared lock, unless the caller holds the pair's lock on
// this very file; the number of whole records in it. A missing file stays closed: 0 records; one
// of a wrong length raises kErrRecordLength naming it.
int32_t OpenPairFile(const std::string& name, int32_t recordSize, bool lockHeld, std::unique_ptr<tFileLock>& lock,
                     std::shared_ptr<tHostFile>& file) {
    std::string path = DataPath(name);
    if (!lockHeld) lock = std::make_unique<tFileLock>(path, "");
    file = std::make_shared<tHostFile>();
    int error = file->Open(path, O_RDONLY);
    if (error == kErrFileMissing) {
        file.reset();
        return 0;
    }
    if (error != 0) throw tIoError(error, path);
    // A file cut short, padded or of another layout is not read as if whole.
    RequireWholeRecords(*file, recordSize, name.starts_with('=') ? name.substr(1) : name);
    int64_t size = file->Size();
    return size <= 0 ? 0 : static_cast<int32_t>(size / recordSize);
}

void ReadFully(const tHostFile& file, void* into, int64_t size, int64_t offset) {
    std::size_t got = 0;
    if (int error = file.ReadAt(into, static_cast<std::size_t>(size), offset, got)) throw tIoError(error, file.HostPath());
    // A short read is raised as an error, so a caller never works on a buffer filled only in part.
    if (static_cast<int64_t>(got) != size) throw tIoError(kErrReadPastEnd, file.HostPath());
}

}  // namespace

void RecoverPairSwitch(const tPair& pair, tPairLocking locking) {
    // Looked at before any lock is taken, so an ordinary opening does not wait for the exclusive
    // lock.
    if (*pair.SwitchName == 0 || !SwitchLeftovers(pair.SwitchName)) return;
    if (locking == tPairLocking::UnderPairLock) {
        RecoverFileSwitch(pair.SwitchName);
        return;
    }
    tFileLock lock(DataPath(pair.PairLock), "W");
    RecoverFileSwitch(pair.SwitchName);
}

tPairReader::tPairReader(const tPair& pair, tPairLocking locking) : Layout(pair) {
    // This must precede the opens below, which would otherwise take hold of files the recovery is
    // about to replace.
    RecoverPairSwitch(pair, locking);
    bool underLock = locking == tPairLocking::UnderPairLock;
    std::string pairLock = UpperCz(pair.PairLock);
    HeaderRecords = OpenPairFile(pair.HeaderFile, pair.HeaderSize, underLock && UpperCz(pair.HeaderFile) == pairLock,
                           HeaderLock, HeaderData);
    RowRecords = OpenPairFile(pair.RowFile, pair.RowSize, underLock && UpperCz(pair.RowFile) == pairLock, RowLock, RowData);
    // With 300 headers a counter of 500 becomes 300 and one of -2 becomes 0, so HeaderRecords -
    // Tail is never negative.
    if (*pair.CounterKey != 0) Tail = std::clamp(ReadAppendCounter(pair.CounterKey), 0, HeaderRecords);
}

tPairReader::~tPairReader() = default;

void tPairReader::ReadHeaders(int32_t first, int32_t count, void* into) const {
    // Summed in 64 bits so that a large first cannot overflow. Of 10 headers, 3 from number 8 end
    // at 10 and pass; 4 would end at 11 and are refused.
    if (first < 1 || count < 0 || int64_t{first} + count - 1 > HeaderRecords)
        throw tIoError(kErrReadPastEnd, DataPath(Layout.HeaderFile));
    // Reading none from number 1 of a missing file passes the check, but HeaderData is null then.
    if (count == 0) return;
    ReadFully(*HeaderData, into, int64_t{count} * Layout.HeaderSize, int64_t{first - 1} * Layout.HeaderSize);
}

void tPairReader::ForEachHeader(const std::function<void(int32_t n, const void* header)>& take) const {
    std::string block;
    for (int32_t first = 1; first <= HeaderRecords; first += kHeadersPerRead) {
        int32_t count = std::min(kHeadersPerRead, HeaderRecords - first + 1);
        block.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(Layout.HeaderSize));
        ReadHeaders(first, count, block.data());
        // The pointer handed to take lies in block, which the next round refills: it holds only
        // during the call.
        for (int32_t k = 0; k < count; ++k) take(first + k, block.data() + static_cast<std::size_t>(k) * Layout.HeaderSize);
    }
}

// The tail is counted from master.job, which a power cut can take back while the headers it
// counted stay in the file: a miss is confirmed over the whole file.
int tPairReader::FindHeader(std::string_view key, void* header) const {
    // With 100 headers and a tail of 5, records 1 to 95 are searched as sorted and 96 to 100 as
    // the tail. Each probe overwrites header, so its content means nothing after a miss.
    int found = FindKey(key, 1, HeaderRecords - Tail, Tail, [&](int n) {
        ReadHeader(n, header);
        return PairKey(Layout, header);
    });
    if (found >= 1) return found;
    int32_t scanned = 0;
    // ForEachHeader cannot be stopped early; once scanned is set, the remaining headers are passed
    // over and the first match stands.
    ForEachHeader([&](int32_t n, const void* at) {
        if (scanned != 0 || PairKey(Layout, at) != key) return;
        scanned = n;
        std::memcpy(header, at, static_cast<std::size_t>(Layout.HeaderSize));
    });
    return scanned >= 1 ? scanned : found;
}

bool tPairReader::RowsInside(const void* header) const {
    uint16_t count = RowCountOf(Layout, header);
    return count == 0 || ::RowsInside(FirstRowOf(Layout, header), count, RowRecords);
}

std::string tPairReader::RowBytes(const void* header) const {
    uint16_t count = RowCountOf(Layout, header);
    if (count == 0 || !RowsInside(header)) return {};
    std::string bytes(static_cast<std::size_t>(count) * static_cast<std::size_t>(Layout.RowSize), '\0');
    ReadFully(*RowData, bytes.data(), static_cast<int64_t>(bytes.size()),
              int64_t{FirstRowOf(Layout, header)} * Layout.RowSize);
    return bytes;
}

void tPairReader::Release() {
    HeaderData.reset();
    RowData.reset();
    HeaderLock.reset();
    RowLock.reset();
    HeaderRecords = RowRecords = Tail = 0;
}
