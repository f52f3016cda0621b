/*
 * Reads, checks and extends sort-index files, and lays a window's own additions over them in
 * memory. An object works in one of three modes: the plain file, a private in-memory index, or the
 * file with merged records on top, and the entry, count and append methods first ask which one is
 * active. FitTo judges the index against its record file, by the stamp where that still matches
 * and otherwise by reading each entry. It leaves its result in NamedMax and Checked, which
 * NamesFirstRecords and StampChecked use afterwards. Closing drops the in-memory state, so both
 * ways of opening begin with it.
 */
#include "framework/sort_index_file.h"

#include "platform/io_error.h"
#include "runtime/codecs.h"
#include "runtime/run_leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

namespace {
constexpr int64_t kEntrySize = 8;
// The stamp's name: in the user's name space, which plain files of every Linux file system that
// keeps extended attributes allow.
constexpr const char* kStampName = "user.ravoro.fit";
// Compared on reading, so an attribute value that does not begin with this word counts as no
// stamp.
constexpr const char* kStampMark = "RAVORO1";

std::optional<int64_t> BirthTimeNs(const tHostFile& file) {
    struct statx info {};
    // statx can succeed without supplying a birth time, so the returned mask is tested as well.
    if (!file.IsOpen() || ::statx(file.Descriptor(), "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0 ||
        !(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return static_cast<int64_t>(info.stx_btime.tv_sec) * 1'000'000'000 + info.stx_btime.tv_nsec;
}

int64_t ModifiedNs(const struct stat& info) {
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// An index as it stands now, and the record file it is held against: what a stamp must match.
std::optional<tIndexStamp> StateOf(const tHostFile& index, const tHostFile& records) {
    struct stat own {}, data {};
    if (!index.IsOpen() || !records.IsOpen() || ::fstat(index.Descriptor(), &own) != 0 ||
        ::fstat(records.Descriptor(), &data) != 0)
        return std::nullopt;
    tIndexStamp state;
    state.Size = own.st_size;
    state.ModifiedNs = ModifiedNs(own);
    state.DataInode = data.st_ino;
    // Without a birth time, stamp and state both carry 0 and still compare equal; the inode alone
    // then identifies the record file.
    state.DataBirthNs = BirthTimeNs(records).value_or(0);
    return state;
}

// MaxRecord is left out because StateOf cannot know it without reading the entries; FitTo judges
// it separately.
bool SameState(const tIndexStamp& stamp, const tIndexStamp& state) {
    return stamp.Size == state.Size && stamp.ModifiedNs == state.ModifiedNs && stamp.DataInode == state.DataInode &&
           stamp.DataBirthNs == state.DataBirthNs;
}

// Setting the attribute leaves the index's size and modification time alone, so a stamp does not
// void itself. The fields must keep the order in which ReadStamp scans them.
void WriteStamp(const tHostFile& index, const tIndexStamp& stamp) {
    std::string text = std::string(kStampMark) + " " + std::to_string(stamp.Size) + " " +
                       std::to_string(stamp.ModifiedNs) + " " + std::to_string(stamp.MaxRecord) + " " +
                       std::to_string(stamp.DataInode) + " " + std::to_string(stamp.DataBirthNs);
    // Where the file system keeps no such attribute, the index goes unstamped: it is read whole.
    ::fsetxattr(index.Descriptor(), kStampName, text.data(), text.size(), 0);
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

// Without an open file or any records nothing changes. Example with 3 file entries: merging {After
// 1, Record 5} and {After 3, Record 4} gives the order file 1, record 5, file 2, file 3, record 4,
// and MergedPosition becomes {5, 2}, for records 4 and 5.
void tSortIndexFile::MergeRecords(std::vector<tMergedRecord> records) {
    if (!File.IsOpen() || records.empty()) return;
    Base = FileEntries();
    Merged = std::move(records);
    MergedPosition.assign(Merged.size(), 0);
    for (std::size_t i = 0; i < Merged.size(); ++i) {
        // A record number of Base or lower goes negative here and turns into a huge unsigned
        // value, so the bound below skips it.
        std::size_t appended = static_cast<std::size_t>(Merged[i].Record - Base - 1);
        if (appended < MergedPosition.size()) MergedPosition[appended] = Merged[i].After + static_cast<int32_t>(i) + 1;
    }
}

int tSortIndexFile::Close() {
    Private.reset();
    Merged.clear();
    MergedPosition.clear();
    Base = 0;
    NamedMax = -1;
    Checked.reset();
    return File.IsOpen() ? File.Close() : 0;
}

int32_t tSortIndexFile::FileEntries() const {
    if (!File.IsOpen()) return 0;
    int64_t size = File.Size();
    // The division drops an incomplete last entry: 20 bytes count as 2 entries.
    return size > 0 ? static_cast<int32_t>(size / kEntrySize) : 0;
}

int32_t tSortIndexFile::EntryCount() const {
    if (Private) return static_cast<int32_t>(Private->size());
    if (!Merged.empty()) return Base + static_cast<int32_t>(Merged.size());
    return FileEntries();
}

bool tSortIndexFile::MadeBefore(const tHostFile& records) const {
    std::optional<int64_t> index = BirthTimeNs(File), file = BirthTimeNs(records);
    return index && file && *index < *file;
}

// The attribute comes back without a terminator, so one byte of the buffer is kept for it. A value
// too long for the buffer makes the call fail, which reads as no stamp, as does text that does not
// yield all six fields.
std::optional<tIndexStamp> tSortIndexFile::ReadStamp() const {
    char text[160];
    ssize_t length = ::fgetxattr(File.Descriptor(), kStampName, text, sizeof text - 1);
    if (length <= 0) return std::nullopt;
    text[length] = 0;
    char mark[16] = {};
    long long size = 0, modified = 0, max = 0, birth = 0;
    unsigned long long inode = 0;
    if (std::sscanf(text, "%15s %lld %lld %lld %llu %lld", mark, &size, &modified, &max, &inode, &birth) != 6 ||
        std::string(mark) != kStampMark || max < 0 || max > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return tIndexStamp{size, modified, static_cast<int32_t>(max), inode, birth};
}

tIndexFit tSortIndexFile::FitTo(const tHostFile& file, int recordLength) {
    NamedMax = -1;
    Checked.reset();
    std::optional<tIndexStamp> state, stamped;
    int32_t count = 0;
    std::vector<tSortIndexEntry> entries;
    if (Private) {
        entries = *Private;
        count = static_cast<int32_t>(entries.size());
    } else {
        // Taken before the entries are read, so that a write during the read shows up as a
        // difference when StampChecked compares again.
        state = StateOf(File, file);
        if (!state) return tIndexFit::Unfit;
        count = static_cast<int32_t>(state->Size / kEntrySize);
        stamped = ReadStamp();
        // A stamp that names fewer records than the entries is none of ours.
        if (stamped && (!SameState(*stamped, *state) || stamped->MaxRecord < count)) stamped.reset();
        if (!stamped) {
            std::string bytes(static_cast<std::size_t>(count) * kEntrySize, '\0');
            std::size_t got = 0;
            if (File.ReadAt(bytes.data(), bytes.size(), 0, got) != 0 || got != bytes.size()) return tIndexFit::Unfit;
            for (std::size_t at = 0; at < bytes.size(); at += kEntrySize)
                entries.push_back({GetLe<int32_t>(bytes.data() + at), GetLe<int32_t>(bytes.data() + at + 4)});
        }
    }
    int64_t size = file.Size();
    int32_t records = size > 0 && recordLength > 0 ? static_cast<int32_t>(size / recordLength) : 0;
    if (count > records || (!Private && MadeBefore(file))) return tIndexFit::Unfit;
    if (stamped) {
        // The records a power cut took back, or the file's own truncation, leave entries naming
        // records the file no longer has.
        if (stamped->MaxRecord > records) return tIndexFit::Unfit;
        NamedMax = stamped->MaxRecord;
        // Stamped entries are distinct and name nothing above MaxRecord, which is within the file
        // here. Equal counts therefore mean that each record is named once; 8 entries against 10
        // records are Short.
        return count == records ? tIndexFit::Fits : tIndexFit::Short;
    }
    // Indexed by record number, with slot 0 unused. It catches duplicates, so that with the range
    // check an equal count proves that no record is missing.
    std::vector<bool> named(static_cast<std::size_t>(records) + 1, false);
    int32_t max = 0;
    for (const tSortIndexEntry& entry : entries) {
        if (entry.Record < 1 || entry.Record > records || named[static_cast<std::size_t>(entry.Record)])
            return tIndexFit::Unfit;
        named[static_cast<std::size_t>(entry.Record)] = true;
        max = std::max(max, entry.Record);
    }
    NamedMax = max;
    if (state) {
        Checked = *state;
        Checked->MaxRecord = max;
    }
    return count == records ? tIndexFit::Fits : tIndexFit::Short;
}

int tSortIndexFile::StampChecked() {
    if (!Checked || Private || !Merged.empty()) return 0;
    tIndexStamp found = *Checked;
    // The finding serves one attempt only, whatever comes of it.
    Checked.reset();
    struct stat now {};
    if (::fstat(File.Descriptor(), &now) != 0 || now.st_size != found.Size || ModifiedNs(now) != found.ModifiedNs)
        return 0;  // written since the check: the next opening checks it again
    if (int error = File.Sync()) return error;
    WriteStamp(File, found);
    return 0;
}

// Entry p starts at byte (p - 1) * 8, so entry 3 at 16. A read that ends inside the entry is
// raised as an error too, so half an entry is never returned.
tSortIndexEntry tSortIndexFile::FileEntry(int32_t p) const {
    uint8_t bytes[kEntrySize];
    std::size_t got = 0;
    int error = File.ReadAt(bytes, sizeof bytes, (static_cast<int64_t>(p) - 1) * kEntrySize, got);
    if (error == 0 && got < sizeof bytes) error = kErrReadPastEnd;
    if (error != 0) throw tIoError(error, "sort index " + File.HostPath());
    return {GetLe<int32_t>(bytes), GetLe<int32_t>(bytes + 4)};
}

// With merged records the two numbers are found separately: Record belongs to list position p,
// Second to record number p.
tSortIndexEntry tSortIndexFile::Entry(int32_t p) const {
    if (Private) {
        if (p < 1 || p > static_cast<int32_t>(Private->size())) throw tIoError(kErrReadPastEnd, "sort index");
        return (*Private)[static_cast<std::size_t>(p - 1)];
    }
    if (Merged.empty()) return FileEntry(p);
    if (p < 1 || p > EntryCount()) throw tIoError(kErrReadPastEnd, "sort index " + File.HostPath());
    // Merged record i stands at After + i + 1: the merged records before position p, and
    // whether p is one of them.
    int32_t before = 0, m = static_cast<int32_t>(Merged.size());
    // Bisection works because After never falls along Merged, so After + i + 1 strictly rises. In
    // the example at MergeRecords, p = 3 gives before = 1, and the entry is the file's number 3 -
    // 1 = 2.
    for (int32_t lo = 0, hi = m; lo < hi;) {
        int32_t mid = lo + (hi - lo) / 2;
        if (Merged[static_cast<std::size_t>(mid)].After + mid + 1 < p) lo = before = mid + 1;
        else hi = mid;
    }
    tSortIndexEntry entry;
    if (before < m && Merged[static_cast<std::size_t>(before)].After + before + 1 == p)
        entry.Record = Merged[static_cast<std::size_t>(before)].Record;
    else entry.Record = FileEntry(p - before).Record;
    // The second number tells where record p stands.
    if (p > Base) {
        entry.Second = MergedPosition[static_cast<std::size_t>(p - Base - 1)];
    } else {
        int32_t at = FileEntry(p).Second;
        auto merged =
            std::partition_point(Merged.begin(), Merged.end(), [at](const tMergedRecord& r) { return r.After < at; });
        // A file entry moves down by one for each merged record placed before it. Those with After
        // equal to its position stand behind it and do not count: position 2 becomes 3 in that
        // example.
        entry.Second = at + static_cast<int32_t>(merged - Merged.begin());
    }
    return entry;
}

// Distinct entries whose highest record equals their count must name exactly 1 to that count.
// Until FitTo has set it, NamedMax is -1 and matches no count.
bool tSortIndexFile::NamesFirstRecords() const {
    if (Private || !Merged.empty()) return true;
    return File.IsOpen() && NamedMax == FileEntries();
}

bool tSortIndexFile::Append(const tSortIndexEntry& entry) {
    if (Private) {
        if (entry.Record != EntryCount() + 1) return false;
        Private->push_back(entry);
        return true;
    }
    if (!Merged.empty()) {
        if (entry.Record != EntryCount() + 1) return false;
        // After = Base puts the new record behind all others and keeps Merged sorted. The count
        // taken next already includes it and so is its position; the Second passed in is not used.
        Merged.push_back({Base, entry.Record});
        MergedPosition.push_back(EntryCount());
        return true;
    }
    struct stat before {};
    if (::fstat(File.Descriptor(), &before) != 0)
        throw tIoError(ErrorNumberOfLastCall(File.HostPath()), "sort index " + File.HostPath());
    // An incomplete last entry is not counted, so the write below starts at its first byte and
    // replaces it.
    int32_t count = static_cast<int32_t>(before.st_size / kEntrySize);
    if (entry.Record != count + 1) return false;
    std::optional<tIndexStamp> stamp = ReadStamp();
    bool stamped = stamp && stamp->Size == before.st_size && stamp->ModifiedNs == ModifiedNs(before);
    // With 10 entries of which one already names record 11, MaxRecord is 11, and appending record
    // 11 would name it twice.
    if (stamped && entry.Record <= stamp->MaxRecord) return false;
    uint8_t bytes[kEntrySize];
    PutLe<int32_t>(bytes, entry.Record);
    PutLe<int32_t>(bytes + 4, entry.Second);
    int error = File.WriteAt(bytes, sizeof bytes, static_cast<int64_t>(count) * kEntrySize);
    if (error != 0) throw tIoError(error, "sort index " + File.HostPath());
    // The stamp moves on with the entry, once the entry is on the disk.
    struct stat after {};
    // The entry is written by now, so a failed sync or stat still reports success. The old stamp
    // stays behind with a size that no longer matches, and the next check reads the entries.
    if (!stamped || File.Sync() != 0 || ::fstat(File.Descriptor(), &after) != 0) return true;
    stamp->Size = after.st_size;
    stamp->ModifiedNs = ModifiedNs(after);
    stamp->MaxRecord = entry.Record;
    WriteStamp(File, *stamp);
    return true;
}

// The caller vouches for maxRecord, as no entry is read here. All writes to the index must be done
// before the call, or its size and time will no longer match the stamp.
void StampSortIndex(const tHostFile& index, const tHostFile& records, int32_t maxRecord) {
    std::optional<tIndexStamp> state = StateOf(index, records);
    if (!state) return;
    state->MaxRecord = maxRecord;
    WriteStamp(index, *state);
}

void RemoveSortIndexLeftovers() {
    auto numbered = [](const std::string& index) { return index.back() >= '1' && index.back() <= '4'; };
    // Each callback turns a temporary's name into that of its record file, keeping the case of the
    // extension: "x.DT2" gives "x.DTA" and "x.dt2" gives "x.dta".
    RemoveLeftoversOfFreeFiles("*.dt?", [&](const std::string& index) {
        if (!numbered(index)) return std::string();
        bool upper = index[index.size() - 2] == 'T';
        return index.substr(0, index.size() - 1) + (upper ? 'A' : 'a');
    });
    RemoveLeftoversOfFreeFiles("*.ix?", [&](const std::string& index) {
        // The four characters of the suffix are cut off, so "x1.ix3" gives "x1"; the length test
        // demands a name in front of them.
        return numbered(index) && index.size() > 4 ? index.substr(0, index.size() - 4) : std::string();
    });
}
