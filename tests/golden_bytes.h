#pragma once
// Golden files are bytes: read them whole and show a hex dump of both sides on a mismatch.
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A golden file of tests/golden/<subsystem>/.
inline std::string GoldenBytes(const std::string& subsystemAndName) {
    return ReadBytes(std::filesystem::path(std::getenv("RAVORO_TEST_SOURCE")) / "../golden" / subsystemAndName);
}

inline std::string HexDump(const std::string& bytes) {
    std::string out;
    char cell[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%02x ", static_cast<unsigned char>(bytes[i]));
        out += cell;
        if (i % 16 == 15) out += '\n';
    }
    return out;
}

#define EXPECT_BYTES(actual, expected)                                                      \
    EXPECT_TRUE((actual) == (expected)) << "actual:\n"                                      \
                                        << HexDump(actual) << "\nexpected:\n"               \
                                        << HexDump(expected)
