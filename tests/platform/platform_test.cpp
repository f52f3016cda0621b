/*
 * Checks the platform layer through its public calls: code page conversion, a clock that moves on
 * request, errno translation, the mapping of DOS-style paths to host paths, the drive table and
 * the message sink. The path tests share a fixture that points drive D and the bare backslash at a
 * folder of its own and drops the drive table afterwards. The clock and the sinks are replaced by
 * scoped objects, which the calls then reach through TheClock() and Messages(). The drive table,
 * the current folder and the environment belong to the whole process, so a test that changes one
 * has to put it back.
 */
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(Codepage, CzechTextRoundTripsAndEveryByteSurvives) {
    std::string text = "Příliš žluťoučký kůň úpěl ďábelské ódy"_cp;
    // One byte for each character, spaces included; the same text in UTF-8 is longer, because each
    // accented letter takes two bytes there.
    EXPECT_EQ(text.size(), 38u);
    EXPECT_EQ(static_cast<unsigned char>(text[1]), 0xF8);  // ř
    EXPECT_EQ(Cp1250ToUtf8(text), "Příliš žluťoučký kůň úpěl ďábelské ódy");
    std::string all;
    // Covers NUL, the control characters and the byte values to which cp1250 assigns no letter;
    // these too must come back unchanged.
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
    // A character outside the code page becomes a single question mark, although it takes three
    // bytes in UTF-8.
    EXPECT_EQ(Utf8ToCp1250("日"), "?");
}

TEST(Clock, VirtualTimeMovesOnlyWhenToldAndCrossesMidnight) {
    // Half a second before the new year: 59.500 s plus the 700 ms slept is 60.200 s, which carries
    // through every field up to the year and leaves 200 ms.
    tVirtualClock clock({2026, 12, 31, 23, 59, 59, 500});
    tScopedClock scoped(clock);
    int advances = 0;
    clock.OnAdvance = [&](int64_t) { ++advances; };
    TheClock().SleepMs(700);
    tDateTime now = TheClock().Now();
    EXPECT_EQ(now.Year, 2027);
    EXPECT_EQ(now.Day, 1);
    EXPECT_EQ(now.Millisecond, 200);
    EXPECT_EQ(TheClock().MonotonicMs(), 700);
    EXPECT_EQ(advances, 1);
    // Short sleeps move the time once they make up a whole millisecond.
    for (int i = 0; i < 3; ++i) TheClock().SleepUs(400);
    // The sleeps add up to 400, 800 and 1200 µs, so only the third moves the clock, from 700 to
    // 701 ms, and the callback runs once for all three.
    EXPECT_EQ(TheClock().MonotonicMs(), 701);
    EXPECT_EQ(advances, 2);
}

TEST(IoError, ErrnoMapsToTheNumbersTheUserSees) {
    fs::path dir = fs::temp_directory_path() / "ravoro_ioerror";
    fs::create_directories(dir);
    // ENOENT alone does not tell a missing file from a missing folder, so the path goes along: the
    // folder of missing.dta exists, while nofolder does not.
    EXPECT_EQ(ErrorNumberFromErrno(ENOENT, (dir / "missing.dta").string()), kErrFileMissing);
    EXPECT_EQ(ErrorNumberFromErrno(ENOENT, (dir / "nofolder" / "x.dta").string()), kErrFolderMissing);
    EXPECT_EQ(ErrorNumberFromErrno(EACCES), kErrAccessDenied);
    EXPECT_EQ(ErrorNumberFromErrno(EAGAIN), kErrSharingViolation);
    fs::remove_all(dir);
}

class HostPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("ravoro_hostpath_" + std::to_string(getpid()));
        fs::create_directories(root / "DATA");
        SetDriveRoot('D', root.string());
        // The backslash entry serves paths that start with a separator and name no drive.
        SetDriveRoot('\\', root.string());
    }
    void TearDown() override {
        fs::remove_all(root);
        // Without this the roots set for one test would still be in force in the next, pointing at
        // a deleted folder.
        ResetDriveTable();
    }
    fs::path root;
};

