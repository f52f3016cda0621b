#pragma once
// Key lookups of the record windows. Their files are kept in key order up to the last sort;
// records appended since then lie unsorted after it. Positions count from 1; keys compare as
// unsigned code page 1250 bytes.
#include <functional>
#include <string>
#include <string_view>

// The key of the record at a list position (each call reads one record of a shared file).
using tKeyOfPosition = std::function<std::string(int position)>;

// Binary search over the sorted positions 1..sortedCount, then a scan of the unsorted
// sortedCount+1..recordCount. Found: the position of the equal key. Not found: minus the last
// position examined; after a scan of the whole tail that is -(recordCount + 1), and a key above
// every sorted key with no tail gives -sortedCount, so the absolute value is where the key
// belongs. Callers call it only on a non-empty list.
int SearchKey(std::string_view key, int sortedCount, int recordCount, const tKeyOfPosition& keyOf);

// The first of the sorted positions 1..sortedCount whose key begins with prefix (keys compared
// on their first 80 characters), or minus the last position examined; -1 when nothing is
// sorted. The unsorted tail is not searched.
int FindRecord(std::string_view prefix, int sortedCount, const tKeyOfPosition& keyOf);
