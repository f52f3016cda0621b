#pragma once
// Record files read and written whole by the toolbox's repairs and imports. A rewrite goes
// through a temporary that takes the file's place at once, so an error or a kill leaves the old
// file as it was; the caller holds the file exclusively (tToolboxGuard) for the whole run.
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "runtime/whole_file.h"
#include "stock/stock_item.h"

#include <cstring>
#include <string>
#include <vector>

// Every record of the file; a missing file reads as none when mayBeMissing, else raises the I/O
// error as any other failed read does, and so does a length that is no whole number of records.
template <class T>
std::vector<T> ReadRecords(const std::string& path, bool mayBeMissing = false) {
    std::vector<T> records;
    std::size_t size = 0;
    int error = ReadWholeRecords(path, records, size);
    if (error == kErrFileMissing && mayBeMissing) return {};
    if (error != 0) throw tIoError(error, path);
    return records;
}

// The records as the file's whole new content. 0 or the error number; on an error the file is
// unchanged.
template <class T>
int WriteRecords(const std::string& path, const std::vector<T>& records) {
    std::string bytes(records.size() * sizeof(T), '\0');
    if (!records.empty()) std::memcpy(bytes.data(), static_cast<const void*>(records.data()), bytes.size());
    return WriteFileAtomically(path, bytes);
}

// The items in key order (warehouse + item number), items of one key in the order given, as the
// halving searches of the registers expect. 0 or the error number; on an error the file is
// unchanged.
int WriteItemsSorted(const std::string& path, const std::vector<tStockItem>& items);

// "Uz: " + user + what + path + " err " + the number, as the record-file layer reports it; for a
// length that is no whole number of records "Chybná délka souboru " + the file's name.
void ShowFileFault(const std::string& what, const std::string& path, int error);
