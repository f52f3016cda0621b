#include "reports/report_files.h"

#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/settings.h"
#include "tests/golden_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Each test works in a fresh current folder, as the program writes reports into its own.
class ReportFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        folder = fs::temp_directory_path() / ("ravoro_reports_" + std::to_string(getpid()));
        fs::create_directories(folder);
        fs::current_path(folder);
        InstallReportFiles();
    }
    void TearDown() override {
        SetReportOutput(nullptr);
        gScrambleOutput = false;
        fs::current_path(saved);
        fs::remove_all(folder);
        ResetDriveTable();
    }
    void WriteSmallReport() {
        OpenReport("SK41", 12);
        PrintLine("Příjem 12,50"_cp);
        PrintLine("\fStrana 2");
        PrintLine("Sklad;00001;Šroub M8"_cp);
        PrintCsvLine("Kód;Název"_cp);
        PrintCsvLine("00001;Šroub M8"_cp);
        CloseReport();
    }
    fs::path saved, folder;
    tRecordingMessages messages;
    tScopedMessageSink scopedSink{messages};
};

TEST_F(ReportFilesTest, SmallReportGivesFixedWidthLinesAndAPlainSideFile) {
    WriteSmallReport();
    EXPECT_BYTES(ReadBytes("SK41.TXT"), "Příjem 12,50\r\n\fStrana 2   \r\nSklad;00001;\r\n"_cp);
    EXPECT_BYTES(ReadBytes("XLS/SK41.CSV"), "Kód;Název\r\n00001;Šroub M8\r\n"_cp);
    EXPECT_EQ(TheReportFiles().Pages(), 1);
    EXPECT_TRUE(messages.Log.empty());
}

TEST_F(ReportFilesTest, ScrambledReportScramblesTheTextButNotTheSideFile) {
    gScrambleOutput = true;
    WriteSmallReport();
    std::string golden = GoldenBytes("reports/SK41_scrambled.TXT");
    ASSERT_EQ(golden.size(), 42u);
    EXPECT_BYTES(ReadBytes("SK41.TXT"), golden);
    EXPECT_BYTES(ReadBytes("XLS/SK41.CSV"), "Kód;Název\r\n00001;Šroub M8\r\n"_cp);
}

TEST_F(ReportFilesTest, NamesDecideWhereTheTextAndTheSideFileGo) {
    fs::create_directories(folder / "c");
    SetDriveRoot('C', (folder / "c").string());
    fs::create_directories(folder / "c" / "DATA");
    struct tCase {
        std::string Name;
        fs::path Txt;
        fs::path Csv;  // empty: no side file
    };
    std::string name47(47, 'N');
    std::vector<tCase> cases = {
        {"SK41", "SK41.TXT", "XLS/SK41.CSV"},
        {"*TISKY\\SK41", "TISKY/SK41.TXT", ""},
        {"C:\\DATA\\RM07", "c/DATA/RM07.TXT", "XLS/RM07.CSV"},
        {name47, name47 + ".TXT", "XLS/" + name47 + ".CSV"},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder / "XLS");
        OpenReport(c.Name, 80);
        PrintLine("x");
        PrintCsvLine("x");
        CloseReport();
        EXPECT_EQ(ReadBytes(folder / c.Txt), "x" + std::string(79, ' ') + "\r\n") << c.Name;
        if (c.Csv.empty())
            EXPECT_FALSE(fs::exists(folder / "XLS")) << c.Name;
        else
            EXPECT_EQ(ReadBytes(folder / c.Csv), "x\r\n") << c.Name;
    }
    EXPECT_TRUE(messages.Log.empty());
}

