#pragma once
// Fixed-size record files of the data folder, read and written one record at a time under a
// named lock: shared for mode "i", exclusive for every other mode. Every open and close leaves
// a line in PROTOKOL.PRT. Records go straight between the file and the caller's buffer with no
// caching, so other workstations see each write at once; only a scan (ScanRec) that asks for it
// reads ahead.
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/host_file.h"

struct tRecFile {
    tHostFile File;
    char Mode = 0;      // 'I', 'O', 'A' or another letter (update); 'A' becomes 'O' for a new file
    std::string Path;   // DataPath of the name: the lock and the messages
    std::string Name;   // the caller's name, at most 30 characters: the protocol lines
    int32_t RecSize = 0;
    int32_t RecNo = 1;     // 1-based number of the next record to read or write
    int32_t RecCount = 0;  // records at the open; set again at the close
    bool Locked = false;
    // Records that ScanRec read ahead: records First .. First + Count - 1 of the file.
    struct tReadAhead {
        std::unique_ptr<char[]> Bytes;
        int32_t First = 0;
        int32_t Count = 0;
    } Ahead;

    tRecFile() = default;
    // A file still open here (an exception left its routine) is closed and its lock released.
    ~tRecFile();
    tRecFile(const tRecFile&) = delete;
    tRecFile& operator=(const tRecFile&) = delete;

    bool IsOpen() const { return File.IsOpen(); }
};

// Locks and opens the file. A failure is shown ("Chyba ... při otevírání ...") and leaves f
// closed, without a lock.
void OpenRecFile(tRecFile& f, const std::string& name, const std::string& mode, int32_t recSize);
// Mode "i" for a run that only reads a register the suite's other programs keep (org.dta,
// obce.dta): a missing file is not created, since an empty one would serve every program as the
// register. A failed open raises the I/O error with the file's path, the lock released.
void OpenRecFileToRead(tRecFile& f, const std::string& name, int32_t recSize);
void SeekRec(tRecFile& f, int32_t n);
void ReadRec(tRecFile& f, void* buffer);         // raises tIoError (100 past the end)
void WriteRec(tRecFile& f, const void* buffer);  // raises tIoError (101 or the system's number)
// count records from buffer as WriteRec would write them one by one, in one call: for the
// routines that write a whole work file front to back.
void WriteRecs(tRecFile& f, const void* buffer, int32_t count);
// Reads record RecNo as ReadRec does, from a block of the records that follow, read in one call
// (the first read of a scan and every read past the block). For the routines that read a file
// from front to back: a rewrite by another workstation since the block was read goes unseen,
// so record windows, key searches and every read that checks for another's change use ReadRec.
// The block is dropped by a write through f and by a seek outside it.
void ScanRec(tRecFile& f, void* buffer);
// ScanRec without the copy: the record in the block itself, valid until the next call on f.
// Inline while the record is in the block, as all but one record of a block are: a pass that
// does little per record would spend a good part of it in the call.
const void* ScanRecInPlaceRefilled(tRecFile& f);  // the block read first
inline const void* ScanRecInPlace(tRecFile& f) {
    const int32_t inBlock = f.RecNo - f.Ahead.First;
    if (inBlock < 0 || inBlock >= f.Ahead.Count) return ScanRecInPlaceRefilled(f);
    ++f.RecNo;
    return f.Ahead.Bytes.get() + static_cast<int64_t>(inBlock) * f.RecSize;
}
// count records from record n on into buffer, straight from the file in one call, raising what
// ReadRec would raise at the first record it could not read; got counts the whole records read
// before that. It changes nothing in f, so threads of the caller may read records of a file the
// caller keeps open meanwhile.
void ReadRecsAt(const tRecFile& f, int32_t n, int32_t count, void* buffer, int32_t& got);
inline void ReadRecsAt(const tRecFile& f, int32_t n, int32_t count, void* buffer) {
    int32_t got = 0;
    ReadRecsAt(f, n, count, buffer, got);
}
bool RecEof(const tRecFile& f);
void CloseRecFile(tRecFile& f);

// A file whose length is not a whole number of its records (a copy cut short, a disk that
// filled during an append, a file of another layout) reads as if whole: the records after a
// damage come shifted, a torn last one is dropped, and nothing says so. A run that reads a file
// as records, and a register that shows one, names it instead. One byte 0x1A after the records,
// the end-of-file mark that DOS-era copies of the suite's files carry, belongs to no record and
// is accepted. The posting does not ask: it writes its next record over a torn last one.
//
// Whether the open file holds whole records of recSize; false, with "Chybná délka souboru " and
// the name of the file at the program path shown, when it does not.
bool WholeRecords(const tHostFile& file, int32_t recSize, const std::string& path);
// The same for the file at the program path; a file that cannot be opened passes, as its reader
// reports that.
bool WholeRecordFile(const std::string& path, int32_t recSize);
// For a routine that stops on the program's I/O error: throws it (kErrRecordLength, naming the
// file by name) when the open file does not hold whole records.
void RequireWholeRecords(const tHostFile& file, int32_t recSize, const std::string& name);
// For a file just opened: true when it is open and holds whole records. False for a file whose
// open failed (the open said why), and, with the fault shown and the file closed as a failed
// open leaves it, for one whose length is not whole records.
bool HasWholeRecords(tRecFile& f);