TEST_F(HostPathTest, MapsDrivesSeparatorsAndFindsNamesRegardlessOfCase) {
    std::ofstream(root / "DATA" / "SK03.DTA") << "x";
    std::ofstream(root / "DATA" / "sk01h.dta") << "x";
    fs::create_directories(root / "DATA" / "Par");
    const std::string base = root.string();
    struct Case {
        std::string program, host;
    };
    // A part found on disk takes the case it has there, and a part not found keeps the spelling
    // asked for, as NEW.DTA and NOWHERE\Sk03.dta show. Z has no root set and starts at "/". A
    // relative path without ".." stays relative, and a closing separator is kept.
    const std::vector<Case> cases = {
        {"D:\\DATA\\sk03.dta", base + "/DATA/SK03.DTA"},
        {"d:\\data\\SK01H.DTA", base + "/DATA/sk01h.dta"},
        {"D:\\DATA\\", base + "/DATA/"},
        {"D:\\data\\par\\okna2.par", base + "/DATA/Par/okna2.par"},
        {"D:\\DATA\\NEW.DTA", base + "/DATA/NEW.DTA"},
        {"D:\\NOWHERE\\Sk03.dta", base + "/NOWHERE/Sk03.dta"},
        {"\\DATA\\sk03.dta", base + "/DATA/SK03.DTA"},
        {"Z:\\x\\y.txt", "/x/y.txt"},
        {"par\\okna2.par", "par/okna2.par"},
        {"D:\\..\\..\\etc\\passwd", base + "/etc/passwd"},  // ".." stops at the drive's root
        {"D:\\DATA\\..\\..\\DATA\\.\\sk03.dta", base + "/DATA/SK03.DTA"},
        {"\\..\\DATA\\sk03.dta", base + "/DATA/SK03.DTA"},
    };
    for (const auto& c : cases) EXPECT_EQ(MapHostPath(c.program), c.host) << c.program;
}

TEST_F(HostPathTest, CzechNamesFoldWithTheirCapitals) {
    // The name on disk is UTF-8 and the one asked for is cp1250, so the lookup has to convert as
    // well as fold letters beyond ASCII.
    std::ofstream(root / "DATA" / "Čeština.TXT") << "x";
    EXPECT_EQ(MapHostPath("D:\\DATA\\čEŠTINA.txt"_cp), root.string() + "/DATA/Čeština.TXT");
}

