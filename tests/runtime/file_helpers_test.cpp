#include "runtime/file_helpers.h"

#include "runtime/host_file.h"
#include "runtime_fixture.h"
#include "tests/runtime/system_calls.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class FileHelpersTest : public RuntimeTest {};

TEST_F(FileHelpersTest, FileLengthTellsSizeOrNegatedErrorNumber) {
    WriteBytes(Data / "EMPTY.DTA", "");
    WriteBytes(Data / "SK03.DTA", std::string(216, 'x'));
    struct Case {
        std::string name;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {"D:\\DATA\\EMPTY.DTA", 0},
        {"D:\\DATA\\sk03.dta", 216},
        {"D:\\DATA\\NONE.DTA", -2},
        {"D:\\NOFOLDER\\NONE.DTA", -3},
        {"D:\\DATA", -5},  // a folder is not a file
    };
    for (const Case& c : cases) EXPECT_EQ(FileLength(c.name), c.expected) << c.name;
}

TEST_F(FileHelpersTest, CopyFileLeavesExactlyTheSourceBytesAndDate) {
    WriteBytes(Data / "A.DTA", "new");
    WriteBytes(Data / "B.DTA", "a much longer old target");
    fs::last_write_time(Data / "A.DTA", fs::file_time_type::clock::now() - std::chrono::hours(48));

    EXPECT_EQ(CopyFile("D:\\DATA\\A.DTA", "D:\\DATA\\B.DTA"), 0);
    EXPECT_EQ(ReadBytes(Data / "B.DTA"), "new");
    EXPECT_EQ(fs::last_write_time(Data / "B.DTA"), fs::last_write_time(Data / "A.DTA"));

    EXPECT_EQ(CopyFile("D:\\DATA\\A.DTA", "D:\\DATA\\ARCHIV\\2026\\A.DTA"), 0);  // folders made on the way
    EXPECT_EQ(ReadBytes(Data / "ARCHIV" / "2026" / "A.DTA"), "new");

    EXPECT_EQ(CopyFile("D:\\DATA\\NONE.DTA", "D:\\DATA\\C.DTA"), 0);  // a missing source is no error
    EXPECT_FALSE(fs::exists(Data / "C.DTA"));
    for (const auto& entry : fs::directory_iterator(Data))  // no temporary file stays behind
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(FileHelpersTest, AppendFileAddsTheSourceAndSkipsAnEmptyOne) {
    WriteBytes(Data / "PART.TXT", "second\r\n");
    WriteBytes(Data / "EMPTY.TXT", "");
    WriteBytes(Data / "ALL.TXT", "first\r\n");
    EXPECT_EQ(AppendFile("D:\\DATA\\EMPTY.TXT", "D:\\DATA\\ALL.TXT"), 0);
    EXPECT_EQ(ReadBytes(Data / "ALL.TXT"), "first\r\n");
    EXPECT_EQ(AppendFile("D:\\DATA\\PART.TXT", "D:\\DATA\\ALL.TXT"), 0);
    EXPECT_EQ(ReadBytes(Data / "ALL.TXT"), "first\r\nsecond\r\n");
    EXPECT_EQ(AppendFile("D:\\DATA\\PART.TXT", "D:\\DATA\\NEW.TXT"), 0);
    EXPECT_EQ(ReadBytes(Data / "NEW.TXT"), "second\r\n");
}

TEST_F(FileHelpersTest, ReplaceFileNeverLosesTheTarget) {
    WriteBytes(Data / "SK03.NEW", "rebuilt");
    WriteBytes(Data / "SK03.DTA", "old");
    EXPECT_EQ(ReplaceFile("D:\\DATA\\SK03.?", "D:\\DATA\\SK03.DTA"), 0);  // masks are not replaced
    EXPECT_EQ(ReadBytes(Data / "SK03.DTA"), "old");

    EXPECT_EQ(ReplaceFile("D:\\DATA\\sk03.new", "D:\\DATA\\sk03.dta"), 0);
    EXPECT_EQ(ReadBytes(Data / "SK03.DTA"), "rebuilt");
    EXPECT_FALSE(fs::exists(Data / "SK03.NEW"));

    // A rename that fails leaves the old target in place and says so.
    EXPECT_EQ(ReplaceFile("D:\\DATA\\GONE.NEW", "D:\\DATA\\SK03.DTA"), 2);
    EXPECT_EQ(ReadBytes(Data / "SK03.DTA"), "rebuilt");
    ASSERT_EQ(Log.Log.size(), 1u);
    EXPECT_EQ(Log.Log[0], "warning: " + "Err.     2 při přejmenování na souboru D:\\DATA\\SK03.DTA"_cp);
}

TEST_F(FileHelpersTest, ReplaceFileAcrossFileSystemsLandsWhole) {
    char pattern[] = "/dev/shm/ravoro_rt_XXXXXX";
    if (!mkdtemp(pattern)) GTEST_SKIP() << "no second file system";
    fs::path other = pattern;
    SetDriveRoot('S', other.string());
    WriteBytes(other / "SK03.NEW", "from elsewhere");
    WriteBytes(Data / "SK03.DTA", "old");
    EXPECT_EQ(ReplaceFile("S:\\SK03.NEW", "D:\\DATA\\SK03.DTA"), 0);
    EXPECT_EQ(ReadBytes(Data / "SK03.DTA"), "from elsewhere");
    EXPECT_FALSE(fs::exists(other / "SK03.NEW"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Data), fs::directory_iterator()), 1);  // no temporary left
    fs::remove_all(other);
}

