/*
 * Checks sorting a record window by one of its columns, which writes the order into the index file
 * TEST.DT1 and shows the rows through it. WriteNames fills TEST.DTA through one form and closes
 * it; a second form then opens the file and sorts. The results are read back as index bytes, as
 * the order of the rows and as the absence of work files. Two tests fork a child process, one to
 * act as a second user and one to keep a file-size limit away from the test run itself.
 */
#include "framework/record_window.h"

#include "data_folder_fixture.h"
#include "platform/ui/headless.h"
#include "record_form_fixture.h"
#include "runtime/codecs.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ColumnSortTest : public tDataFolderTest {
protected:
    // Appends one record per value of field 2, declared by spec.
    void WriteNames(const char* spec, const std::string& initial, const std::vector<std::string>& values) {
        TfTestForm writer;
        writer.Open();
        // The field is defined before the records are packed and again in a form that sorts them
        // by another kind, so that writing and sorting go by the same spec.
        DefineField(writer.FieldDescriptors.Field(2), "Název"_cp, 2, 2, spec, initial, 0, 0, "");
        for (std::size_t i = 0; i < values.size(); ++i) {
            writer.FieldDescriptors.Field(1).Value = FormatPicD("@@@@@", static_cast<double>(i + 1));
            writer.FieldDescriptors.Field(2).Value = values[i];
            writer.PackRecord();
            writer.AppendRecord();
        }
        writer.CloseList();
    }
    std::vector<int> ShownOrder(TfTestForm& form) {
        std::vector<int> order;
        for (int p = 1; p <= form.RecordCount; ++p) order.push_back(form.RowToRecord(p));
        return order;
    }
    // An entry is 8 bytes, the record number twice as a little-endian 32-bit integer: record 3
    // gives 03 00 00 00 03 00 00 00.
    static std::string IndexBytes(const std::vector<int32_t>& records) {
        std::string bytes;
        for (int32_t r : records) {
            char entry[8];
            PutLe<int32_t>(entry, r);
            PutLe<int32_t>(entry + 4, r);
            bytes.append(entry, 8);
        }
        return bytes;
    }
    bool WorkFileLeft() {
        for (const auto& entry : std::filesystem::directory_iterator(folder / "DATA"))
            if (entry.path().extension() == ".tmp" || entry.path().extension() == ".WRK") return true;
        return false;
    }
};

// Record n holds the name (7n mod 20): record 4 ("08") sorts to position 9.
TEST_F(ColumnSortTest, AHeadingClickWritesIndexOneAndKeepsTheCurrentRecordOnItsRow) {
    std::vector<std::string> names;
    // 7 and 20 have no common factor, so the names 00 to 19 occur once each and the sorted order
    // has no ties.
    for (int n = 1; n <= 20; ++n) names.push_back(FormatPicD("@@", (7 * n) % 20));
    WriteNames("X", std::string(20, ' '), names);
    tHeadless ui;
    TfTestForm form;
    form.WithIndexes = true;
    form.Open("TEST.DTA", -1, true, 1);
    ui.Key(vkHome).Key(vkDown).Key(vkDown).Key(vkDown).Do([&] {
        EXPECT_EQ(form.GridRow(), 4);
        // On the heading of the second column.
        form.sgRolMouseDown(tMouseButton::Left, 0, form.sgRol.ColWidth(0) + form.sgRol.ColWidth(1) + 10, 1);
    });
    ui.Do([&] {
        EXPECT_EQ(form.SortIndexState[0], 1);
        EXPECT_EQ(form.GridRow(), 4);
        // Record 4 now stands at position 9; on grid row 4 that means the window has scrolled to a
        // TopOffset of 5.
        EXPECT_EQ(form.RowToRecord(form.GridRow() + form.TopOffset), 4);
        EXPECT_TRUE(ui.ScreenContains("00004 08")) << ui.Dump();
    }).Key(vkEscape);
    form.ShowModal();
    std::vector<int32_t> expected(20);
    // The name is also the slot in the index: record 3 has 21 mod 20 = 1 and goes to slot 1,
    // record 20 goes to slot 0.
    for (int n = 1; n <= 20; ++n) expected[static_cast<std::size_t>((7 * n) % 20)] = n;
    EXPECT_EQ(ReadBytes("TEST.DT1"), IndexBytes(expected));
    EXPECT_FALSE(WorkFileLeft());
    form.CloseList();
}

