// The toolbox's rounding, the guard of its writing actions and the markers of actions that must
// not run twice unasked.
#include "backup/toolbox/toolbox_kit.h"
#include "runtime/codecs.h"
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"  // SetReplacementHook
#include "runtime/locks.h"
#include "runtime/params.h"
#include "tests/runtime/runtime_fixture.h"

#include <cstring>

using namespace std::string_literals;

namespace {

// The six stored bytes, so that a test can compare what would reach the file without converting
// back to a double.
std::string Real6Bytes(double value) {
    Real6 stored = Real6::FromDouble(value);
    return std::string(reinterpret_cast<const char*>(stored.Bytes), sizeof stored.Bytes);
}

// Gives each data file its own letter and length (432 of I, 118 of H), so that a copy shows by its
// content which file it came from and whether it is whole.
class ToolboxKitTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        WriteBytes(Start / "master.job", std::string(kJobTableBytes, '\0'));
        WriteBytes(Data / "master.job", std::string(kJobTableBytes, '\0'));
        WriteBytes(Data / "sk03.dta", std::string(432, 'I'));
        WriteBytes(Data / "sk01h.dta", std::string(118, 'H'));
    }
    std::string Protocol() const { return ReadBytes(Data / "PROTOKOL.PRT"); }
};

TEST(ToolboxRounding, RoundsToHundredthsThroughTheCurrency) {
    struct Case {
        double value, expected;
    };
    for (const Case& c : std::vector<Case>{
             {10.005 * 1.2, 12.01},  // 12.006
             {-10.005 * 1.2, -12.01},
             {0.004999, 0.01},       // rounded twice: 0.0050 first, then up
             {2.675, 2.68},          // 2.67499999... as a double, a whole ten-thousandth as currency
             {0.00005, 0.0},
             {123456.785, 123456.79},
         }) {
        // An exact comparison: the result must be the very double that the literal gives, not
        // merely one close to it.
        EXPECT_EQ(RoundedHundredths(c.value), c.expected) << c.value;
    }
    // What the item file stores: the Real6 of 12.01, byte for byte.
    EXPECT_EQ(Real6Bytes(RoundedHundredths(10.005 * 1.2)), std::string("\x84\x8F\xC2\xF5\x28\x40", 6));
}

TEST_F(ToolboxKitTest, DeclinedQuestionHoldsAndCopiesNothing) {
    Log.DefaultAnswer = false;
    {
        // The guard lives in an inner scope so that its destructor has run before the locks are
        // looked at.
        tToolboxGuard guard;
        EXPECT_FALSE(guard.Begin("Nuluj skladové položky"_cp, {"sk03.dta"}));
    }
    EXPECT_EQ(Log.Log.front(), "ask: "s + "Opravdu provést: Nuluj skladové položky ?"_cp);
    EXPECT_FALSE(fs::exists(Start / "2612140905"));
    EXPECT_EQ(LockHolder(DataPath("sk03.dta")), "");
}

