#include "runtime/session.h"

#include "runtime/locks.h"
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

TEST_F(SessionTest, LockingUsersListsEachHolderOnce) {
    EXPECT_EQ(LockingUsers(), "");
    for (const char* user : {"01", "03", "01"}) {
        gUserCode = user;
        LockFile("D:\\DATA\\F" + std::string(user) + ".DTA", "R");
    }
    gUserCode = "01";
    LockFile("D:\\DATA\\ANOTHER.DTA", "R");
    EXPECT_EQ(LockingUsers(), "0103");
}

}  // namespace