TEST_F(ColumnSortTest, EqualValuesKeepFileOrderAndDatesSortByTheirKind) {
    struct tCase {
        const char* Spec;
        std::string Initial;
        std::vector<std::string> Values;
        std::vector<int> Order;
    };
    // Under X, Mouka and mouka count as equal, so record 1 stays before record 3. Under q the
    // years decide, 1998, 1999, 2005; under Q the same kind of text sorts by its leading day, so
    // 01.02.2005 comes before 03.01.1990.
    std::vector<tCase> cases = {
        {"X", std::string(20, ' '), {"Mouka", "Cukr", "mouka", "Čaj"_cp}, {2, 4, 1, 3}},
        // Two-digit years: 05 sorts before 98, as every sort by YYMMDD does.
        {"D", "      ", {"01.01.99", "31.12.98", "01.01.05"}, {3, 2, 1}},
        {"q", "        ", {"01.01.2005", "31.12.1998", "01.01.1999"}, {2, 3, 1}},
        {"Q", "        ", {"02.01.1998", "01.02.2005", "03.01.1990"}, {2, 1, 3}},
    };
    for (const tCase& c : cases) {
        // WriteNames appends, so the records of the previous case must go first.
        std::filesystem::remove(Data("TEST.DTA"));
        WriteNames(c.Spec, c.Initial, c.Values);
        tHeadless ui;
        TfTestForm form;
        form.WithIndexes = true;
        form.Open();
        DefineField(form.FieldDescriptors.Field(2), "Název"_cp, 2, 2, c.Spec, c.Initial, 0, 0, "");
        form.SortByColumn(2);
        EXPECT_EQ(ShownOrder(form), c.Order) << c.Spec;
        form.CloseList();
    }
}

TEST_F(ColumnSortTest, OneRecordOrAnUnknownHeadingLeavesNaturalOrderAndWritesNothing) {
    WriteNames("X", std::string(20, ' '), {"Jediná"_cp});
    WriteBytes("TEST.DT1", IndexBytes({1}));
    tHeadless ui;
    TfTestForm form;
    form.WithIndexes = true;
    form.Open();
    // Index 1 is switched on first, so that the return to natural order, state 0, is a visible
    // change.
    ui.Key(vkF1, ssAlt).Do([&] { EXPECT_EQ(form.SortIndexState[0], 1); });
    ui.Do([&] { form.SortByColumn(2); }).Do([&] { EXPECT_EQ(form.SortIndexState[0], 0); }).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(ReadBytes("TEST.DT1"), IndexBytes({1}));
    EXPECT_FALSE(WorkFileLeft());
    form.CloseList();
}

// Another workstation with the window open reads the index: the sort is refused.
TEST_F(ColumnSortTest, AnotherWorkstationWithTheWindowOpenStopsTheSort) {
    WriteNames("X", std::string(20, ' '), {"B", "A"});
    // The child reports on ready once it has the file open and then waits on done, so the sort is
    // certain to meet an open file.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        gUserCode = "02";
        TfTestForm other;
        other.Open();
        char byte = 0;
        (void)!write(ready[1], "r", 1);
        (void)!read(done[0], &byte, 1);
        other.CloseList();
        // Leaves at once, so the forked copy does not go on to run the rest of the tests.
        _exit(0);
    }
    char byte = 0;
    (void)!read(ready[0], &byte, 1);
    {
        tHeadless ui;
        TfTestForm form;
        form.WithIndexes = true;
        form.Open();
        ui.Do([&] { form.SortByColumn(2); }).Do([&] {
            EXPECT_TRUE(ui.ScreenContains("Se souborem se pracuje")) << ui.Dump();
        }).Key(vkEnter).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
    }
    (void)!write(done[1], "d", 1);
    // The byte on done has to be sent before this wait; without it the child would stay blocked in
    // its read and waitpid would not return.
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    EXPECT_FALSE(std::filesystem::exists(Data("TEST.DT1")));
}

// The new index cannot be written (the file-size limit stops it): the old one stays as it was,
// and the work file goes.
TEST_F(ColumnSortTest, AFailedSortKeepsTheOldIndexAndLeavesNoWorkFile) {
    std::vector<std::string> names;
    for (int n = 1; n <= 40; ++n) names.push_back(FormatPicD("@@", 40 - n));
    WriteNames("X", std::string(20, ' '), names);
    // Three entries in an order no sort of these 40 names gives, so any rewriting of the file
    // would show.
    std::string old = IndexBytes({3, 1, 2});
    WriteBytes("TEST.DT1", old);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        tHeadless ui;
        TfTestForm form;
        form.WithIndexes = true;
        form.Open();
        // By default this signal ends the process; ignored, it lets the write past the limit fail
        // with an error that the sort can handle.
        signal(SIGXFSZ, SIG_IGN);
        // The new index needs 40 entries of 8 bytes, 320 in all, and is stopped at 100. Only the
        // soft limit is lowered, so it can be raised again right after the sort.
        rlimit limited{100, RLIM_INFINITY}, unlimited{RLIM_INFINITY, RLIM_INFINITY};
        bool shown = false;
        ui.Do([&] {
            setrlimit(RLIMIT_FSIZE, &limited);
            form.SortByColumn(2);
            setrlimit(RLIMIT_FSIZE, &unlimited);
        }).Do([&] {
            shown = ui.ScreenContains("Třídění se nepodařilo ("_cp);
        }).Key(vkEnter).Key(vkEscape);
        try {
            form.ShowModal();
        } catch (...) {
            _exit(2);
        }
        // Failed expectations in the child would not reach the parent, so the result travels as
        // the exit code: 0 when the message was shown and natural order kept, 1 otherwise, 2 for
        // an exception.
        _exit(shown && form.SortIndexState[0] == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes("TEST.DT1"), old);
    EXPECT_FALSE(WorkFileLeft());
}

}  // namespace
