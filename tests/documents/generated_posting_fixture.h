/*
 * Builds the starting data for each test and lets a test return to it. SetUp writes stock items,
 * posted headers with their rows, the matching counters and a waiting set into the folder that the
 * base fixture prepares, so the base SetUp runs first. Files() takes the data files as a map of
 * name to bytes, and Restore() puts such a map back, so one test can run many trials from the same
 * start.
 */
#pragma once
// A data folder with ten posted documents of 40 rows, three items (one in the unsorted tail) and
// a waiting set of three documents with 2, 0 and 5 rows, for the postings of generated
// documents.
#include "runtime/file_switch.h"
#include "documents/generated_posting.h"
#include "documents/issue_line.h"
#include "documents_fixture.h"
#include "framework/shell_state.h"
#include "platform/ui/headless.h"
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

inline tDocHeader WaitingHeader(const std::string& kind, const std::string& number, int32_t firstRow, uint16_t rows,
                         const std::string& indicator) {
    // Seq stays 0 here and in the waiting rows, while the posted documents count from 1.
    tDocHeader header = TestHeader(kind, number, "140124");
    header.FirstRow = firstRow;
    header.RowCount = rows;
    header.Seq = 0;
    header.Indicator.Set(indicator);
    if (kind[0] == '2') header.DebitAccount.Set("      ");
    return header;
}

// Takes a full path, unlike the ReadBytes calls in the fixture, which pass a bare file name.
inline std::string FileBytes(const std::filesystem::path& file) {
    return ::ReadBytes(file);
}

class GeneratedPostingTest : public tDocumentsTest {
protected:
    void SetUp() override {
        tDocumentsTest::SetUp();
        gDataEntryMask = std::string(21, ' ');
        // A fixed clock keeps results that depend on the time repeatable.
        ui.Clock.SetNow({2024, 1, 20, 8, 0, 0, 0});
        // Item 000000456 was appended after the last sort.
        tStockItem a = TestItem("00001", "000000123", "Šroub"_cp, 10);
        // Value agrees with quantity times price: 10 * 12.5 = 125 here, 20 * 2 = 40 for the next
        // item.
        a.Price = 12.5;
        a.Value = 125.0;
        tStockItem b = TestItem("00001", "000000456", "Matice", 20);
        b.Price = 2.0;
        b.Value = 40.0;
        tStockItem c = TestItem("00001", "000000789", "Podložka"_cp, 1);
        WriteItems({c, a, b});
        std::vector<tDocHeader> headers;
        std::vector<tDocRow> rows;
        for (int d = 0; d < 10; ++d) {
            tDocHeader header = TestHeader("101", "PR00" + std::to_string(10 + d), "100124", 50);
            // FirstRow counts from 0 and Seq from 1: for d = 2 the rows are 8 to 11 and both
            // header and rows carry Seq 3.
            header.FirstRow = 4 * d;
            header.RowCount = 4;
            header.Seq = static_cast<uint16_t>(d + 1);
            headers.push_back(header);
            for (int r = 0; r < 4; ++r) rows.push_back(TestDocRow(static_cast<uint16_t>(d + 1), "101", "000000789", 1, 1, 1));
        }
        WriteBytes(kDocHeaderFile, BytesOf(headers));
        WriteBytes(kDocRowFile, BytesOf(rows));
        tWarehouseState state = NewWarehouseState();
        // Must match the files written above: 10 headers of 4 rows each.
        state.RowCount = 40;
        state.DocCount = 10;
        WriteState(state);
        // Three documents of 2, 0 and 5 rows; the last one from preliminary movements ("Y").
        WriteBytes(kWaitingHeaderFile, BytesOf(std::vector<tDocHeader>{WaitingHeader("101", "PR0020", 0, 2, " B "),
                                                                          WaitingHeader("200", "VY0001", 2, 0, " B "),
                                                                          WaitingHeader("200", "VY0002", 2, 5, " Y ")}));
        std::vector<tDocRow> waiting = {TestDocRow(0, "101", "000000123", 1, 12.5, 12.5),
                                        TestDocRow(0, "101", "000000123", 1, 12.5, 12.5)};
        // These are rows 2 to 6 of the file, where the third header's FirstRow of 2 points; the
        // empty second document shares that start.
        for (int r = 0; r < 5; ++r) waiting.push_back(TestDocRow(0, "200", "000000456", 1, 2, 2));
        WriteBytes(kWaitingRowFile, BytesOf(waiting));
    }
    void TearDown() override {
        // The hook outlives the fixture object, so it is cleared before the next test can meet it.
        SetFileSwitchHook({});
        tDocumentsTest::TearDown();
    }

    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "DATA")) {
            std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && !name.ends_with(".tab") && !name.ends_with(".ses") && !name.ends_with(".PRT")) files[name] = ReadBytes(name);
        }
        return files;
    }
    // Files missing from the map are deleted, except .tab and .ses, which Files() leaves out too.
    // A .PRT file is also left out there but not spared here, so it goes.
    void Restore(const std::map<std::string, std::string>& files) {
        for (const auto& entry : std::filesystem::directory_iterator(folder / "DATA"))
            if (entry.is_regular_file() && !files.count(entry.path().filename().string()) &&
                !entry.path().filename().string().ends_with(".tab") &&
                !entry.path().filename().string().ends_with(".ses"))
                std::filesystem::remove(entry.path());
        for (const auto& [name, bytes] : files) WriteBytes(name, bytes);
    }
    bool Logged(const std::string& entry) const {
        return std::find(log.Log.begin(), log.Log.end(), entry) != log.Log.end();
    }

    tHeadless ui;
};
