// Record windows when things go wrong: appends of several workstations through a sort index,
// a full disk, a data file shortened under an open window.
#include "framework/record_window.h"

#include "data_folder_fixture.h"
#include "platform/ui/headless.h"
#include "record_form_fixture.h"
#include "runtime/text_format.h"
#include "tests/runtime/workstations.h"

#include <csignal>
#include <set>
#include <sys/resource.h>

namespace {

class RecordWindowFaultsTest : public tDataFolderTest {
protected:
    void WriteRecords(int count) {
        std::string bytes;
        for (int n = 1; n <= count; ++n) bytes += RecordBytes(TestRecord(FormatPicD("@@@@@", n), "R", n));
        WriteBytes("TEST.DTA", bytes);
    }
    int MessagesWith(const tHeadless& ui, const std::string& text) {
        return static_cast<int>(std::count_if(ui.Log.begin(), ui.Log.end(), [&](const std::string& entry) {
            return entry.rfind("message", 0) == 0 && entry.find(text) != std::string::npos;
        }));
    }
};

TEST_F(RecordWindowFaultsTest, EightWorkstationsAppendingThroughASortIndexKeepOneEntryPerRecord) {
    constexpr int kWorkstations = 8, kEach = 500;
    WriteRecords(3);
    std::string index;
    for (int32_t record : {2, 3, 1}) {
        char entry[8];
        PutLe<int32_t>(entry, record);
        PutLe<int32_t>(entry + 4, record);
        index.append(entry, 8);
    }
    WriteBytes("TEST.DT1", index);
    tSignal go;
    std::vector<pid_t> workstations;
    for (int w = 1; w <= kWorkstations; ++w) {
        workstations.push_back(StartWorkstation("0" + std::to_string(w), [&, w] {
            gProtocolOn = false;
            TfTestForm form;
            form.WithIndexes = true;
            form.Open("TEST.DTA", -1, true, 1);
            form.UseSortIndex1(0);  // the list browses through the index while it appends
            go.Wait(10000);
            for (int i = 0; i < kEach; ++i) {
                form.ReopenDataFile();
                form.Record = TestRecord(FormatPicD("@@@@@", w * 1000 + i), "", 0);
                form.AppendRecord();
            }
            form.CloseList();
        }));
    }
    for (int w = 0; w < kWorkstations; ++w) go.Raise();
    for (pid_t pid : workstations) EXPECT_TRUE(Finished(pid));

    int records = static_cast<int>(ReadBytes("TEST.DTA").size() / sizeof(tTestRecord));
    EXPECT_EQ(records, 3 + kWorkstations * kEach);
    std::string entries = ReadBytes("TEST.DT1");
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(records) * 8);
    std::set<int32_t> reached;
    for (std::size_t at = 0; at < entries.size(); at += 8) reached.insert(GetLe<int32_t>(entries.data() + at));
    EXPECT_EQ(reached.size(), static_cast<std::size_t>(records)) << "each record once";
    EXPECT_EQ(*reached.begin(), 1);
    EXPECT_EQ(*reached.rbegin(), records);
}

TEST_F(RecordWindowFaultsTest, AnAppendOnAFullDiskLeavesTheCountAndTheListUsable) {
    WriteRecords(110);  // 3960 bytes: master.job and FOT.tab still fit under the limit below
    const std::string before = ReadBytes("TEST.DTA");
    pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = before.size() + 10;  // not room for another record
        ::setrlimit(RLIMIT_FSIZE, &limit);
        tHeadless ui;
        TfTestForm form;
        form.Open();
        int afterAppend = -1;
        ui.Key(vkF4).Key('A', ssCtrl).Text("777").Key(vkF2);
        ui.Key(vkEnter);  // closes the write error
        ui.Do([&] { afterAppend = form.RecordCount; }).Key(vkUp).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
        bool shown = MessagesWith(ui, "pise soubor: TEST.DTA") == 1;
        ::_exit(afterAppend == 110 && shown && !::testing::Test::HasFailure() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes("TEST.DTA"), before) << "no part of the record that did not fit";
}

// A data file that is not whole records (here its last byte cut) is named as the register
// opens it, before any record shows; the records that are whole show as they stand. One byte
// 0x1A after them is the end-of-file mark of a DOS copy and says nothing.
TEST_F(RecordWindowFaultsTest, AFileOfAWrongLengthIsNamedBeforeItsRecordsShow) {
    for (const std::string& tail : {std::string("\x1a"), std::string("x"), std::string("\x1a\x1a")}) {
        SCOPED_TRACE(tail.size());
        WriteRecords(3);
        WriteBytes("TEST.DTA", ReadBytes("TEST.DTA") + tail);
        tHeadless ui;
        TfTestForm form;
        bool named = tail != "\x1a";
        if (named) ui.ExpectTop("fMessage").Key(vkEnter);
        ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("00003")) << ui.Dump(); }).Key(vkEscape);
        form.Open("TEST.DTA", -1, true, 1);
        EXPECT_EQ(form.RecordCount, 3);
        form.ShowModal();
        EXPECT_EQ(std::count(ui.Log.begin(), ui.Log.end(), "warning: Chybná délka souboru TEST.DTA"_cp), named ? 1 : 0)
            << ::testing::PrintToString(ui.Log);
        form.CloseList();
    }
    // Cut inside its last record: the two whole ones show.
    WriteRecords(3);
    WriteBytes("TEST.DTA", ReadBytes("TEST.DTA").substr(0, 3 * sizeof(tTestRecord) - 1));
    tHeadless ui;
    TfTestForm form;
    ui.ExpectTop("fMessage").Key(vkEnter).Key(vkEscape);
    form.Open("TEST.DTA", -1, true, 1);
    EXPECT_EQ(form.RecordCount, 2);
    form.ShowModal();
    form.CloseList();
}

TEST_F(RecordWindowFaultsTest, AFileShortenedUnderAnOpenListShowsTheErrorOnceAndGoesOn) {
    WriteRecords(30);
    tHeadless ui;
    TfTestForm form;
    form.Open("TEST.DTA", -1, true, 1);
    ui.Do([&] { std::filesystem::resize_file(Data("TEST.DTA"), 3 * sizeof(tTestRecord)); });
    ui.Key(vkPageDown).Key(vkEnter);  // the redraw meets the missing records; Enter closes the message
    ui.Key(vkPageUp).Key(vkPageDown).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(form.LastKey, 27);
    EXPECT_EQ(MessagesWith(ui, "cte soubor: TEST.DTA"), 1) << ::testing::PrintToString(ui.Log);
    form.CloseList();
}

}  // namespace
