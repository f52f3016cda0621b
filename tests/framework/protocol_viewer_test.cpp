#include "framework/protocol_viewer.h"

#include "data_folder_fixture.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/ui/headless.h"
#include "runtime/protocol.h"
#include "runtime/host_file.h"
#include "runtime/settings.h"
#include "test_viewer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keeps the lines; the report it closes is a small file, so the viewer shows it.
class tRecordingReport : public tReportOutput {
public:
    void OpenReport(const std::string& name, int width) override { Lines.push_back("open " + name + " " + std::to_string(width)); }
    void PrintLine(std::string_view line) override { Lines.emplace_back(line); }
    void PrintCsvLine(const std::string&) override {}
    void CloseReport() override {
        Lines.push_back("close");
        WriteFileAtomically("prot.txt", "prot\r\n");
    }
    std::vector<std::string> Lines;
};

class ProtocolViewerTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        gWorkstation = "PC01";
        std::string bytes;
        for (int i = 1; i <= 100; ++i) bytes += Record("line " + std::to_string(i));
        WriteBytes("PROTOKOL.PRT", bytes);
    }
    void TearDown() override {
        gWorkstation.clear();
        gPageLines = 0;
        tDataFolderTest::TearDown();
    }
    static std::string Record(const std::string& text) {
        std::string record(kProtocolRecordBytes, ' ');
        record[0] = static_cast<char>(text.size());
        record.replace(1, text.size(), text);
        return record;
    }
    std::vector<std::string> Lines() const {
        std::string bytes = ReadBytes("PROTOKOL.PRT");
        std::vector<std::string> lines;
        // An incomplete record at the end of the file is left out. The length byte is read as
        // unsigned, since a length above 127 could otherwise turn negative.
        for (std::size_t at = 0; at + kProtocolRecordBytes <= bytes.size(); at += kProtocolRecordBytes)
            lines.push_back(bytes.substr(at + 1, static_cast<unsigned char>(bytes[at])));
        return lines;
    }
    // Shows the viewer on record n with the keys of the script.
    void ShowOn(tHeadless& ui, int n, const std::function<void(tHeadless&)>& keys) {
        // Runs inside the viewer, ahead of the test's own keys, so these already act on record n.
        // The Escape queued last ends the viewer and lets ShowProtocolViewer return.
        ui.Do([n] { fProtokol().GoToRecord(n, 3); });
        keys(ui);
        ui.Key(vkEscape);
        ShowProtocolViewer();
    }
};

TEST_F(ProtocolViewerTest, F8CutsTheProtocolDownToTheCurrentRecord) {
    tHeadless ui;
    ShowOn(ui, 40, [](tHeadless& ui) {
        ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("100/     40")) << ui.Dump(); }).Key(vkF8).Key('A', ssShift);
    });
    std::vector<std::string> lines = Lines();
    // Records 40 to 100 make 61 lines, at indexes 0 to 60; the 62nd is the entry the cut itself
    // appends.
    ASSERT_EQ(lines.size(), 62u);
    EXPECT_EQ(lines.front(), "line 40");
    EXPECT_EQ(lines[60], "line 100");
    EXPECT_TRUE(lines.back().ends_with("PC01 01 Výmaz protokolu ==========================="_cp)) << lines.back();
}

TEST_F(ProtocolViewerTest, NothingIsAskedOnTheFirstRecordOrAOneRecordProtocol) {
    std::string before = ReadBytes("PROTOKOL.PRT");
    tHeadless ui;
    ShowOn(ui, 1, [](tHeadless& ui) { ui.Key(vkF8); });
    ShowOn(ui, 100, [](tHeadless& ui) { ui.Key(vkF8).Key('N'); });  // answered no
    EXPECT_EQ(ReadBytes("PROTOKOL.PRT"), before);
    WriteBytes("PROTOKOL.PRT", Record("only"));
    ShowOn(ui, 1, [](tHeadless& ui) { ui.Key(vkF8); });
    EXPECT_EQ(Lines(), std::vector<std::string>{"only"});
    // Three showings pressed F8, but only the one on record 100 of 100 opened the question.
    EXPECT_EQ(std::count(ui.Log.begin(), ui.Log.end(), "show: fDotaz"), 1);
}

TEST_F(ProtocolViewerTest, ALineAppendedByAnotherWorkstationDuringTheCutIsKept) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        gWorkstation = "PC02";
        for (int i = 0; i < 400; ++i) {
            WriteProtocol("other " + std::to_string(i));
            // One byte after the first append tells the parent that the child is writing, so the
            // cut starts with appends already under way.
            if (i == 0) (void)!write(ready[1], "x", 1);
        }
        // Leaves without running the fixture's teardown or the test runner's exit work in the
        // child; those belong to the parent.
        _exit(0);
    }
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    tHeadless ui;
    ShowOn(ui, 40, [](tHeadless& ui) { ui.Key(vkF8).Key('A', ssShift); });
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> lines = Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(" other ") != std::string::npos; }), 400);
    EXPECT_EQ(lines.front(), "line 40");
    EXPECT_EQ(lines.size(), 61u + 400 + 1);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(ProtocolViewerTest, F10PrintsFromTheCurrentRecordAPageAtATime) {
    tRecordingReport report;
    SetReportOutput(&report);
    tTestViewers viewers;
    gPageLines = 4;
    tHeadless ui;
    ShowOn(ui, 98, [](tHeadless& ui) { ui.Key(vkF10).Key(vkEscape); });
    EXPECT_EQ(report.Lines, (std::vector<std::string>{"open prot 100", "", "", "line 98", "line 99", "\f", "", "",
                                                      "line 100", "close"}));
    report.Lines.clear();
    gPageLines = 0;  // one record a page; never an endless loop
    ShowOn(ui, 100, [](tHeadless& ui) { ui.Key(vkF10).Key(vkEscape); });
    EXPECT_EQ(report.Lines, (std::vector<std::string>{"open prot 100", "", "", "line 100", "close"}));
    EXPECT_EQ(viewers.Loads, (std::vector<std::string>{"prot.txt 1", "prot.txt 1"}));
    // The report is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    SetReportOutput(nullptr);
}

}  // namespace

namespace {

TEST_F(ProtocolViewerTest, F3FindsALineByItsNumberAndText) {
    tHeadless ui;
    ShowOn(ui, 1, [](tHeadless& ui) {
        ui.Key(vkF3).Text("77 line 7").Key(vkF3).Do([&] { EXPECT_TRUE(ui.ScreenContains("100/     77")) << ui.Dump(); });
    });
}

}  // namespace

namespace {

// Leaving the field makes its edited text the field's value while the editor is still open.
TEST_F(ProtocolViewerTest, LeavingTheFieldTakesTheEditedText) {
    tHeadless ui;
    TfProtokol& viewer = fProtokol();
    viewer.OpenProtocol();
    std::string text = "  upraveno  ";
    // Called directly, without the modal loop; the text is passed by reference and comes back
    // trimmed.
    viewer.FieldExit(1, text);
    EXPECT_EQ(text, "upraveno") << "formatted as the field's type asks";
    EXPECT_EQ(viewer.FieldDescriptors.Field(1).Value, "upraveno");
    viewer.CloseList();
}

}  // namespace
