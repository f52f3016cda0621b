#pragma once
// A data folder with the report layer installed and a fixed scramble key; reports are written
// as their bytes, plain or scrambled line by line.
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "reports/stored_reports.h"
#include "reports/text_scrambler.h"
#include "runtime/settings.h"
#include "tests/framework/data_folder_fixture.h"
#include "tests/stream_bytes.h"

#include <fstream>
#include <string>
#include <vector>

inline std::string Padded(const std::string& line, int width) {
    std::string s = line.substr(0, static_cast<std::size_t>(width));
    s.resize(static_cast<std::size_t>(width), ' ');
    return s;
}

class tViewerTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        savedKey = gScrambleKey;
        gScrambleKey = "K7x2Lm9Qp4Rs8Tv1W";
        gScrambleOutput = false;
        InstallReportFiles();
        InstallReportViewer();
        InstallStoredReports();
    }
    void TearDown() override {
        gScrambleOutput = false;
        gScrambleKey = savedKey;
        SetReportViewer(nullptr);
        tDataFolderTest::TearDown();
    }

    // Lines as stored: padded to the width, scrambled when asked, each with CR LF.
    static std::string Stored(const std::vector<std::string>& lines, int width, bool scrambled) {
        std::string bytes;
        for (const std::string& line : lines) {
            std::string s = Padded(line, width);
            bytes += (scrambled ? ScrambleText(s, gScrambleKey) : s) + "\r\n";
        }
        return bytes;
    }
    void WriteHere(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string ReadHere(const std::string& name) const {
        return ::ReadBytes(folder / name);
    }
    // The plain lines of a stored report of the width.
    static std::vector<std::string> Lines(const std::string& bytes, int width, bool scrambled) {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at + static_cast<std::size_t>(width) + 2 <= bytes.size(); at += width + 2) {
            std::string s = bytes.substr(at, static_cast<std::size_t>(width));
            lines.push_back(scrambled ? UnscrambleText(s, gScrambleKey) : s);
        }
        return lines;
    }

    // A right click (with the shift state) on the list of a viewer, whose window has its
    // fixed place at the top left of the screen.
    void RightClick(tShiftState shift = 0) { ui.ClickCell(4, 4, tMouseButton::Right, shift); }

    tHeadless ui;
    std::string savedKey;
};
