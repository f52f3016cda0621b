/*
 * Reads and writes fixed-size records by number, with RecNo as the cursor that sequential reads,
 * writes and scans share and move on. An open takes the named lock first, then opens the file and
 * measures RecCount; Release closes the file and gives the lock back. Scans are served from the
 * block in Ahead, which writes and outside seeks must drop so that it never shows old records.
 * Writes leave RecCount alone, so the end-of-file test speaks of the file as it was opened.
 */
#include "runtime/record_file.h"

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"
#include "runtime/whole_file.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>

namespace {

constexpr int kErrFileNotOpen = 103;
constexpr int32_t kReadAheadBytes = 128 * 1024;

std::string NameField(const std::string& name) { return (name + std::string(25, ' ')).substr(0, 25); }

// Records count from 1: with RecSize 80, record 3 starts at byte 160. Widening before the
// multiplication keeps large offsets from overflowing 32 bits.
int64_t OffsetOf(const tRecFile& f, int32_t n) { return static_cast<int64_t>(n - 1) * f.RecSize; }

// A torn last record is not counted: 250 bytes of 80-byte records give 3.
int32_t RecordsInFile(const tRecFile& f) {
    int64_t size = f.File.Size();
    return size < 0 || f.RecSize <= 0 ? 0 : static_cast<int32_t>(size / f.RecSize);
}

int OpenForMode(tRecFile& f) {
    if (f.Mode == 'O') return f.File.Open(f.Path, O_RDWR | O_CREAT | O_TRUNC);
    int error = f.File.Open(f.Path, O_RDWR);
    if (error == kErrAccessDenied && f.Mode == 'I') error = f.File.Open(f.Path, O_RDONLY);
    if (error == kErrFileMissing) {
        if (f.Mode == 'A') f.Mode = 'O';
        error = f.File.Open(f.Path, O_RDWR | O_CREAT);
    }
    return error;
}

// A zero Count makes InReadAhead fail for every record, while the buffer stays allocated for the
// next fill.
void DropReadAhead(tRecFile& f) { f.Ahead.Count = 0; }

bool InReadAhead(const tRecFile& f, int32_t n) {
    return n >= f.Ahead.First && n - f.Ahead.First < f.Ahead.Count;
}

void FillReadAhead(tRecFile& f) {
    // Records of 80 bytes give a block of 1638; one longer than the block size still gets room for
    // itself.
    const int32_t capacity = std::max(1, kReadAheadBytes / f.RecSize);
    if (!f.Ahead.Bytes)
        f.Ahead.Bytes = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(capacity) * f.RecSize);
    // Dropped before the read, so a read that fails halfway leaves no mixed bytes that pass for
    // records.
    DropReadAhead(f);
    std::size_t got = 0;
    if (int error = f.File.ReadAt(f.Ahead.Bytes.get(), static_cast<std::size_t>(capacity) * f.RecSize,
                                  OffsetOf(f, f.RecNo), got))
        throw tIoError(error, "read " + f.Name);
    f.Ahead.First = f.RecNo;
    f.Ahead.Count = static_cast<int32_t>(got / static_cast<std::size_t>(f.RecSize));
    if (f.Ahead.Count == 0) throw tIoError(kErrReadPastEnd, "read past the end of " + f.Name);
}

// The file is closed before the lock goes, so the next holder never meets this handle still open.
// Locked is cleared first, so a second Release does not unlock twice.
void Release(tRecFile& f) {
    f.Ahead = {};
    f.File.Close();
    if (f.Locked) {
        f.Locked = false;
        UnlockFile(f.Path);
    }
}

void RequireOpen(const tRecFile& f) {
    if (!f.IsOpen()) throw tIoError(kErrFileNotOpen, "file not open: " + f.Name);
}

}  // namespace

tRecFile::~tRecFile() {
    try {
        Release(*this);
    } catch (...) {
        // A destructor runs during an unwinding: the release is best effort.
    }
}

namespace {

// A missing file is created, as every mode but the reading of a register wants it.
void Opened(tRecFile& f, const std::string& name, char mode, int32_t recSize, bool createMissing) {
    // Must come before the fields are overwritten: Release unlocks by the old Path.
    if (f.IsOpen()) Release(f);
    f.Name = name.substr(0, 30);
    f.Path = DataPath(name);
    f.RecSize = recSize;
    f.Mode = mode;
    f.RecNo = 1;
    f.RecCount = 0;
    // Locked before the open because mode O empties the file as it opens it.
    LockFile(f.Path, f.Mode == 'I' ? "" : "W");
    f.Locked = true;
    int error = createMissing ? OpenForMode(f) : f.File.Open(f.Path, O_RDONLY);
    if (error != 0) {
        // Released at once: a lock kept after a failed open would stop every other workstation.
        Release(f);
        if (!createMissing) throw tIoError(error, f.Path);
        Messages().ShowWarning("Chyba " + IntToStrW(error, 3) + " při otevírání "_cp + f.Path);
        return;
    }
    f.RecCount = RecordsInFile(f);
    // With 250 bytes of 80-byte records the next one is record 4, at byte 240, over the torn tail.
    if (f.Mode == 'A') f.RecNo = f.RecCount + 1;
    try {
        WriteProtocol("Open" + std::string(1, f.Mode) + " " + NameField(f.Name) + IntToStrW(f.RecCount, 6));
    } catch (...) {
        // The protocol write can throw; the caller then gets the error with the file closed and
        // the lock free.
        Release(f);
        throw;
    }
}

}  // namespace

void OpenRecFile(tRecFile& f, const std::string& name, const std::string& mode, int32_t recSize) {
    // Only the first letter counts, in either case; an empty mode becomes a blank, which opens for
    // update under the exclusive lock.
    Opened(f, name, mode.empty() ? ' ' : UpperCz(mode.substr(0, 1))[0], recSize, true);
}

