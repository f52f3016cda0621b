#pragma once
// The key search of an item file: a binary search of the sorted part, then a search of the
// appended tail. It keeps in memory the first key of each block of records it has already
// probed and the keys of the tail, and drops them whenever the file's identity, size or
// modification time changes, so another workstation's append, rewrite or re-sort is seen at the
// next call. The tail's keys are kept only when they were read after the file's last change had
// settled (ChangeSettled); otherwise the tail is read at every call. A key found among them is
// read from the file, record and all.
//
// The sorted part is what the caller counts from the append counter of master.job, which a
// power cut can take back while the appended records stay: a miss is therefore confirmed over
// the whole file, which also tells how far the file really stands in key order, and the later
// searches of the same file state keep to that.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class tHostFile;

class tItemKeySearch {
public:
    // What the file looked like when the samples were taken; the caller re-reads its append
    // counter when Changed says so.
    struct tFileState {
        int64_t Size = -1;
        int64_t MtimeNs = 0;
        ino_t Inode = 0;
        dev_t Device = 0;
        bool operator==(const tFileState&) const = default;
    };

    // True (and the samples dropped) when the open file differs from the last call's.
    bool Changed(const tHostFile& file);
    // The record number of the key (the record's bytes copied into record), or 0. sorted and
    // total count the file's records as the caller knows them now.
    int Find(const tHostFile& file, const char* key, int sorted, int total, uint8_t* record);
    void Reset();

    static constexpr int kBlockRecords = 64;

private:
    tFileState State;
    std::vector<char> Samples;       // kStockKeyLength bytes per block
    std::vector<uint8_t> Known;      // 1 when the block's sample is read
    std::vector<uint8_t> Block;      // the block or the tail just read
    std::vector<char> TailKeys;      // kStockKeyLength bytes per record of the tail
    int TailFirst = -1;              // the record index the kept keys start at; -1: none kept
    int Ordered = -1;                // the leading records in key order; -1: not yet read

    void Sample(const tHostFile& file, int block, char* key);
    int SearchBlock(const tHostFile& file, int block, const char* key, int sorted, uint8_t* record);
    int SearchTail(const tHostFile& file, const char* key, int sorted, int total, uint8_t* record);
    int SearchKeptTail(const tHostFile& file, const char* key, int sorted, int total, uint8_t* record);
    int ScanWhole(const tHostFile& file, const char* key, int total, uint8_t* record);
};

// How many of the first total records of an item file stand in key order from the first on,
// read in blocks; the I/O error is raised.
int OrderedItemRecords(const tHostFile& file, int total);

// The state of an open file, and of the file the path now names (they differ after another
// workstation replaced the file).
tItemKeySearch::tFileState FileStateOf(const tHostFile& file);
tItemKeySearch::tFileState PathStateOf(const std::string& hostPath);
