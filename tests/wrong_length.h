#pragma once
// A record file's bytes spoiled the ways a copy goes wrong, none of them a whole number of
// records for any record longer than seven bytes: a byte added behind the records (not the
// end-of-file mark 0x1A, which is no damage), the last byte cut, seven bytes inserted inside the
// first record.
#include <algorithm>
#include <string>

inline std::string ByteAdded(std::string bytes) { return bytes + "x"; }
inline std::string LastByteCut(std::string bytes) { return bytes.substr(0, bytes.empty() ? 0 : bytes.size() - 1); }
inline std::string BytesInserted(std::string bytes) { return bytes.insert(std::min<std::size_t>(10, bytes.size()), "INSERT!"); }
// The end-of-file mark behind whole records: the file must read as it did without it.
inline std::string EndMarkAdded(std::string bytes) { return bytes + "\x1a"; }