TEST_F(FileHelpersTest, DeleteFilesTakesMatchingFilesOnly) {
    for (const char* name : {"SORT0001.WRK", "sort0002.wrk", "SK03.DTA", "SORTX.WRK"}) WriteBytes(Data / name, "x");
    fs::create_directories(Data / "SORT9.WRK");
    DeleteFiles("D:\\DATA\\SORT####.WRK");  // "#" is a plain character to the delete mask
    EXPECT_TRUE(fs::exists(Data / "SORT0001.WRK"));
    DeleteFiles("D:\\DATA\\SORT*.WRK");
    EXPECT_FALSE(fs::exists(Data / "SORT0001.WRK"));
    EXPECT_FALSE(fs::exists(Data / "sort0002.wrk"));
    EXPECT_FALSE(fs::exists(Data / "SORTX.WRK"));
    EXPECT_TRUE(fs::exists(Data / "SK03.DTA"));
    EXPECT_TRUE(fs::is_directory(Data / "SORT9.WRK"));
    EXPECT_TRUE(Log.Log.empty());
}

// Names that are no valid UTF-8 of the code page's characters, each beside what it would read
// as: no program path finds them, and no listing gives them, so a copy of what a mask lists
// writes no file under the name they would read as.
TEST_F(FileHelpersTest, NamesOutsideTheCodePageAreNeitherFoundNorListed) {
    for (const char* name : {"\xC4\x8D\xC0\xAE" "dta", "\xE6\x97\xA5.dta", "a\xFF.dta", "ok.dta"}) WriteBytes(Data / name, "x");
    struct Case {
        std::string Asked, Found;
    };
    for (const Case& c : std::vector<Case>{{"Č.DTA"_cp, "Č.DTA"}, {"?.DTA", "?.DTA"}, {"A?.DTA", "A?.DTA"}, {"OK.DTA", "ok.dta"}})
        EXPECT_EQ(MapHostPath("D:\\DATA\\" + c.Asked), (Data / c.Found).string()) << c.Found;
    std::vector<std::string> listed;
    for (const tFolderEntry& entry : ListFileEntries("D:\\DATA\\*.dta")) {
        listed.push_back(entry.Name);
        EXPECT_EQ(CopyFile("D:\\DATA\\" + entry.Name, "D:\\COPY\\" + entry.Name), 0);
    }
    EXPECT_EQ(listed, std::vector<std::string>{"ok.dta"});
    EXPECT_EQ(std::distance(fs::directory_iterator(Root / "COPY"), fs::directory_iterator()), 1);
}

