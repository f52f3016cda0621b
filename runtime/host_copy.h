#pragma once
// File operations on host paths for a tree walked on the host, beside the program-path ones of
// file_helpers.h.
#include <cstdint>
#include <ctime>
#include <string>

// CopyFile between host paths: the target gets the source's bytes and date, whole or not at
// all. A symbolic link as the source is refused, not followed. 0 or the error number.
int CopyHostFile(const std::string& srcHost, const std::string& dstHost);
// The file date of the suite's listings: the local time packed as a DOS date and time, the
// seconds in steps of two.
uint32_t DosDateTime(time_t moment);
