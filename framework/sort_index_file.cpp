#include "framework/sort_index_file.h"

#include "platform/io_error.h"
#include "runtime/codecs.h"
#include "runtime/run_leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

namespace {
constexpr int64_t kEntrySize = 8;

std::optional<int64_t> BirthTimeNs(const tHostFile& file) {
    struct statx info {};
    if (!file.IsOpen() || ::statx(file.Descriptor(), "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0 ||
        !(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return static_cast<int64_t>(info.stx_btime.tv_sec) * 1'000'000'000 + info.stx_btime.tv_nsec;
}
}  // namespace

int tSortIndexFile::Open(const std::string& programPath) {
    Close();
    return File.Open(programPath, O_RDWR);
}

void tSortIndexFile::OpenPrivate(std::vector<tSortIndexEntry> entries) {
    Close();
    Private = std::move(entries);
}

int tSortIndexFile::Close() {
    Private.reset();
    return File.IsOpen() ? File.Close() : 0;
}

int32_t tSortIndexFile::EntryCount() const {
    if (Private) return static_cast<int32_t>(Private->size());
    if (!File.IsOpen()) return 0;
    int64_t size = File.Size();
    return size > 0 ? static_cast<int32_t>(size / kEntrySize) : 0;
}

bool tSortIndexFile::MadeBefore(const tHostFile& records) const {
    std::optional<int64_t> index = BirthTimeNs(File), file = BirthTimeNs(records);
    return index && file && *index < *file;
}

tIndexFit tSortIndexFile::FitTo(const tHostFile& file, int recordLength) const {
    int32_t count = EntryCount();
    std::vector<tSortIndexEntry> entries;
    if (Private) {
        entries = *Private;
    } else {
        std::string bytes(static_cast<std::size_t>(count) * kEntrySize, '\0');
        std::size_t got = 0;
        if (File.ReadAt(bytes.data(), bytes.size(), 0, got) != 0 || got != bytes.size()) return tIndexFit::Unfit;
        for (std::size_t at = 0; at < bytes.size(); at += kEntrySize)
            entries.push_back({GetLe<int32_t>(bytes.data() + at), GetLe<int32_t>(bytes.data() + at + 4)});
    }
    int64_t size = file.Size();
    int32_t records = size > 0 && recordLength > 0 ? static_cast<int32_t>(size / recordLength) : 0;
    if (count > records || (!Private && MadeBefore(file))) return tIndexFit::Unfit;
    std::vector<bool> named(static_cast<std::size_t>(records) + 1, false);
    for (const tSortIndexEntry& entry : entries) {
        if (entry.Record < 1 || entry.Record > records || named[static_cast<std::size_t>(entry.Record)])
            return tIndexFit::Unfit;
        named[static_cast<std::size_t>(entry.Record)] = true;
    }
    return count == records ? tIndexFit::Fits : tIndexFit::Short;
}

tSortIndexEntry tSortIndexFile::Entry(int32_t p) const {
    if (Private) {
        if (p < 1 || p > static_cast<int32_t>(Private->size())) throw tIoError(kErrReadPastEnd, "sort index");
        return (*Private)[static_cast<std::size_t>(p - 1)];
    }
    uint8_t bytes[kEntrySize];
    std::size_t got = 0;
    int error = File.ReadAt(bytes, sizeof bytes, (static_cast<int64_t>(p) - 1) * kEntrySize, got);
    if (error == 0 && got < sizeof bytes) error = kErrReadPastEnd;
    if (error != 0) throw tIoError(error, "sort index " + File.HostPath());
    return {GetLe<int32_t>(bytes), GetLe<int32_t>(bytes + 4)};
}

void tSortIndexFile::Append(const tSortIndexEntry& entry) {
    if (Private) return Private->push_back(entry);
    uint8_t bytes[kEntrySize];
    PutLe<int32_t>(bytes, entry.Record);
    PutLe<int32_t>(bytes + 4, entry.Second);
    int64_t end = static_cast<int64_t>(EntryCount()) * kEntrySize;
    int error = File.WriteAt(bytes, sizeof bytes, end);
    if (error != 0) throw tIoError(error, "sort index " + File.HostPath());
}

void RemoveSortIndexLeftovers() {
    auto numbered = [](const std::string& index) { return index.back() >= '1' && index.back() <= '4'; };
    RemoveLeftoversOfFreeFiles("*.dt?", [&](const std::string& index) {
        if (!numbered(index)) return std::string();
        bool upper = index[index.size() - 2] == 'T';
        return index.substr(0, index.size() - 1) + (upper ? 'A' : 'a');
    });
    RemoveLeftoversOfFreeFiles("*.ix?", [&](const std::string& index) {
        return numbered(index) && index.size() > 4 ? index.substr(0, index.size() - 4) : std::string();
    });
}
