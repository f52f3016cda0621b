// FOT.tab when things go wrong: workstations killed while holding locks, tables of a wrong
// length or full of garbage.
#include "workstations.h"

#include "runtime/locks.h"
#include "runtime/share_table.h"

#include <csignal>

namespace {

std::string Entry(const std::string& name, const std::string& user, char mode) {
    return "\x0C" + (name + std::string(12, ' ')).substr(0, 12) + "\x04" + (user + "    ").substr(0, 4) + "\x01" +
           std::string(1, mode);
}

std::string FreeEntries(int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += Entry("", "", ' ');
    return all;
}

class ShareTableFaultsTest : public RuntimeTest {
protected:
    tFastClock Fast;
    tScopedClock UseFast{Fast};

    // Whether a workstation of user code gets the exclusive lock within realMs.
    bool LocksWithin(const std::string& code, const std::string& path, int realMs) {
        tSignal locked;
        pid_t pid = StartWorkstation(code, [&] {
            LockFile(path, "W");
            locked.Raise();
        });
        bool got = locked.Wait(realMs);
        if (!got) ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return got;
    }
};

TEST_F(ShareTableFaultsTest, TheLocksOfAKilledWorkstationGoAndTheProtocolNamesThem) {
    tSignal held;
    pid_t killed = StartWorkstation("02", [&] {
        LockFile("D:\\DATA\\+TEST.DTA", "W");  // killed in the middle of an append
        LockFile("D:\\DATA\\TEST.DTA", "");
        held.Raise();
        ::pause();
    });
    ASSERT_TRUE(held.Wait(10000));
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    EXPECT_TRUE(LocksWithin("03", "D:\\DATA\\+TEST.DTA", 20000));
    EXPECT_TRUE(LocksWithin("04", "D:\\DATA\\TEST.DTA", 20000));
    std::string protocol = ReadBytes(Data / "PROTOKOL.PRT");
    EXPECT_NE(protocol.find("Zrušen zámek skončené stanice +TEST.DTA    W 02"_cp), std::string::npos);
    EXPECT_NE(protocol.find("Zrušen zámek skončené stanice TEST.DTA     R 02"_cp), std::string::npos);
}

// The user of a crashed workstation starts again: the locks it left are its own user's, which
// no session byte tells apart, so the first workstation of the user after the crash frees them.
// A second workstation of a user who is still running frees nothing.
TEST_F(ShareTableFaultsTest, TheSameUserStartedAgainTakesOverTheLocksItsCrashLeft) {
    tSignal held, done;
    pid_t killed = StartWorkstation("02", [&] {
        LockFile("D:\\DATA\\ZAPIS P-V", "W");
        held.Raise();
        ::pause();
    });
    ASSERT_TRUE(held.Wait(10000));
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    pid_t running = StartWorkstation("02", [&] {
        LockFile("D:\\DATA\\ZAPIS P-V", "W");
        held.Raise();
        done.Wait(20000);
    });
    ASSERT_TRUE(held.Wait(20000));
    EXPECT_NE(ReadBytes(Data / "PROTOKOL.PRT").find("Zrušen zámek skončené stanice ZAPIS P-V    W 02"_cp),
              std::string::npos);
    EXPECT_FALSE(LocksWithin("02", "D:\\DATA\\ZAPIS P-V", 500));
    done.Raise();
    EXPECT_TRUE(Finished(running));
}

TEST_F(ShareTableFaultsTest, TheLocksOfRunningWorkstationsAndOfOtherProgramsStay) {
    tSignal held, done;
    pid_t running = StartWorkstation("02", [&] {
        LockFile("D:\\DATA\\TEST.DTA", "W");
        held.Raise();
        done.Wait(20000);
    });
    ASSERT_TRUE(held.Wait(10000));
    EXPECT_FALSE(LocksWithin("03", "D:\\DATA\\TEST.DTA", 500));
    done.Raise();
    EXPECT_TRUE(Finished(running));
    // An entry of another program of the suite: it keeps no session byte, so it is never stale.
    WriteBytes(Data / "FOT.tab", Entry("OF.DTA", "05", 'W') + FreeEntries(98));
    EXPECT_FALSE(LocksWithin("03", "D:\\DATA\\OF.DTA", 500));
}

TEST_F(ShareTableFaultsTest, AShortTableIsReadAndAGarbledOneNamedWithTheWaitingChoice) {
    // 1000 bytes: the 50 entries it holds count; the next write stores all 99.
    WriteBytes(Data / "FOT.tab", Entry("SK01H.DTA", "03", 'R') + FreeEntries(49));
    LockFile("D:\\DATA\\SK03.DTA", "W");
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "FOT.tab"),
                          Entry("SK01H.DTA", "03", 'R') + Entry("SK03.DTA", "01", 'W') + FreeEntries(97)));
    EXPECT_EQ(TimedMessages(Log), 0);

    const std::string damaged = "timed 1000: " + "Tabulka sdílení souborů D:\\DATA\\FOT.tab je poškozená: "
                                                 "správce ji smaže, když nikdo nepracuje"_cp;
    for (std::size_t size : {1000u, 1980u}) {
        std::string garbage;
        for (std::size_t i = 0; i < size; ++i) garbage += static_cast<char>(i * 37 % 251);
        WriteBytes(Data / "FOT.tab", garbage);
        tWaitAnswers answers;
        answers.WaitAnswers = {false, true};  // the user waits once, then ends the wait
        tScopedMessageSink scoped(answers);
        LockFile("D:\\DATA\\SK03.DTA", "W");
        EXPECT_EQ(answers.Log, (std::vector<std::string>{damaged, damaged})) << size;
        EXPECT_EQ(ReadBytes(Data / "FOT.tab"), garbage);
    }
}

}  // namespace

