#pragma once
// The order table of a record window: the physical record shown at each list position, so a
// codebook can show its records in key order without rewriting the file. It is kept between
// sessions in the order file, exactly 10,000 bytes: 5000 little-endian 16-bit record numbers,
// entry i for list position i, no header. Other programs of the suite read the same file.
#include <array>
#include <cstdint>
#include <string>

constexpr int kOrderEntries = 5000;
constexpr int kOrderFileBytes = 2 * kOrderEntries;

class tOrderTable {
public:
    tOrderTable() { Reset(); }
    void Reset();  // every position shows its own record

    // A file of 2 bytes or less, or none, leaves the identity order; a shorter file replaces
    // only the entries it holds.
    void Load(const std::string& path);
    int Save(const std::string& path) const;  // the whole file at once; 0 or the error number

    // Positions beyond the table show their own record, and so does an entry that names no
    // record of the file (a file written for a longer data file must not break every redraw).
    int Record(int position, int recordCount) const;
    // Positions beyond the table are not kept.
    void Set(int position, int record);
    static bool Covers(int position) { return position >= 1 && position <= kOrderEntries; }

    // Moves the entry at position from to position to, shifting the entries between them;
    // both must lie in the table.
    void Move(int from, int to);

private:
    std::array<uint16_t, kOrderEntries> Entries{};
};

// The order file's name: the data-file name up to and including its first "." followed by
// "idx" (CI30.DTA gives CI30.idx).
std::string OrderFileNameOf(const std::string& dataFileName);