TEST_F(ToolboxKitTest, BacksUpEveryFileItWritesAndHoldsThemUntilTheEnd) {
    Log.DefaultAnswer = true;
    {
        tToolboxGuard guard;
        // The leading = marks a file that the action itself creates; it is listed without being
        // copied.
        ASSERT_TRUE(guard.Begin("All in one", {"sk03.dta", "sk01h.dta", "=new.wrk"}));
        EXPECT_EQ(guard.BackupFolder(), "2612140905\\");
        EXPECT_EQ(ReadBytes(Start / "2612140905" / "sk03.dta"), std::string(432, 'I'));
        EXPECT_EQ(ReadBytes(Start / "2612140905" / "sk01h.dta"), std::string(118, 'H'));
        EXPECT_FALSE(fs::exists(Start / "2612140905" / "new.wrk"));  // made by the action: nothing to keep
        EXPECT_NE(Protocol().find("2612140905\\"), std::string::npos);
        // A second workstation finds the store, the posting and the files taken.
        gUserCode = "02";
        // The first two names were not passed to Begin: the guard takes the store and the posting
        // lock on its own, besides the listed files.
        for (const char* held : {"SKxxx.DTA", "ZAPIS P-V", "sk03.dta", "sk01h.dta"})
            EXPECT_NE(LockHolder(DataPath(held)), "") << held;
        // Back to the code the locks were taken under before the guard goes out of scope and lets
        // them go.
        gUserCode = "01";
        // A second action in the same minute keeps the first one's copies.
        WriteBytes(Data / "sk03.dta", std::string(216, 'Z'));
    }
    for (const char* held : {"SKxxx.DTA", "ZAPIS P-V", "sk03.dta", "sk01h.dta"}) EXPECT_EQ(LockHolder(DataPath(held)), "");
    tToolboxGuard again;
    ASSERT_TRUE(again.Begin("bPV", {"sk03.dta"}));
    // The folder of this minute exists already, so the next one gets the suffix -2 and the first
    // copies stay as they were.
    EXPECT_EQ(again.BackupFolder(), "2612140905-2\\");
    EXPECT_EQ(ReadBytes(Start / "2612140905" / "sk03.dta"), std::string(432, 'I'));
    EXPECT_EQ(ReadBytes(Start / "2612140905-2" / "sk03.dta"), std::string(216, 'Z'));
}

TEST_F(ToolboxKitTest, RefusesAFileHeldElsewhereAndNamesTheHolder) {
    Log.DefaultAnswer = true;
    gUserCode = "07";
    // A lock for reading is enough to make the guard refuse the file.
    LockFile(DataPath("sk03.dta"), "R");
    gUserCode = "01";
    {
        tToolboxGuard guard;
        // The held file comes second on purpose: by then sk01h.dta may already be locked, and the
        // refusal must give it back too.
        EXPECT_FALSE(guard.Begin("bNuluj", {"sk01h.dta", "sk03.dta"}));
    }
    EXPECT_EQ(Log.Log.back().rfind("warning: Soubor sk03.dta právě používá "_cp, 0), 0u) << Log.Log.back();
    EXPECT_NE(Log.Log.back().find("07"), std::string::npos);
    // The refusal comes before any copying, so not even the folder is made.
    EXPECT_FALSE(fs::exists(Start / "2612140905"));
    // sk03.dta is left out because workstation 07 still holds it.
    for (const char* freed : {"SKxxx.DTA", "ZAPIS P-V", "sk01h.dta"}) EXPECT_EQ(LockHolder(DataPath(freed)), "") << freed;
}

TEST_F(ToolboxKitTest, AFailedBackupStopsTheAction) {
    Log.DefaultAnswer = true;
    // A plain file under the folder's name makes the backup fail; only an existing folder leads to
    // a suffixed name.
    WriteBytes(Start / "2612140905", "a file where the folder would go");
    {
        tToolboxGuard guard;
        EXPECT_FALSE(guard.Begin("bNuluj", {"sk03.dta"}));
    }
    EXPECT_EQ(Log.Log.back(), "warning: "s + "Záloha souboru sk03.dta do 2612140905\\ se nezdařila, akce neprovedena"_cp);
    for (const char* freed : {"SKxxx.DTA", "ZAPIS P-V", "sk03.dta"}) EXPECT_EQ(LockHolder(DataPath(freed)), "") << freed;
}

