#pragma once
// A golden file compared byte for byte, showing where the two part on a mismatch.
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Compares the bytes with tests/golden/<subsystem>/<name>; RAVORO_UPDATE_GOLDEN=1 writes the
// file anew.
inline void ExpectGolden(const std::string& actual, const std::string& subsystemAndName) {
    std::filesystem::path file = std::filesystem::path(std::getenv("RAVORO_TEST_SOURCE")) / "../golden" / subsystemAndName;
    if (std::getenv("RAVORO_UPDATE_GOLDEN")) std::ofstream(file, std::ios::binary) << actual;
    std::ifstream in(file, std::ios::binary);
    std::string golden = StreamBytes(in);
    std::size_t at = 0;
    while (at < actual.size() && at < golden.size() && actual[at] == golden[at]) ++at;
    EXPECT_TRUE(actual == golden) << subsystemAndName << " differs at byte " << at << ":\n"
                                  << actual.substr(at > 40 ? at - 40 : 0, 120) << "\n--- golden:\n"
                                  << golden.substr(at > 40 ? at - 40 : 0, 120);
}