// A firm's data folder after some years: thousands of other files, the last change long ago.
class LargeDataFolderTest : public FileHelpersTest {
protected:
    void SetUp() override {
        FileHelpersTest::SetUp();
        for (int i = 0; i < kOthers; ++i) WriteBytes(Data / ("ARCH" + std::to_string(i) + ".001"), "x");
    }
    void Settle() {
        timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Data.c_str(), hourAgo, 0), 0);
    }
    std::string Host(const std::string& name) { return (Data / name).string(); }
    static constexpr int kOthers = 600;
};

// What a posting does by name: its work files removed, its journal made and found again under
// another spelling, a file rewritten whole, the redirects looked for. Once the folder was read,
// none of it reads the folder again or looks up any other file.
TEST_F(LargeDataFolderTest, PlainNamesAreRemovedAndFoundWithoutReadingTheFolder) {
    for (const char* name : {"skr01.dta", "SKH01.DTA", "skj09.dta", "sk02.dta"}) WriteBytes(Data / name, "x");
    Settle();
    EXPECT_EQ(MapHostPath("D:\\DATA\\^sk03.dta"), Host("^sk03.dta"));
    tSystemCalls calls = TraceSystemCalls([&] {
        DeleteFiles("D:\\DATA\\skr01.dta");
        DeleteFiles("D:\\DATA\\skh01.dta");  // spelt otherwise on disk
        DeleteFiles("D:\\DATA\\skx01.dta");  // not there
        tHostFile journal;
        bool done = journal.Open("D:\\DATA\\skj01.dta", O_CREAT | O_WRONLY) == 0 &&
                    MapHostPath("D:\\DATA\\SKJ01.DTA") == Host("skj01.dta") &&
                    MapHostPath("D:\\DATA\\SKJ09.DTA") == Host("skj09.dta") &&
                    WriteFileAtomically("D:\\DATA\\SK02.DTA", "new") == 0 &&
                    MapHostPath("D:\\DATA\\^sk02.dta") == Host("^sk02.dta");
        DeleteFiles("D:\\DATA\\SKJ01.DTA");
        return done && MapHostPath("D:\\DATA\\SKJ01.dta") == Host("SKJ01.dta");
    });
    EXPECT_TRUE(calls.WorkDone);
    EXPECT_EQ(calls.FolderReads, 0);
    EXPECT_LT(calls.Lookups, 60);
    for (const char* gone : {"skr01.dta", "SKH01.DTA", "skj01.dta"}) EXPECT_FALSE(fs::exists(Data / gone)) << gone;
    EXPECT_EQ(ReadBytes(Data / "sk02.dta"), "new");
    EXPECT_TRUE(Log.Log.empty());
}

