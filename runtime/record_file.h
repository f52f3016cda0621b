#pragma once
// Fixed-size record files of the data folder, read and written one record at a time under a
// named lock: shared for mode "i", exclusive for every other mode. Every open and close leaves
// a line in PROTOKOL.PRT. Records go straight between the file and the caller's buffer with no
// caching, so other workstations see each write at once.
#include <cstdint>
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
void SeekRec(tRecFile& f, int32_t n);
void ReadRec(tRecFile& f, void* buffer);         // raises tIoError (100 past the end)
void WriteRec(tRecFile& f, const void* buffer);  // raises tIoError (101 or the system's number)
bool RecEof(const tRecFile& f);
void CloseRecFile(tRecFile& f);