namespace {

// The user right-clicks every waiting window and chooses to ignore the protection; the third
// time, the administrator has replaced the damaged table.
class tIgnoringUser : public tRecordingMessages {
public:
    explicit tIgnoringUser(fs::path table) : Table(std::move(table)) {}
    bool ShowWaitWindow(const std::string& text, int milliseconds) override {
        ShowTimedMessage(text, milliseconds);
        if (++Waits == 3) WriteBytes(Table, FreeEntries(99));
        return true;
    }
    int Waits = 0;

private:
    fs::path Table;
};

TEST_F(ShareTableFaultsTest, AnUnskippableLockIsWaitedForWhateverTheUserChooses) {
    std::string garbage;
    for (int i = 0; i < 1980; ++i) garbage += static_cast<char>(i * 37 % 251);
    WriteBytes(Data / "FOT.tab", garbage);
    tIgnoringUser user(Data / "FOT.tab");
    tScopedMessageSink scoped(user);
    {
        tUnskippableLock posting("D:\\DATA\\ZAPIS P-V");
        EXPECT_EQ(user.Waits, 3);
        EXPECT_TRUE(SameBytes(ReadBytes(Data / "FOT.tab"), Entry("ZAPIS P-V", "01", 'W') + FreeEntries(98)));
    }
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "FOT.tab"), FreeEntries(99)));
    WriteBytes(Data / "FOT.tab", garbage);
    LockFile("D:\\DATA\\ZAPIS P-V", "W");  // the ordinary lock ends at the first choice
    EXPECT_EQ(user.Waits, 4);
}

// A full disk: a table that has to be created, or to grow from its older short form, cannot be
// written. The waiting window names the folder, a right click ends the wait without the lock,
// and the table is as it was: no entry that stood is lost, no part of the new one left.
TEST_F(ShareTableFaultsTest, AFullDiskIsShownInTheWaitAndLosesNoEntry) {
    const std::string entries = Entry("SK01H.DTA", "02", 'R') + Entry("ZAPIS P-V", "03", 'W');
    struct tCase {
        std::string Name, Table;
    };
    const std::vector<tCase> cases = {{"no table yet", ""},
                                      {"the older short form", entries + FreeEntries(21)},
                                      {"a whole table", entries + FreeEntries(97)}};
    for (const tCase& c : cases) {
        WriteBytes(Data / "FOT.tab", c.Table);
        int status = ExitStatusOf(StartWorkstation("01", [] {
            tWaitAnswers user;
            user.WaitAnswers = {true};  // the right click, and yes to going on without the lock
            tScopedMessageSink shown(user);
            {
                tFileSizeLimit full(500);
                LockFile("D:\\DATA\\SK03.DTA", "W");
            }
            return user.Log == std::vector<std::string>{"timed 1000: " + "Disk je plný, do D:\\DATA\\FOT.tab nelze "
                                                                         "zapsat: čekám na uvolnění místa"_cp};
        }), 20000);
        EXPECT_EQ(status, 0) << c.Name;
        EXPECT_EQ(ReadBytes(Data / "FOT.tab"), c.Table) << c.Name;
    }
}

}  // namespace