// Another workstation's change is seen at the next look-up, also after this process's own
// changes, and also when it came just before one of them.
TEST_F(LargeDataFolderTest, OwnChangesNeverHideAnotherWorkstationsName) {
    auto elsewhere = [](const std::function<void()>& change) {
        pid_t child = fork();
        if (child == 0) {
            change();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    };
    Settle();
    EXPECT_EQ(MapHostPath("D:\\DATA\\OWN1.DTA"), Host("OWN1.DTA"));
    tHostFile own;
    ASSERT_EQ(own.Open("D:\\DATA\\own1.dta", O_CREAT | O_WRONLY), 0);
    elsewhere([&] { WriteBytes(Data / "Third.DTA", "x"); });
    EXPECT_EQ(MapHostPath("D:\\DATA\\THIRD.dta"), Host("Third.DTA"));
    Settle();
    EXPECT_EQ(MapHostPath("D:\\DATA\\FOURTH.dta"), Host("FOURTH.dta"));
    elsewhere([&] { WriteBytes(Data / "Fourth.DTA", "x"); });
    DeleteFiles("D:\\DATA\\OWN1.DTA");
    EXPECT_EQ(MapHostPath("D:\\DATA\\FOURTH.dta"), Host("Fourth.DTA"));
    EXPECT_EQ(MapHostPath("D:\\DATA\\OWN1.DTA"), Host("OWN1.DTA"));
}

// A mask's listing looks up only the names that match it, and a pinned folder, as the start-up
// pins the data folder for its recoveries, is read once for all its listings, however recently
// it changed; what this process and another change meanwhile shows in them, and after.
TEST_F(LargeDataFolderTest, MaskedListingsLookUpOnlyTheirNamesAndAPinnedFolderIsReadOnce) {
    for (const char* name : {"SORT1.WRK", "sort2.wrk", "skh01.dta", "sk03.dta", ".ravoro-sk03.dta-77-0.tmp", "~PV1.swt"})
        WriteBytes(Data / name, "x");
    tSystemCalls oneRead = TraceSystemCalls([] { return ListFileEntries("D:\\DATA\\skh*.dta").size() == 1; });
    EXPECT_TRUE(oneRead.WorkDone);
    EXPECT_GT(oneRead.FolderReads, 0);
    EXPECT_LT(oneRead.Lookups, 10);
    auto switchTemporaries = [] {
        std::vector<std::string> names;
        for (const tFolderEntry& entry : FolderEntries("D:\\DATA\\", "~pv*.SWT")) names.push_back(entry.Name);
        std::sort(names.begin(), names.end());
        return names;
    };
    tSystemCalls pinned = TraceSystemCalls([&] {
        bool done = false;
        {
            tPinnedFolderNames folder(MapHostPath("D:\\DATA\\"));
            DeleteFiles("D:\\DATA\\SORT*.WRK");
            RemoveReplacementLeftovers("D:\\DATA\\sk03.dta");
            WriteBytes(Data / "~PV2.swt", "x");  // another workstation's, after the pin
            tHostFile own;
            done = own.OpenHost(Host("~PV3.swt"), O_CREAT | O_WRONLY) == 0 &&
                   ListFileEntries("D:\\DATA\\sort*.wrk").empty() &&
                   FolderEntries("D:\\DATA\\", ".ravoro-*.tmp").empty() &&
                   switchTemporaries() == std::vector<std::string>{"~PV1.swt", "~PV2.swt", "~PV3.swt"};
        }
        WriteBytes(Data / "~PV4.swt", "x");
        return done && switchTemporaries().size() == 4;
    });
    EXPECT_TRUE(pinned.WorkDone);
    EXPECT_EQ(pinned.FolderReads, oneRead.FolderReads);
    EXPECT_LT(pinned.Lookups, 40);
    EXPECT_FALSE(fs::exists(Data / "sort2.wrk"));
    EXPECT_FALSE(fs::exists(Data / ".ravoro-sk03.dta-77-0.tmp"));
}

// The bytes of a file: every step of 64 KB a letter of its own.
std::string Stepped(int steps) {
    std::string bytes;
    for (int i = 0; i < steps; ++i) bytes.append(64 * 1024, static_cast<char>('a' + i));
    return bytes;
}

// Descriptors of this process on the deleted file.
int DescriptorsOnDeleted(const fs::path& file) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target.string() == file.string() + " (deleted)") ++count;
    }
    return count;
}

TEST_F(FileHelpersTest, HeldContentOutlivesTheNameUntilItsRelease) {
    const fs::path file = Data / "BIG.WRK";
    for (bool background : {true, false}) {
        WriteBytes(file, Stepped(2));
        {
            tHostFile open;
            ASSERT_EQ(open.Open("D:\\DATA\\BIG.WRK", O_RDWR), 0);
            tHeldContent content(open, 64 * 1024);
            content.FreeBefore(64 * 1024);  // a step in flight, or done, at the release
            open.Close();
            DeleteFiles("D:\\DATA\\BIG.WRK");
            EXPECT_FALSE(fs::exists(file));
            EXPECT_GE(DescriptorsOnDeleted(file), 1);  // and the step's own while it runs
            if (background) content.ReleaseInBackground();  // else left, as by an exception
        }
        WaitForBackgroundReleases();
        EXPECT_EQ(DescriptorsOnDeleted(file), 0) << background;
    }
}

