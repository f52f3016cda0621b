/*
 * Builds document headers and rows in memory and turns them into file contents: the caller appends
 * each record's bytes to one string and writes that out whole, giving a row the HeaderSeq of its
 * header's Seq.
 */
#pragma once
// The records the document benchmarks build their files from: warehouse 00001, cost centre
// 00009, item numbers as nine digits, one unit at 2.00 a row.
#include "documents/document_records.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string BenchItemNumber(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%09d", n);
    return text;
}

template <class tRecord>
void AppendRecord(std::string& bytes, const tRecord& record) {
    // The file layout is the layout in memory, so tRecord must be trivially copyable.
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
}

inline tDocRow BenchRow(uint16_t seq, const char* kind, int item) {
    tDocRow row{};
    row.HeaderSeq = seq;
    row.Warehouse.Set("00001");
    row.MovementKind.Set(kind);
    row.ItemNo.Set(BenchItemNumber(item));
    row.Quantity = 1.0;
    row.Price = 2.0;
    row.Amount = 2.0;
    return row;
}

inline tDocHeader BenchHeader(int n, const char* kind, int32_t firstRow, uint16_t rows, uint16_t seq) {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00009");
    header.MovementKind.Set(kind);
    // Keeps the last six of the nine digits: 1234 gives 001234, and numbers a million apart get
    // the same DocNo.
    header.DocNo.Set(BenchItemNumber(n).substr(3));
    header.DocDate.Set("150124");
    header.FirstRow = firstRow;
    header.RowCount = rows;
    header.Seq = seq;
    return header;
}

inline void WriteBenchFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}
