#pragma once
// The line files that other programs of the suite write into the data folder (skvy.dta,
// ob09.wrk, skpv.dta): read as they stand at one moment, whole records only - a program may be
// appending the next one - and checked before anything is made of them.
#include "documents/issue_line.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The whole records of the file (none when it is missing). False, after telling the user, when
// it cannot be read or a record's date (a counted text at dateOffset) is not six digits:
// "Soubor <name>, věta <n>: chybné datum".
bool ReadSourceRecords(const std::string& name, int32_t recordSize, std::size_t dateOffset, std::string& records);
bool ReadSourceLines(const std::string& name, std::vector<tIssueLine>& lines);
