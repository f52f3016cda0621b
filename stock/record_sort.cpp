/*
 * Sorts a window's data file by a key computed from each record and leaves out records that the
 * optional Keep test refuses. SortRecordsInto holds the kept records in memory, lets the merge
 * sort order only their keys and places, and writes the records in that order to a replacement
 * file. SortWindowFile puts this between taking the exclusive lock and reopening the window's
 * file, and WindowFileInOrder tells whether a file already has the form the sort would give it.
 */
#include "stock/record_sort.h"

#include "framework/merge_sort.h"
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/locks.h"
#include "runtime/run_leftovers.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {
constexpr std::size_t kRecordSortMaxKey = 64;
constexpr int kRecordSortReadBlockRecords = 4096;

// The highest byte comes first so that memcmp orders the bytes as it would the numbers: 255 is 00
// 00 00 FF and 256 is 00 00 01 00. With the lowest byte first, 256 would sort before 255.
void RecordSortPutBigEndian(uint8_t* at, uint32_t n) {
    at[0] = static_cast<uint8_t>(n >> 24);
    at[1] = static_cast<uint8_t>(n >> 16);
    at[2] = static_cast<uint8_t>(n >> 8);
    at[3] = static_cast<uint8_t>(n);
}

// Reads the window's records in blocks, handing each to put with its record number from 0.
void ReadAllRecords(TfSoub& window, const std::function<void(const uint8_t* record, int n)>& put) {
    const std::size_t length = static_cast<std::size_t>(window.RecordLength);
    int64_t size = window.DataFile.Size();
    int total = size < 0 ? 0 : static_cast<int>(size / static_cast<int64_t>(length));
    std::vector<uint8_t> block(static_cast<std::size_t>(kRecordSortReadBlockRecords) * length);
    for (int first = 0; first < total; first += kRecordSortReadBlockRecords) {
        int count = std::min(kRecordSortReadBlockRecords, total - first);
        std::size_t got = 0;
        int error = window.DataFile.ReadAt(block.data(), static_cast<std::size_t>(count) * length,
                                           static_cast<int64_t>(first) * static_cast<int64_t>(length), got);
        // A short read counts as a failure; otherwise stale bytes in the block would be handed on
        // as records.
        if (error == 0 && got != static_cast<std::size_t>(count) * length) error = kErrReadPastEnd;
        if (error) throw tIoError(error, "read " + window.DataFilePath);
        for (int i = 0; i < count; ++i) put(block.data() + static_cast<std::size_t>(i) * length, first + i);
    }
}
}  // namespace

int SortRecordsInto(TfSoub& window, const tRecordSort& sort, const std::string& targetPath) {
    const std::size_t length = static_cast<std::size_t>(window.RecordLength);
    std::size_t keyLength = 0;
    std::vector<uint8_t> sortRecord;
    // The kept records stay in memory; the sort orders only their keys, which keeps its runs
    // in its buffer for files of these registers' size.
    std::vector<uint8_t> kept;
    tSrtRecord srt;
    tReplacementFile out;
    int error = 0;
    // A sort record: the key, then the place among the kept records (big-endian, so equal keys
    // keep file order).
    srt.SortInput = [&] {
        // Counts kept records only, so that place times the record length is the record's offset
        // in kept.
        uint32_t place = 0;
        kept.reserve(static_cast<std::size_t>(std::max<int64_t>(window.DataFile.Size(), 0)));
        ReadAllRecords(window, [&](const uint8_t* record, int) {
            if (sort.Keep && !sort.Keep(record)) return;
            std::string key = sort.Key(record);
            // Sort records have one fixed length, so each key is padded with blanks or cut to the
            // length found by the probe below.
            key.resize(keyLength, ' ');
            std::memcpy(sortRecord.data(), key.data(), keyLength);
            RecordSortPutBigEndian(sortRecord.data() + keyLength, place++);
            kept.insert(kept.end(), record, record + length);
            srt.SortPut(sortRecord.data());
        });
    };
    // The four bytes of the place take part in the comparison, so no two sort records are equal
    // and the result does not depend on how the sort treats ties.
    srt.SortLess = [&](const void* a, const void* b) { return std::memcmp(a, b, keyLength + 4) < 0; };
    srt.SortOutput = [&] {
        while (!srt.SortDone()) {
            srt.SortGet(sortRecord.data());
            const uint8_t* at = sortRecord.data() + keyLength;
            std::size_t place = (std::size_t{at[0]} << 24) | (std::size_t{at[1]} << 16) | (std::size_t{at[2]} << 8) | at[3];
            // After a failed write the loop still takes the remaining records from the sort, but
            // writes none, and error keeps the first number.
            if (error == 0) error = out.Append(kept.data() + place * length, length);
        }
    };
    error = out.Create(targetPath);
    int status = 0;
    try {
        // The sort record's size comes from the first key: a probe of a blank record gives it.
        std::vector<uint8_t> probe(length, 0);
        // Must be set before RunSort, whose callbacks use it. Key therefore has to accept a
        // zero-filled record and return its full length for it, since a shorter result would
        // shorten the keys of all records. Beyond 64 bytes keys are cut, and records that differ
        // only after that keep their file order.
        keyLength = std::min(sort.Key(probe.data()).size(), kRecordSortMaxKey);
        sortRecord.assign(keyLength + 4, 0);
        if (error == 0) status = srt.RunSort(static_cast<int32_t>(sortRecord.size()));
    } catch (const tIoError& e) {
        // A read error thrown inside SortInput ends up here and becomes a number like the others.
        status = e.Code;
    }
    // The target is replaced only when both the sort and the writing succeeded; otherwise the
    // temporary is discarded below.
    if (status == 0 && error == 0) error = out.Commit();
    int result = status != 0 ? status : error;
    if (result != 0) {
        out.Discard();
        std::string text = sort.FailureText.empty() ? "Třídění se nepodařilo "_cp : sort.FailureText;
        Messages().ShowMessage(text + std::to_string(result));
    }
    return result;
}

bool WindowFileInOrder(TfSoub& window, const tRecordSort& sort) {
    std::string previous;
    bool inOrder = true;
    try {
        ReadAllRecords(window, [&](const uint8_t* record, int) {
            // ReadAllRecords cannot be stopped early, so the remaining records are passed over
            // once the answer is known.
            if (!inOrder) return;
            std::string key = sort.Key(record);
            // Equal neighbouring keys count as in order. A record that Keep refuses makes the file
            // out of order, because a sort would remove it. The first key is compared with an
            // empty text, which no key is less than.
            inOrder = (!sort.Keep || sort.Keep(record)) && !(key < previous);
            previous = std::move(key);
        });
    } catch (const tIoError&) {
        return false;
    }
    return inOrder;
}

tRecordSortResult SortWindowFile(TfSoub& window, const tRecordSort& sort) {
    if (!window.DataFile.IsOpen()) return tRecordSortResult::Failed;
    if (!LockExclusiveForRewrite(window.DataFilePath)) return tRecordSortResult::Refused;
    int result = SortRecordsInto(window, sort, window.DataFilePath);
    // The exclusive lock goes back to the window's shared one; the window sees the new file.
    UnlockFile(window.DataFilePath);
    LockFile(window.DataFilePath, "");
    // Also done after a failed sort, so that past the refusal above the window gets its shared
    // lock and its file back in either case.
    window.ReopenDataFile();
    return result == 0 ? tRecordSortResult::Sorted : tRecordSortResult::Failed;
}