void OpenRecFileToRead(tRecFile& f, const std::string& name, int32_t recSize) { Opened(f, name, 'I', recSize, false); }

void SeekRec(tRecFile& f, int32_t n) {
    RequireOpen(f);
    if (n < 1) throw tIoError(kErrReadPastEnd, "seek before the first record: " + f.Name);
    // A seek within the block keeps it, so short jumps during a scan cost no new read. There is no
    // upper limit on n; a read past the end fails later.
    if (!InReadAhead(f, n)) DropReadAhead(f);
    f.RecNo = n;
}

// Goes to the file even when the block holds the record. RecNo moves only after a full record, so
// a failed read leaves the position where it was.
void ReadRec(tRecFile& f, void* buffer) {
    RequireOpen(f);
    std::size_t got = 0;
    if (int error = f.File.ReadAt(buffer, static_cast<std::size_t>(f.RecSize), OffsetOf(f, f.RecNo), got))
        throw tIoError(error, "read " + f.Name);
    if (got != static_cast<std::size_t>(f.RecSize)) throw tIoError(kErrReadPastEnd, "read past the end of " + f.Name);
    ++f.RecNo;
}

void ReadRecsAt(const tRecFile& f, int32_t n, int32_t count, void* buffer, int32_t& got) {
    got = 0;
    RequireOpen(f);
    if (count <= 0) return;
    if (n < 1) throw tIoError(kErrReadPastEnd, "seek before the first record: " + f.Name);
    std::size_t bytes = 0;
    int error = f.File.ReadAt(buffer, static_cast<std::size_t>(count) * static_cast<std::size_t>(f.RecSize),
                              OffsetOf(f, n), bytes);
    // Counted before either throw, so the caller knows how many leading records of the buffer are
    // good.
    got = static_cast<int32_t>(bytes / static_cast<std::size_t>(f.RecSize));
    if (error != 0) throw tIoError(error, "read " + f.Name);
    if (got < count) throw tIoError(kErrReadPastEnd, "read past the end of " + f.Name);
}

void ScanRec(tRecFile& f, void* buffer) {
    if (f.RecSize <= 0) return ReadRec(f, buffer);
    std::memcpy(buffer, ScanRecInPlace(f), static_cast<std::size_t>(f.RecSize));
}

// Only a file that is open and has records of a size holds records in its block (a close drops
// the block), so the inline part needs neither test.
const void* ScanRecInPlaceRefilled(tRecFile& f) {
    RequireOpen(f);
    if (f.RecSize <= 0) throw tIoError(kErrReadPastEnd, "read of an empty record: " + f.Name);
    if (!InReadAhead(f, f.RecNo)) FillReadAhead(f);
    // With First 101, RecNo 103 and RecSize 80 the record starts at byte 160 of the block.
    const char* record = f.Ahead.Bytes.get() + static_cast<int64_t>(f.RecNo - f.Ahead.First) * f.RecSize;
    ++f.RecNo;
    return record;
}

void WriteRec(tRecFile& f, const void* buffer) {
    RequireOpen(f);
    // Dropped before the write, so even a failed one leaves no outdated block behind.
    DropReadAhead(f);
    if (int error = f.File.WriteAt(buffer, static_cast<std::size_t>(f.RecSize), OffsetOf(f, f.RecNo)))
        throw tIoError(error, "write " + f.Name);
    ++f.RecNo;
}

void WriteRecs(tRecFile& f, const void* buffer, int32_t count) {
    RequireOpen(f);
    DropReadAhead(f);
    if (count <= 0) return;
    if (int error = f.File.WriteAt(buffer, static_cast<std::size_t>(count) * static_cast<std::size_t>(f.RecSize),
                                   OffsetOf(f, f.RecNo)))
        throw tIoError(error, "write " + f.Name);
    f.RecNo += count;
}

bool RecEof(const tRecFile& f) { return f.RecNo > f.RecCount; }

void CloseRecFile(tRecFile& f) {
    if (!f.IsOpen()) return;
    f.RecCount = f.Mode == 'I' ? RecordsInFile(f) : f.RecNo - 1;
    // Released before the protocol line, so a failure to write that line cannot keep the lock.
    Release(f);
    WriteProtocol("Close " + NameField(f.Name) + IntToStrW(f.RecCount, 6));
}

namespace {

bool LengthOfWholeRecords(const tHostFile& file, int32_t recSize) {
    int64_t size = file.Size();
    unsigned char last = 0;
    std::size_t got = 0;
    // The last byte matters only when exactly one is left over: 161 bytes of 80-byte records make
    // it read byte 160.
    if (recSize > 0 && size % recSize == 1) file.ReadAt(&last, 1, size - 1, got);
    return IsWholeRecordLength(size, recSize, last);
}

}  // namespace

bool WholeRecords(const tHostFile& file, int32_t recSize, const std::string& path) {
    if (LengthOfWholeRecords(file, recSize)) return true;
    Messages().ShowWarning(IoErrorText(tIoError(kErrRecordLength, path)));
    return false;
}

void RequireWholeRecords(const tHostFile& file, int32_t recSize, const std::string& name) {
    if (!LengthOfWholeRecords(file, recSize)) throw tIoError(kErrRecordLength, name);
}

bool WholeRecordFile(const std::string& path, int32_t recSize) {
    tHostFile file;
    return file.Open(path, O_RDONLY) != 0 || WholeRecords(file, recSize, path);
}

bool HasWholeRecords(tRecFile& f) {
    if (!f.IsOpen()) return false;
    if (WholeRecords(f.File, f.RecSize, f.Path)) return true;
    // Gives up file and lock without the Close line that CloseRecFile would write.
    Release(f);
    return false;
}