// Whether the folder's file system punches holes; a test of the freed bytes needs it.
bool PunchesHoles(const fs::path& folder) {
    const fs::path probe = folder / "PROBE.WRK";
    WriteBytes(probe, std::string(8192, 'p'));
    int fd = ::open(probe.c_str(), O_RDWR);
    bool punched = fd >= 0 && ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, 4096) == 0;
    if (fd >= 0) ::close(fd);
    fs::remove(probe);
    return punched;
}

// Whole steps before the offsets given are freed and read as zeros, the rest as it was; a holder
// left without its release (an exception) takes the damaged file's name with it.
TEST_F(FileHelpersTest, FreedStepsReadAsZerosAndTheNameGoesWithAStop) {
    if (!PunchesHoles(Data)) GTEST_SKIP() << "the file system punches no holes";
    const fs::path file = Data / "BIG.WRK";
    const std::string bytes = Stepped(10);
    WriteBytes(file, bytes);
    {
        tHostFile open;
        ASSERT_EQ(open.Open("D:\\DATA\\BIG.WRK", O_RDWR), 0);
        tHeldContent content(open, 64 * 1024);
        content.FreeBefore(2 * 64 * 1024 + 100);
        content.FreeBefore(3 * 64 * 1024 - 1);  // no whole step more
        content.FreeBefore(3 * 64 * 1024 + 1);
        WaitForBackgroundReleases();
        std::string now = ReadBytes(file);
        ASSERT_EQ(now.size(), bytes.size());
        EXPECT_EQ(now.substr(0, 3 * 64 * 1024), std::string(3 * 64 * 1024, '\0'));
        EXPECT_EQ(now.substr(3 * 64 * 1024), bytes.substr(3 * 64 * 1024));
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(DescriptorsOnDeleted(file), 0);
}

// Nothing freed, by an offset short of a step or a descriptor the file system may not punch
// through: a holder left without its release keeps the file, name and bytes.
TEST_F(FileHelpersTest, AFileWithNothingFreedStaysWhole) {
    struct Case {
        int flags;
        int64_t offset;
    };
    const fs::path file = Data / "BIG.WRK";
    const std::string bytes = Stepped(4);
    for (const Case& c : std::vector<Case>{{O_RDWR, 64 * 1024 - 1}, {O_RDONLY, 3 * 64 * 1024}}) {
        WriteBytes(file, bytes);
        {
            tHostFile open;
            ASSERT_EQ(open.Open("D:\\DATA\\BIG.WRK", c.flags), 0);
            tHeldContent content(open, 64 * 1024);
            content.FreeBefore(c.offset);
            content.FreeBefore(c.offset);
        }
        EXPECT_EQ(ReadBytes(file), bytes) << c.offset;
    }
}

// A workstation test forks while the release may still run: the child, which has not got that
// thread, must not wait for it, also when its exit runs the static destructors.
TEST_F(FileHelpersTest, AForkedChildDoesNotWaitForTheParentsRelease) {
    const fs::path file = Data / "BIG.WRK";
    WriteBytes(file, std::string(1 << 20, 'x'));
    tHostFile open;
    ASSERT_EQ(open.Open("D:\\DATA\\BIG.WRK", O_RDONLY), 0);
    tHeldContent content(open);
    open.Close();
    DeleteFiles("D:\\DATA\\BIG.WRK");
    content.ReleaseInBackground();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);  // a wait for the missing thread ends the child by the signal
        WaitForBackgroundReleases();
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    WaitForBackgroundReleases();
    EXPECT_EQ(DescriptorsOnDeleted(file), 0);
}

TEST_F(FileHelpersTest, MakeDirPathCreatesEveryFolderButNotTheFile) {
    MakeDirPath("D:\\DATA\\ARCHIV\\2026\\X.DTA");
    EXPECT_TRUE(fs::is_directory(Data / "ARCHIV" / "2026"));
    EXPECT_FALSE(fs::exists(Data / "ARCHIV" / "2026" / "X.DTA"));
    MakeDirPath("D:\\DATA\\ARCHIV\\2026\\X.DTA");  // again: nothing changes, nothing shown
    EXPECT_TRUE(Log.Log.empty());
}