TEST_F(ReportFilesTest, LinesArePaddedOrCutToTheWidth) {
    struct tCase {
        int Width;
        std::vector<std::string> Lines;
        std::string Bytes;
        int Pages;
    };
    std::vector<tCase> cases = {
        {5, {"ab", "abcdefg"}, "ab   \r\nabcde\r\n", 0},
        {0, {"abc", ""}, "\r\n\r\n", 0},
        {261, {"ab"}, "ab   \r\n", 0},  // the width is taken modulo 256
        {4, {"\fab", "a\fb", "\f"}, "\fab \r\na\fb \r\n\f   \r\n", 2},
    };
    for (const auto& c : cases) {
        OpenReport("*W", c.Width);
        for (const auto& line : c.Lines) PrintLine(line);
        int pages = TheReportFiles().Pages();
        CloseReport();
        EXPECT_BYTES(ReadBytes("W.TXT"), c.Bytes);
        EXPECT_EQ(pages, c.Pages) << c.Width;
    }
}

TEST_F(ReportFilesTest, AnEmptyReportLeavesNoFilesBehind) {
    std::ofstream("SK41.txz") << "old";
    OpenReport("SK41", 80);
    CloseReport();
    EXPECT_FALSE(fs::exists("SK41.TXT"));
    EXPECT_FALSE(fs::exists("SK41.txz"));
    EXPECT_FALSE(fs::exists("XLS/SK41.CSV"));

    // lines but no CSV line: the text stays, the empty side file goes
    OpenReport("SK41", 10);
    PrintLine("a");
    CloseReport();
    EXPECT_TRUE(fs::exists("SK41.TXT"));
    EXPECT_FALSE(fs::exists("XLS/SK41.CSV"));
}

// Several megabytes, so that full blocks are written behind the lines still being printed:
// every line arrives once and in order, in the text file and in the side file.
TEST_F(ReportFilesTest, ALongReportArrivesWholeAndInOrder) {
    std::string text, csv;
    OpenReport("SK42", 60);
    for (int number = 0; number < 60'000; ++number) {
        std::string line = "řádek "_cp + std::to_string(number);
        PrintLine(line);
        PrintCsvLine(line + ";x");
        text += line + std::string(60 - line.size(), ' ') + "\r\n";
        csv += line + ";x\r\n";
    }
    CloseReport();
    EXPECT_TRUE(ReadBytes("SK42.TXT") == text);
    EXPECT_TRUE(ReadBytes("XLS/SK42.CSV") == csv);
}

// A full disk under the text file: the write failure is raised, with the file's name, by a
// line printed after it or by the close at the latest; never a report told as written.
TEST_F(ReportFilesTest, AWriteFailureIsRaisedByALaterLineOrTheClose) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", "SK42.TXT");
    for (int lines : {10, 20'000, 60'000}) {  // no full block, one, several
        SCOPED_TRACE(lines);
        std::vector<std::pair<int, std::string>> raised;
        OpenReport("*SK42", 60);
        try {
            for (int number = 0; number < lines; ++number) PrintLine("řádek "_cp + std::to_string(number));
        } catch (const tIoError& error) {
            raised.emplace_back(error.Code, error.what());
        }
        try {
            CloseReport();
        } catch (const tIoError& error) {
            raised.emplace_back(error.Code, error.what());
        }
        ASSERT_FALSE(raised.empty());
        for (const auto& [code, path] : raised) {
            EXPECT_EQ(code, kErrWriteFailure);
            EXPECT_EQ(path, "SK42.TXT");
        }
    }
}

TEST_F(ReportFilesTest, AnUncreatableSideFolderIsReportedAndTheReportStillWritten) {
    std::ofstream("XLS") << "a file where the folder should be";
    OpenReport("SK41", 3);
    PrintLine("abc");
    PrintCsvLine("a;b");
    CloseReport();
    EXPECT_EQ(ReadBytes("SK41.TXT"), "abc\r\n");
    EXPECT_EQ(messages.Log, std::vector<std::string>{"message: Err  3 XLS\\SK41.CSV"});
}

TEST_F(ReportFilesTest, AnUncreatableTextFileIsReportedAndItsLinesDropped) {
    OpenReport("NOFOLDER\\SK41", 3);
    PrintLine("abc");
    PrintCsvLine("a;b");
    CloseReport();
    EXPECT_EQ(messages.Log, std::vector<std::string>{"message: Err  3 NOFOLDER\\SK41.TXT"});
    EXPECT_EQ(ReadBytes("XLS/SK41.CSV"), "a;b\r\n");
    EXPECT_FALSE(fs::exists("NOFOLDER"));
}

