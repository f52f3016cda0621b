#pragma once
// The rest of a stream as one string. A character iterator would take seconds for the files of
// tens of megabytes some tests read back, as test code is compiled unoptimised.
#include <istream>
#include <sstream>
#include <string>

inline std::string StreamBytes(std::istream& in) {
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}