std::vector<std::string> Slots(const std::vector<unsigned char>& bytes, int size, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.emplace_back(reinterpret_cast<const char*>(&bytes[i * size + 1]), bytes[i * size]);
    return texts;
}

TEST_F(FileHelpersTest, ListFilesKeepsDigitPlacesSortsAndCuts) {
    for (const char* name : {"SK031234.DTA", "SK030001.DTA", "SK03ABCD.DTA"}) WriteBytes(Data / name, "x");
    WriteBytes(Data / "SK039999.DTA", "");  // empty files are never listed
    std::vector<unsigned char> slots(10 * 20);
    int count = ListFiles("D:\\DATA\\SK03####.DTA", slots.data(), 20, 10);
    EXPECT_EQ(Slots(slots, 20, count), (std::vector<std::string>{"SK030001.DTA", "SK031234.DTA"}));

    EXPECT_EQ(ListFiles("D:\\DATA\\SK03*.DTA", slots.data(), 20, 2), 2);

    // A slot of 8 bytes holds 7 characters; kind 1 adds "|" and twelve digits.
    count = ListFiles("D:\\DATA\\SK030001.DTA", slots.data(), 8, 10);
    EXPECT_EQ(Slots(slots, 8, count), std::vector<std::string>{"SK03000"});
    count = ListFiles("D:\\DATA\\SK030001.DTA", slots.data(), 10000 + 40, 10);
    ASSERT_EQ(count, 1);
    std::string entry = Slots(slots, 40, 1)[0];
    ASSERT_EQ(entry.size(), 12u + 1 + 12);
    EXPECT_EQ(entry.substr(0, 13), "SK030001.DTA|");
    EXPECT_EQ(entry.find_first_not_of("0123456789", 13), std::string::npos);
}

TEST_F(FileHelpersTest, ListFileEntriesTakesEmptyFilesTooInNameOrder) {
    for (const char* name : {"dfdB.dta", "DFDA.DTA", "DFD0.DTA"}) WriteBytes(Data / name, "xy");
    WriteBytes(Data / "DFD1.DTA", "");
    fs::create_directories(Data / "DFD2.DTA");
    std::vector<std::pair<std::string, int64_t>> listed;
    for (const tFolderEntry& entry : ListFileEntries("D:\\DATA\\dfd*.dta")) listed.emplace_back(entry.Name, entry.Size);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, int64_t>>{
                          {"DFD0.DTA", 2}, {"DFD1.DTA", 0}, {"DFDA.DTA", 2}, {"dfdB.dta", 2}}));
}

TEST_F(FileHelpersTest, ListDirsListsFoldersOnly) {
    fs::create_directories(Data / "FIRMA2");
    fs::create_directories(Data / "FIRMA1");
    WriteBytes(Data / "FIRMA3", "a file");
    std::vector<unsigned char> slots(5 * 13);
    int count = ListDirs("D:\\DATA\\FIRMA*", slots.data(), 13, 5);
    EXPECT_EQ(Slots(slots, 13, count), (std::vector<std::string>{"FIRMA1", "FIRMA2"}));
}

TEST_F(FileHelpersTest, ReadFirstLineTakesTheLineOrNothing) {
    WriteBytes(Start / "one.txt", "D:\\FIRMY\\ALFA\r\nsecond\r\n");
    WriteBytes(Start / "lf.txt", "unix line\nsecond\n");
    EXPECT_EQ(ReadFirstLine("one.txt"), "D:\\FIRMY\\ALFA");
    EXPECT_EQ(ReadFirstLine("lf.txt"), "unix line");
    EXPECT_EQ(ReadFirstLine("missing.txt"), "");
    EXPECT_TRUE(Log.Log.empty());
}

TEST_F(FileHelpersTest, RunHiddenStartsTheProgramWithoutAShellAndChecksTheStart) {
    std::string target = (Data / "made by touch; not a shell").string();
    EXPECT_EQ(RunHidden("touch", {target}), 0);
    EXPECT_EQ(Clock.MonotonicMs(), 500);
    for (int i = 0; i < 200 && !fs::exists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(RunHidden("ravoro-no-such-program", {}), 2);
}

}  // namespace
