/*
 * Maps list positions to physical records and keeps that mapping in a file. Positions and records
 * count from 1 and the array from 0, so each access by position subtracts 1. Load takes the
 * numbers unchecked; Record compares them with the record count at each lookup.
 */
#include "framework/order_table.h"

#include "runtime/codecs.h"
#include "runtime/host_file.h"

#include <algorithm>

void tOrderTable::Reset() {
    for (int i = 0; i < kOrderEntries; ++i) Entries[static_cast<std::size_t>(i)] = static_cast<uint16_t>(i + 1);
}

void tOrderTable::Load(const std::string& path) {
    std::string bytes;
    if (ReadWholeFile(path, bytes) != 0 || bytes.size() <= 2) return;
    // Bytes beyond the table's size are ignored, and so is an odd last byte: 7 bytes give 3
    // entries.
    std::size_t count = std::min<std::size_t>(bytes.size(), kOrderFileBytes) / 2;
    for (std::size_t i = 0; i < count; ++i) Entries[i] = GetLe<uint16_t>(bytes.data() + 2 * i);
}

int tOrderTable::Save(const std::string& path) const {
    std::string bytes(kOrderFileBytes, '\0');
    for (std::size_t i = 0; i < Entries.size(); ++i) PutLe<uint16_t>(bytes.data() + 2 * i, Entries[i]);
    return WriteFileAtomically(path, bytes);
}

int tOrderTable::Record(int position, int recordCount) const {
    if (!Covers(position)) return position;
    int record = Entries[static_cast<std::size_t>(position - 1)];
    return record >= 1 && record <= recordCount ? record : position;
}

void tOrderTable::Set(int position, int record) {
    if (Covers(position)) Entries[static_cast<std::size_t>(position - 1)] = static_cast<uint16_t>(record);
}

// With the entries a b c d e, Move(2, 5) gives a c d e b and Move(5, 2) gives a e b c d.
void tOrderTable::Move(int from, int to) {
    if (!Covers(from) || !Covers(to) || from == to) return;
    auto first = Entries.begin();
    if (from < to)
        std::rotate(first + (from - 1), first + from, first + to);
    else
        std::rotate(first + (to - 1), first + (from - 1), first + from);
}

std::string OrderFileNameOf(const std::string& dataFileName) {
    std::size_t dot = dataFileName.find('.');
    return (dot == std::string::npos ? std::string() : dataFileName.substr(0, dot + 1)) + "idx";
}