// Another workstation changes the folder between two lookups of this one.
TEST_F(HostPathTest, NamesFoundEarlierNeverHideAChangeOfTheFolder) {
    const std::string base = root.string();
    // Makes the change in a forked child, so nothing in this process is told of it, and waits for
    // the child, so the change is complete before the next lookup.
    auto elsewhere = [](const std::function<void()>& change) {
        pid_t child = fork();
        if (child == 0) {
            change();
            // Leaves the child at once; returning would run the rest of the test and the fixture's
            // TearDown a second time.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    };
    std::ofstream(root / "DATA" / "FOT.tab") << "x";
    for (int i = 0; i < 50; ++i) std::ofstream(root / "DATA" / ("F" + std::to_string(i) + ".DTA")) << "x";
    // Reads the folder before any change, so the lookups below would go wrong if they relied on
    // names found here.
    EXPECT_EQ(MapHostPath("D:\\data\\fot.tab"), base + "/DATA/FOT.tab");

    elsewhere([&] { std::ofstream(root / "DATA" / "Novy.DTA") << "x"; });
    EXPECT_EQ(MapHostPath("D:\\DATA\\NOVY.dta"), base + "/DATA/Novy.DTA") << "created under another case";

    elsewhere([&] { fs::rename(root / "DATA" / "FOT.tab", root / "DATA" / "FOT.old"); });
    // Nothing matches any more, so the file name comes back as it was asked for, while DATA is
    // still found.
    EXPECT_EQ(MapHostPath("D:\\DATA\\fot.tab"), base + "/DATA/fot.tab") << "renamed away";
    elsewhere([&] { fs::rename(root / "DATA" / "FOT.old", root / "DATA" / "Fot.Tab"); });
    EXPECT_EQ(MapHostPath("D:\\DATA\\fot.tab"), base + "/DATA/Fot.Tab");

    elsewhere([&] { fs::remove_all(root / "DATA"); });
    // With the folder gone its own name keeps the asked spelling too, hence the lower-case "data".
    EXPECT_EQ(MapHostPath("D:\\data\\fot.tab"), base + "/data/fot.tab") << "the folder is gone";
}

// The same changes in a folder that had not changed for an hour, whose listing is then
// remembered with its modification time: each is seen at the next lookup.
TEST_F(HostPathTest, ASettledFolderIsReadAgainOnceAnotherProcessChangesIt) {
    const std::string base = root.string();
    std::ofstream(root / "DATA" / "FOT.tab") << "x";
    auto elsewhere = [&](const std::function<void()>& change, const std::string& before) {
        timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        // Sets the modification time of DATA back an hour, so the change made by the child gives
        // the folder a clearly different time. ASSERT_EQ leaves the function by a plain return, so
        // the lambda has to return void.
        ASSERT_EQ(utimensat(AT_FDCWD, (root / "DATA").c_str(), hourAgo, 0), 0);
        // Two lookups under different names come before the change: the first checks what the
        // previous case left behind, the second asks again in the same unchanged folder.
        EXPECT_EQ(MapHostPath("D:\\DATA\\NOVY.dta"), base + before);
        EXPECT_EQ(MapHostPath("D:\\data\\fot.TAB"), base + "/DATA/FOT.tab");
        pid_t child = fork();
        if (child == 0) {
            change();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    };
    struct Case {
        std::function<void()> change;
        std::string before, after;  // of D:\DATA\NOVY.dta
    };
    // The order matters: each case starts from the folder its predecessor left, so its "before"
    // equals the previous "after".
    const std::vector<Case> cases = {
        {[&] { std::ofstream(root / "DATA" / "Novy.DTA") << "x"; }, "/DATA/NOVY.dta", "/DATA/Novy.DTA"},
        {[&] { fs::rename(root / "DATA" / "Novy.DTA", root / "DATA" / "novy.old"); }, "/DATA/Novy.DTA",
         "/DATA/NOVY.dta"},
        {[&] { fs::rename(root / "DATA" / "novy.old", root / "DATA" / "nOVY.dta"); }, "/DATA/NOVY.dta",
         "/DATA/nOVY.dta"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        elsewhere(cases[i].change, cases[i].before);
        EXPECT_EQ(MapHostPath("D:\\DATA\\NOVY.dta"), base + cases[i].after) << "change " << i;
    }
}

// Worker threads map names while others fill and empty the remembered names.
TEST_F(HostPathTest, ThreadsFindMisCasedNamesAtOnce) {
    constexpr int kFolders = 80, kThreads = 4;
    for (int f = 0; f < kFolders; ++f) {
        fs::create_directories(root / ("F" + std::to_string(f)));
        std::ofstream(root / ("F" + std::to_string(f)) / "SK03.DTA") << "x";
    }
    std::vector<std::thread> threads;
    // One counter for each thread, so they need no lock; they are read only after the threads have
    // been joined.
    std::vector<int> wrong(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (int f = (t * 7) % kFolders, n = 0; n < kFolders; ++n, f = (f + 1) % kFolders) {
                    std::string folder = "F" + std::to_string(f);
                    wrong[t] += MapHostPath("D:\\" + folder + "\\sk03.dta") != root.string() + "/" + folder + "/SK03.DTA";
                }
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST_F(HostPathTest, DriveTableIsReadFromTheSettingsFile) {
    fs::path table = root / "drives.conf";
    std::ofstream(table) << "# drives\nE=/mnt/e\r\n"
                            "D = /srv/d \n"
                            "g:=/srv/g\t\n"
                            "\\=/srv/root\n"
                            "\n"
                            "H=~/data\n"
                            "I=data\n"
                            "JK=/srv/jk\n"
                            "L /srv/l\n";
    LoadDriveTable(table.string());
    EXPECT_EQ(MapHostPath("E:\\A\\b.dta"), "/mnt/e/A/b.dta");
    EXPECT_EQ(MapHostPath("D:\\b.dta"), "/srv/d/b.dta");
    EXPECT_EQ(MapHostPath("G:\\b.dta"), "/srv/g/b.dta");
    EXPECT_EQ(MapHostPath("\\b.dta"), "/srv/root/b.dta");
    // The letters come sorted and in capitals; the backslash entry works but is not listed among
    // them.
    EXPECT_EQ(DriveTableLetters(), "DEG") << "refused lines map nothing";
    std::vector<std::string> problems = DriveTableProblems();
    ASSERT_EQ(problems.size(), 4u);
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_NE(problems[i].find("drives.conf line " + std::to_string(7 + i) + ": "), std::string::npos) << problems[i];

    setenv("RAVORO_DRIVES", (root / "missing.conf").c_str(), 1);
    // Drops the table loaded above, so that the problems reported next are those of the file the
    // variable names.
    ResetDriveTable();
    problems = DriveTableProblems();
    unsetenv("RAVORO_DRIVES");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("missing.conf"), std::string::npos) << problems[0];
}

// With a table in force a drive it does not list does not exist: a file there is neither
// created nor opened, whoever runs the program, and the first use names the drive. Without a
// table file every drive stays at "/".
TEST_F(HostPathTest, ADriveTheTableDoesNotListIsAnErrorThatNamesIt) {
    tRecordingMessages log;
    // Has to be in place before the first use of drive E, as that is when the warning is given.
    tScopedMessageSink scoped(log);
    fs::path table = root / "drives.conf";
    std::ofstream(table) << "D=" << root.string() << "\n";
    LoadDriveTable(table.string());
    const std::string name = "ravoro-unlisted-" + std::to_string(::getpid());
    std::string host = MapHostPath("E:\\" + name + "\\a.txt");
    // rfind with position 0 can match only at the very start, so a result other than 0 means the
    // path does not lead to that name directly under "/".
    EXPECT_NE(host.rfind("/" + name, 0), 0u) << host;
    EXPECT_NE(::mkdir(MapHostPath("E:\\" + name).c_str(), 0777), 0);
    // errno still belongs to the failed mkdir; another system call in between could overwrite it.
    EXPECT_EQ(ErrorNumberFromErrno(errno), kErrFolderMissing);
    int fd = ::open(host.c_str(), O_CREAT | O_WRONLY, 0666);
    EXPECT_LT(fd, 0);
    EXPECT_EQ(ErrorNumberFromErrno(errno, host), kErrFolderMissing);
    if (fd >= 0) ::close(fd);
    EXPECT_FALSE(fs::exists("/" + name));
    // Finds something only if a check above has failed, and then keeps it from staying behind in
    // the root of the machine.
    fs::remove_all("/" + name);
    // Drive E was mapped twice by now, yet it is warned about once.
    EXPECT_EQ(log.Log, std::vector<std::string>{"warning: " + "Jednotka E: není v tabulce jednotek"_cp});
    EXPECT_EQ(MapHostPath("D:\\x.dta"), root.string() + "/x.dta");

    // Loading a file that does not exist leaves no table in force, so drive E is back at "/".
    LoadDriveTable((root / "no-such-table.conf").string());
    EXPECT_EQ(MapHostPath("E:\\" + name + "\\a.txt"), "/" + name + "/a.txt");
}

// A relative path is taken from the start folder; its ".." stops at the root of the drive that
// holds the start folder, or at the start folder itself when no drive of the table does.
TEST_F(HostPathTest, RelativeStepsUpStayOnTheStartFoldersDrive) {
    fs::create_directories(root / "start");
    std::ofstream(root / "DATA" / "SK03.DTA") << "x";
    // The current folder is reported with links resolved, so the expected paths have to be
    // resolved as well.
    const std::string base = fs::canonical(root).string();
    fs::path saved = fs::current_path();
    fs::current_path(root / "start");
    struct Case {
        std::string program, host;
    };
    // The start folder is one level below the drive's root: the first ".." reaches the root and
    // further ones are dropped. In the fourth case data is entered and left again, and the
    // remaining ".." has nowhere to go. Dots inside a name, as in x..y, are no step.
    const std::vector<Case> cases = {
        {"..\\DATA\\sk03.dta", base + "/DATA/SK03.DTA"},
        {"..\\..\\etc\\", base + "/etc/"},
        {"..\\..\\..\\..\\..\\..\\etc\\passwd", base + "/etc/passwd"},
        {"..\\data\\..\\..\\etc\\", base + "/etc/"},
        {"par\\okna2.par", "par/okna2.par"},
        {"x..y\\..a", "x..y/..a"},
    };
    for (const auto& c : cases) EXPECT_EQ(MapHostPath(c.program), c.host) << c.program;

    // The start folder on no drive: the first such path says why "..\" leads nowhere.
    tRecordingMessages log;
    tScopedMessageSink scoped(log);
    // Drive D now begins at DATA, which does not hold the start folder, so ".." stops at the start
    // folder itself.
    std::ofstream(root / "drives.conf") << "D=" << base << "/DATA\n";
    LoadDriveTable((root / "drives.conf").string());
    EXPECT_EQ(MapHostPath("..\\..\\etc\\"), base + "/start/etc/");
    EXPECT_EQ(MapHostPath("..\\data\\"), base + "/start/data/");
    // Two paths with steps up were mapped, but the warning is given once.
    EXPECT_EQ(log.Log, std::vector<std::string>{"warning: " + "Startovní složka "_cp + base + "/start neleží na žádné "
                                                "jednotce tabulky jednotek "_cp + (root / "drives.conf").string()});
    // Has to come before TearDown, which deletes the folder the process is standing in.
    fs::current_path(saved);
}

TEST(Messages, RecordingSinkLogsAndAnswersInOrder) {
    tRecordingMessages sink;
    tScopedMessageSink scoped(sink);
    // One answer for two questions: the first takes it, and a question with no answer left counts
    // as "no".
    sink.Answers = {true};
    Messages().ShowMessage("a");
    EXPECT_TRUE(Messages().AskYesNo("q1"));
    EXPECT_FALSE(Messages().AskYesNo("q2"));
    Messages().Beep();
    EXPECT_EQ(sink.Log, (std::vector<std::string>{"message: a", "ask: q1", "ask: q2", "beep"}));
}

}  // namespace
