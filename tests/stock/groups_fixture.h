/*
 * Builds group records in memory, turns record vectors into file bytes and back by raw copy, and
 * gives report tests a fixture with a fixed firm name and page length. A test passes TestGroup()
 * records through RecordsBytes() to write a data file, and RecordsOf() reads such a file back. The
 * fixture saves the two globals it changes and puts them back at the end of each test.
 */
#pragma once
// Groups, reservations and EAN codes for the tests, and a data folder with the report files
// and the viewer installed.
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/text_format.h"
#include "stock/ean_register.h"
#include "stock/reservations.h"
#include "stock/stock_groups.h"
#include "register_fixture.h"
#include "tests/golden_file.h"
#include "tests/stream_bytes.h"

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <utility>

inline tStockGroup TestGroup(const std::string& code, const std::string& name,
                             std::initializer_list<std::pair<const char*, double>> units = {}) {
    tStockGroup group{};
    group.Code.Set(code);
    group.Name.Set(PadStr(name, "L", " ", 25));
    group.GroupUnit.Set("ks        ");
    // Slots that get no unit below must hold blanks, not the zero bytes left by group{}.
    for (tGroupUnit& unit : group.Units) unit.Unit.Set(Spaces(10));
    int k = 0;
    for (auto [unit, factor] : units) {
        // The conversion comes before the padding so that 10 counts bytes of the record: á takes
        // two bytes in UTF-8 but one in cp1250.
        group.Units[k].Unit.Set(PadStr(Utf8ToCp1250(unit), "L", " ", 10));
        group.Units[k].Factor = factor;
        ++k;
    }
    return group;
}

template <typename T>
std::string RecordsBytes(const std::vector<T>& records) {
    std::string bytes;
    for (const T& record : records) bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return bytes;
}

template <typename T>
std::vector<T> RecordsOf(const std::string& bytes) {
    // The division drops an incomplete record at the end, and the copy below takes whole records
    // only.
    std::vector<T> records(bytes.size() / sizeof(T));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(T));
    return records;
}

class tReportTest : public ItemRegisterTest {
protected:
    void SetUp() override {
        ItemRegisterTest::SetUp();
        InstallReportFiles();
        InstallReportViewer();
        savedFirm = gFirmName;
        savedLines = gPageLines;
        gFirmName = PadStr("Firma Vzor s.r.o.", "L", " ", 24);
        gPageLines = 60;
    }
    void TearDown() override {
        gFirmName = savedFirm;
        gPageLines = savedLines;
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        ItemRegisterTest::TearDown();
    }
    // A file of the current folder (reports, work files).
    std::string Report(const std::string& name) {
        return ::ReadBytes(folder / name);
    }

    std::string savedFirm;
    int savedLines = 0;
};