TEST_F(ToolboxKitTest, CopiesMadeBehindAreInPlaceOnceSecured) {
    Log.DefaultAnswer = true;
    tToolboxGuard guard;
    // True here means that the question was answered and the files are held; whether the copies
    // are in place is known only from SecureBackup.
    ASSERT_TRUE(guard.BeginBackingUpBehind("All in one", {"sk03.dta", "sk01h.dta"}));
    ASSERT_TRUE(guard.SecureBackup());
    // A repeated call succeeds again and must not write the folder into the protocol a second
    // time.
    ASSERT_TRUE(guard.SecureBackup());
    // First and last occurrence being equal means at most one. It would also hold with none, which
    // the next check rules out.
    EXPECT_EQ(Protocol().find("2612140905\\"), Protocol().rfind("2612140905\\"));  // named once
    EXPECT_NE(Protocol().find("2612140905\\"), std::string::npos);
    EXPECT_EQ(ReadBytes(Start / "2612140905" / "sk03.dta"), std::string(432, 'I'));
    EXPECT_EQ(ReadBytes(Start / "2612140905" / "sk01h.dta"), std::string(118, 'H'));
}

// The first copy's name taken by a folder when it is to be put in place: the action is told to
// stop, and the copy after it is not made.
TEST_F(ToolboxKitTest, ACopyMadeBehindThatCannotBePutInPlaceStopsTheAction) {
    Log.DefaultAnswer = true;
    // The hook gets the target's name before the finished copy is moved there. A folder created
    // under that name cannot be replaced by a file, so the move fails.
    SetReplacementHook([](const std::string& target) {
        if (target.ends_with("/sk03.dta")) fs::create_directories(target);
    });
    {
        tToolboxGuard guard;
        ASSERT_TRUE(guard.BeginBackingUpBehind("bNuluj", {"sk03.dta", "sk01h.dta"}));
        // The failure surfaces here and not in BeginBackingUpBehind, so an action must check this
        // result before it writes anything.
        EXPECT_FALSE(guard.SecureBackup());
        EXPECT_EQ(Log.Log.back(), "warning: "s + "Záloha souboru sk03.dta do 2612140905\\ se nezdařila, akce neprovedena"_cp);
    }
    EXPECT_EQ(Protocol().find("2612140905\\"), std::string::npos);  // no backup to name
    // The hook is global and would otherwise act on the replacements of later tests.
    SetReplacementHook({});
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Start / "2612140905")) names.push_back(entry.path().filename());
    // The exact list also shows that no temporary of the failed copy stays behind and that
    // sk01h.dta was not copied.
    EXPECT_EQ(names, std::vector<std::string>{"sk03.dta"});  // the folder in the way
    for (const char* freed : {"SKxxx.DTA", "ZAPIS P-V", "sk03.dta", "sk01h.dta"})
        EXPECT_EQ(LockHolder(DataPath(freed)), "") << freed;
}

TEST_F(ToolboxKitTest, AnActionAppliedToTheSameInputAsksBeforeRunningAgain) {
    // Nothing is recorded yet, so the action may run without a question.
    EXPECT_TRUE(MayRunAgain("bStorno", "sk01h.dta"));
    EXPECT_TRUE(Log.Log.empty());
    RecordApplied("bStorno", "sk01h.dta");
    // The marker is kept under the button's name and begins with the input's size, here the 118
    // bytes from SetUp.
    EXPECT_EQ(GetReg(DataPath("SOSAKCE.PAR"), "bStorno").substr(0, 4), "118 ");
    // Used up in order: the first repeat is declined, the second allowed.
    Log.Answers = {false, true};
    EXPECT_FALSE(MayRunAgain("bStorno", "sk01h.dta"));
    EXPECT_TRUE(MayRunAgain("bStorno", "sk01h.dta"));
    EXPECT_EQ(Log.Log.back(), "ask: "s + "Akce již byla provedena, opakovat ?"_cp);
    EXPECT_TRUE(MayRunAgain("Button1", "sk01h.dta"));  // another button's marker
    // 236 bytes no longer match the recorded 118, so the input counts as new although the marker
    // is still there.
    WriteBytes(Data / "sk01h.dta", std::string(236, 'H'));
    // Empties the log of the earlier questions, so that the last check speaks only for the call in
    // between.
    Log.Log.clear();
    EXPECT_TRUE(MayRunAgain("bStorno", "sk01h.dta"));  // another input
    EXPECT_TRUE(Log.Log.empty());
}

}  // namespace
