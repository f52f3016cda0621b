#include "runtime/session.h"

#include "runtime/locks.h"
#include "runtime/session_watch.h"
#include "runtime/settings.h"
#include "runtime_fixture.h"

#include "platform/io_error.h"
#include "runtime/codecs.h"
#include "runtime/host_file.h"

#include <fcntl.h>

namespace {

class SessionTest : public RuntimeTest {
protected:
    fs::path Table() const { return Data / "UZIVATEL.tab"; }
    // Another program of the suite writes a word of the table.
    void OtherProgramWrites(int word, uint16_t value) {
        std::string bytes = ReadBytes(Table());
        PutLe<uint16_t>(bytes.data() + 2 * word, value);
        WriteBytes(Table(), bytes);
    }
};

TEST_F(SessionTest, AMissingTableIsCreatedWithTheUsersWordOnly) {
    struct Case {
        int userNo;
        std::string pin;
        int word99;  // the one word set, -1 for none
    };
    const std::vector<Case> cases = {{5, "0099", 5}, {99, "0099", 99}, {0, "0000", -1}};
    for (const Case& c : cases) {
        fs::remove(Table());
        gUserNo = c.userNo;
        EXPECT_EQ(ReadSessionPin(), c.pin);
        std::string expected(200, '\0');
        if (c.word99 >= 0) expected[2 * c.word99] = 99;
        EXPECT_TRUE(SameBytes(ReadBytes(Table()), expected)) << "user " << c.userNo;
        EXPECT_FALSE(SessionPinCheckOff(0));  // the check stays on for everybody
    }
}

TEST_F(SessionTest, AChangedPinIsReportedFromTheFirstCheckOn) {
    gUserNo = 5;
    gUserCode = "05";
    ReadSessionPin();
    EXPECT_FALSE(SessionPinChanged());  // the first check only records the PIN
    EXPECT_EQ(gSessionPinFirst, "0099");
    OtherProgramWrites(5, 1234);
    for (int check = 0; check < 3; ++check) EXPECT_TRUE(SessionPinChanged()) << "check " << check;
    EXPECT_EQ(gSessionPinNow, "1234");
    OtherProgramWrites(0, 1);  // word 0 switches the check off for everybody
    EXPECT_FALSE(SessionPinChanged());
}

TEST_F(SessionTest, ABusyTableIsRetriedWithPausesAndThenGivenUp) {
    ReadSessionPin();
    tHostFile other;
    ASSERT_EQ(other.Open("D:\\DATA\\UZIVATEL.tab", O_RDWR), 0);
    ASSERT_EQ(other.TryLock(), 0);
    try {
        SessionPinCheckOff(0);
        FAIL() << "a table that stays busy is given up";
    } catch (const tIoError& error) {
        EXPECT_EQ(error.Code, kErrSharingViolation);
    }
    EXPECT_GE(Clock.MonotonicMs(), 4000);
}

// A table shorter than its 200 bytes (a power cut after its name reached the disk and before its
// bytes did) is made whole again when it holds nothing but what this program writes into a new
// table; one that holds another program's PIN, or is no file, is named as damaged.
TEST_F(SessionTest, AShortTableIsRebuiltOrReportedNeverReadPastItsEnd) {
    auto words = [](std::initializer_list<std::pair<int, uint16_t>> set, std::size_t size) {
        std::string bytes(200, '\0');
        for (auto [word, value] : set) PutLe<uint16_t>(bytes.data() + 2 * word, value);
        return bytes.substr(0, size);
    };
    struct Case {
        const char* name;
        std::string onDisk;
        std::string rebuilt;  // '' when the table is damaged
    };
    gUserNo = 5;
    const std::vector<Case> cases = {
        {"empty", "", words({{5, 99}}, 200)},
        {"zeros of three words", std::string(6, '\0'), words({{5, 99}}, 200)},
        {"another user's 99, this user's word present", words({{3, 99}}, 101), words({{3, 99}}, 200)},
        {"another program's PIN", words({{3, 1234}}, 150), ""},
        {"a PIN's low byte", words({{7, 12}}, 20), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Table(), c.onDisk);
        if (c.rebuilt.empty()) {
            try {
                ReadSessionPin();
                FAIL() << "a damaged table is raised";
            } catch (const tIoError& error) {
                EXPECT_EQ(error.Code, kErrSessionTableDamaged);
                EXPECT_NE(SessionTableFailureText(error).find("UZIVATEL.tab je poškozená"_cp), std::string::npos);
            }
            EXPECT_EQ(ReadBytes(Table()), c.onDisk) << "left for the user to decide";
            continue;
        }
        EXPECT_EQ(ReadSessionPin(), c.rebuilt[10] == 99 ? "0099" : "0000");
        EXPECT_TRUE(SameBytes(ReadBytes(Table()), c.rebuilt));
    }
    fs::remove(Table());
    fs::create_directories(Table());
    try {
        ReadSessionPin();
        FAIL() << "a folder is no table";
    } catch (const tIoError& error) {
        EXPECT_EQ(SessionTableFailureText(error), "Nelze číst D:\\DATA\\UZIVATEL.tab - err    5"_cp);
    }
}

// The table this program makes is whole on the disk before it is relied on, and a table that
// could not be written whole (a full disk) is not left behind to stop every later start.
TEST_F(SessionTest, ATableThatCannotBeWrittenIsNotLeftBehind) {
    {
        tFileSizeLimit full(0);
        try {
            ReadSessionPin();
            FAIL() << "the failed write is raised";
        } catch (const tIoError& error) {
            EXPECT_EQ(error.Code, kErrWriteFailure);
            EXPECT_EQ(SessionTableFailureText(error), "Disk je plný, D:\\DATA\\UZIVATEL.tab nelze zapsat"_cp);
        }
    }
    EXPECT_FALSE(fs::exists(Table()));
    EXPECT_EQ(ReadSessionPin(), "0099");
    EXPECT_EQ(ReadBytes(Table()).size(), 200u);
}

// The watches never stop on a table they cannot read: it counts as a changed PIN, three in a
// row end the session, a good read in between starts the count again.
TEST_F(SessionTest, AnUnreadableTableCountsAsAMissAndTheWatchGoesOn) {
    gUserNo = 5;
    gSessionPinMisses = 0;
    ReadSessionPin();
    EXPECT_EQ(CheckSessionPin(), tPinCheck::Same);
    fs::remove(Table());
    fs::create_directories(Table());
    EXPECT_EQ(CheckSessionPin(), tPinCheck::Missed);
    EXPECT_EQ(CheckSessionPin(), tPinCheck::Missed);
    fs::remove(Table());
    EXPECT_EQ(CheckSessionPin(), tPinCheck::Same);  // made again: this user's 99, as seen first
    fs::remove(Table());
    fs::create_directories(Table());
    for (tPinCheck expected : {tPinCheck::Missed, tPinCheck::Missed, tPinCheck::Lost}) EXPECT_EQ(CheckSessionPin(), expected);
}

TEST_F(SessionTest, LockingUsersListsEachHolderOnce) {
    EXPECT_EQ(LockingUsers(), "");
    for (const char* user : {"01", "03", "01"}) {
        gUserCode = user;
        LockFile("D:\\DATA\\F" + std::string(user) + ".DTA", "R");
    }
    gUserCode = "01";
    LockFile("D:\\DATA\\ANOTHER.DTA", "R");
    EXPECT_EQ(LockingUsers(), "0103");
    EXPECT_EQ(gLockFolder, "D:\\DATA\\");
}

}  // namespace
