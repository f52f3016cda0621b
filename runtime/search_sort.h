#pragma once
// Lookups in record files kept sorted by a key with new records appended at the end until the
// next sort, and an in-memory sort of any indexed collection. Records and items count from 1.
// Keys compare byte by byte as unsigned code page 1250 bytes; a text that begins a longer one
// is the smaller.
#include <functional>
#include <string>
#include <string_view>

// Gives the key of record n; typically reads record n of the caller's file into the caller's
// buffer. Each call is a read from a shared file, so the searches keep the calls few.
using tGetKey = std::function<std::string(int n)>;

// Binary search of the sorted records lo..hi, then a scan of the hi + 1 .. hi + tailCount
// appended ones. Gives the record with exactly this key; the key callback's last call was for
// that record, so the caller's buffer holds it. Not found: -1 when the key lies outside the
// sorted keys or nothing is sorted (hi = 0), else -m with m the last record probed, next to
// where the key would stand. Callers test "result < 1".
int FindKey(std::string_view key, int lo, int hi, int tailCount, const tGetKey& getKey);

// The first record of the sorted lo..hi whose key begins with prefix, or -m (m the last
// record compared) when none does.
int FindPrefix(std::string_view prefix, int lo, int hi, const tGetKey& getKey);

// Sorts items 1..n through the caller's comparison and exchange; not stable.
void QuickSortIdx(int n, const std::function<bool(int i, int j)>& less, const std::function<void(int i, int j)>& swap);