// What a report prints: single lines, and lines laid out in a block of the given width, printed
// in ranges with single lines between them.
struct tScript {
    std::size_t BlockWidth;
    struct tStep {
        std::string Line;                // a single line, when Block is empty
        std::vector<std::string> Block;  // the block's lines, filled afresh
        std::vector<std::pair<std::size_t, std::size_t>> Ranges;  // printed from..to, Line between them
    };
    std::vector<tStep> Steps;
};

// The script printed the way it means: blocks through PrintBlockLines, or each of its lines by
// PrintLine, cut to the block's width as a block cuts it. The file's bytes and the pages counted.
std::pair<std::string, int> Print(const tScript& script, int width, bool blocks) {
    OpenReport("*OUT", width);
    tReportBlock block(script.BlockWidth);  // one room, filled again for each block
    for (const tScript::tStep& step : script.Steps) {
        if (step.Block.empty()) {
            PrintLine(step.Line);
            continue;
        }
        block.Clear();
        for (const std::string& line : step.Block) block.Add(line);
        for (std::size_t r = 0; r < step.Ranges.size(); ++r) {
            if (r > 0) PrintLine(step.Line);
            auto [from, to] = step.Ranges[r];
            if (blocks) {
                PrintBlockLines(block, from, to);
            } else {
                for (std::size_t i = from; i < to; ++i) {
                    PrintLine(std::string_view(step.Block[i]).substr(0, script.BlockWidth));
                }
            }
        }
    }
    CloseReport();
    return {ReadBytes("OUT.TXT"), TheReportFiles().Pages()};
}

// A block prints what its lines printed one by one would: cut or padded to the width, form
// feeds counted as pages, scrambled when protected, in ranges between single lines, one block
// after another in one room, and more than the file's buffer holds (written behind with the lines
// after it).
TEST_F(ReportFilesTest, ABlockPrintsWhatItsLinesPrintedOneByOneWould) {
    tScript small{40, {}};
    small.Steps.push_back({"head", {}, {}});
    small.Steps.push_back({"between",
                           {"short", std::string(70, 'x') + "cut", "\fpage", "", "last"},
                           {{0, 1}, {1, 3}, {3, 3}, {3, 5}}});
    small.Steps.push_back({"", {"second block", "\f"}, {{0, 2}}});
    small.Steps.push_back({"tail", {}, {}});
    tScript large{40, {}};
    large.Steps.push_back({"after page", {}, {}});
    tScript::tStep big;
    for (int i = 0; i < 60000; ++i) big.Block.push_back("line " + std::to_string(i));
    big.Line = "\fheading";
    for (std::size_t from = 0; from < big.Block.size(); from += 61) {
        big.Ranges.push_back({from, std::min(from + 61, big.Block.size())});
    }
    large.Steps.push_back(big);
    large.Steps.push_back(big);
    for (int i = 0; i < 30000; ++i) large.Steps.push_back({"single " + std::to_string(i), {}, {}});
    struct Case {
        const char* Name;
        const tScript& Script;
        int Width;
        bool Scrambled;
    };
    std::vector<Case> cases = {
        {"small", small, 40, false},
        {"small, scrambled", small, 40, true},
        {"small, report wider than the block", small, 60, false},
        {"small, report narrower than the block", small, 20, false},
        {"large", large, 40, false},
        {"large, scrambled", large, 40, true},
    };
    std::string key = std::exchange(gScrambleKey, "KLIC");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        gScrambleOutput = test.Scrambled;
        auto [expected, expectedPages] = Print(test.Script, test.Width, false);
        auto [actual, pages] = Print(test.Script, test.Width, true);
        // The first byte that differs: a dump of megabytes would tell less.
        auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
        EXPECT_TRUE(actual == expected) << "first difference at byte " << differ.first - actual.begin();
        EXPECT_EQ(pages, expectedPages);
    }
    gScrambleKey = key;
}

}  // namespace
