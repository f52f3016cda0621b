#pragma once
// What the toolbox's document repairs, reconciliations and report corrections share. Record
// files are read whole into memory and written back as one replacement: a crash leaves the old
// file or the new one, and no register sees a half-written file. The caller holds the files'
// locks. Names are data file names ("sk01h.dta", or a full path given with "=").
#include "documents/stock_copy.h"
#include "platform/io_error.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"

#include <cstring>
#include <string>
#include <vector>

// Every whole record of the file; a missing or unreadable file raises the I/O error.
template <typename T>
std::vector<T> ReadRecordFile(const std::string& file) {
    std::string bytes;
    if (int error = ReadWholeFile(DataPath(file), bytes)) throw tIoError(error, file);
    std::vector<T> records(bytes.size() / sizeof(T));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(T));
    return records;
}

template <typename T>
std::string RecordBytes(const std::vector<T>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
}

// The file's whole content replaced at once; the I/O error is raised with the file unchanged.
template <typename T>
void ReplaceRecordFile(const std::string& file, const std::vector<T>& records) {
    if (int error = WriteFileAtomically(DataPath(file), RecordBytes(records))) throw tIoError(error, file);
}

// The items' keys indexed by record number (from 1): of equal keys the first in the file counts.
tItemKeyIndex ItemIndexOf(const std::vector<tStockItem>& items);

// The lines written as the report name in this width, then shown.
void PrintAndShowReport(const std::string& name, int width, const std::vector<std::string>& lines);
// The lines written as a text file, CR LF after each, replacing it at once.
void WriteTextLines(const std::string& programPath, const std::vector<std::string>& lines);

// Copy(line, position, length) of the listings: positions from 1, cut at the line's end.
std::string LinePart(const std::string& line, int position, int length);
