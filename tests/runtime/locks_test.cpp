#include "runtime/locks.h"

#include "runtime/share_table.h"
#include "runtime_fixture.h"

#include <fcntl.h>

namespace {

const std::string kSk03 = "D:\\DATA\\SK03.DTA";

std::string Entry(const std::string& name, const std::string& user, char mode) {
    std::string entry = "\x0C" + (name + std::string(12, ' ')).substr(0, 12) + "\x04" +
                        (user + "    ").substr(0, 4) + "\x01" + std::string(1, mode);
    return entry;
}

std::string FreeEntries(int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += Entry("", "", ' ');
    return all;
}

// Runs body as another user of the same data folder.
template <typename Body>
void AsUser(const std::string& code, Body body) {
    std::string own = gUserCode;
    gUserCode = code;
    body();
    gUserCode = own;
}

class LocksTest : public RuntimeTest {
protected:
    std::string Table() const { return ReadBytes(Data / "FOT.tab"); }
    std::vector<std::string> Timed() const {
        std::vector<std::string> texts;
        for (const std::string& line : Log.Log)
            if (line.rfind("timed", 0) == 0) texts.push_back(line);
        return texts;
    }
};

TEST_F(LocksTest, ShareTableBytesAfterLockAndUnlock) {
    LockFile(kSk03, "R");
    LockFile("D:\\data\\zapis p-v", "W");
    EXPECT_TRUE(SameBytes(Table(), Entry("SK03.DTA", "01", 'R') + Entry("ZAPIS P-V", "01", 'W') + FreeEntries(97)));
    UnlockFile("d:\\data\\sk03.dta");
    EXPECT_TRUE(SameBytes(Table(), FreeEntries(1) + Entry("ZAPIS P-V", "01", 'W') + FreeEntries(97)));
    LockFile(kSk03, "");  // an empty mode is shared; the first free entry is taken
    EXPECT_TRUE(SameBytes(Table(), Entry("SK03.DTA", "01", 'R') + Entry("ZAPIS P-V", "01", 'W') + FreeEntries(97)));
    EXPECT_TRUE(Log.Log.empty());
}

// Each folder's table is found once; one that moved, or a drive mapped anew, is looked for
// again, and never doubled.
// A check of the whole-store lock that ends in a wait the user left: the caller's LockFile
// raises, and the store is not left held by nobody's lock.
TEST_F(LocksTest, AStoreLockWhoseCheckIsLeftIsNotKept) {
    AddStoreLockCheck("left", [](const std::string&, const std::string&) { throw tWaitLeft{"waited"}; });
    EXPECT_THROW(LockFile("D:\\DATA\\SKxxx.DTA", "R"), tWaitLeft);
    ClearStoreLockChecks();
    EXPECT_TRUE(SameBytes(Table(), FreeEntries(99)));
}

TEST_F(LocksTest, TheTableIsFollowedWhenItIsRenamedOrTheDriveIsMappedAnew) {
    LockFile(kSk03, "R");
    fs::rename(Data / "FOT.tab", Data / "fot.tab");  // another program's spelling of the same table
    LockFile("D:\\DATA\\SK01H.DTA", "W");
    EXPECT_FALSE(fs::exists(Data / "FOT.tab")) << "a second table beside the first";
    const std::string both = Entry("SK03.DTA", "01", 'R') + Entry("SK01H.DTA", "01", 'W');
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "fot.tab").substr(0, 40), both));

    fs::create_directories(Root / "other" / "DATA");
    SetDriveRoot('D', (Root / "other").string());
    LockFile(kSk03, "W");
    EXPECT_TRUE(SameBytes(ReadBytes(Root / "other" / "DATA" / "FOT.tab").substr(0, 20), Entry("SK03.DTA", "01", 'W')));
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "fot.tab").substr(0, 40), both));
    SetDriveRoot('D', Root.string());
}

TEST_F(LocksTest, SharedLocksCoexistAndAnExclusiveOneWaitsForThem) {
    LockFile(kSk03, "R");
    AsUser("02", [] { LockFile(kSk03, "R"); });
    EXPECT_TRUE(SameBytes(Table().substr(0, 40), Entry("SK03.DTA", "01", 'R') + Entry("SK03.DTA", "02", 'R')));
    AsUser("02", [] { UnlockFile(kSk03); });

    // User 01 lets go after three seconds of user 02's waiting.
    Clock.OnAdvance = [&](int64_t elapsed) {
        if (elapsed >= 3000 && Clock.OnAdvance) {
            auto keep = std::move(Clock.OnAdvance);
            Clock.OnAdvance = nullptr;
            AsUser("01", [] { UnlockFile(kSk03); });
        }
    };
    AsUser("02", [] { LockFile(kSk03, "W"); });
    EXPECT_TRUE(SameBytes(Table().substr(0, 20), Entry("SK03.DTA", "02", 'W')));
    std::vector<std::string> waits = Timed();
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(waits[0], "timed 1000: " + "Soubor SK03.DTA     R užívá 01   "_cp + std::string(24, ' '));
}

TEST_F(LocksTest, OwnLocksTurnExclusiveOnlyWhenNobodyElseHoldsTheFile) {
    LockFile(kSk03, "R");
    LockFile(kSk03, "R");
    EXPECT_TRUE(LockExclusive(kSk03));
    EXPECT_TRUE(SameBytes(Table().substr(0, 40), Entry("SK03.DTA", "01", 'W') + FreeEntries(1)));

    AsUser("02", [] { LockFile("D:\\DATA\\SK01H.DTA", "R"); });
    LockFile("D:\\DATA\\SK01H.DTA", "R");
    std::string before = Table();
    EXPECT_FALSE(LockExclusive("D:\\DATA\\SK01H.DTA"));
    EXPECT_EQ(Table(), before);

    LockFile("D:\\DATA\\SK02.DTA", "R");
    LockFile("D:\\DATA\\SK02.DTA", "R");
    UnlockFile("D:\\DATA\\SK02.DTA");  // one unlock frees one entry
    EXPECT_EQ(Table().substr(60, 40), FreeEntries(1) + Entry("SK02.DTA", "01", 'R'));
}

// Locks of one folder taken at once: all or none, and none where any is held by anybody (the
// caller then waits for them one by one).
TEST_F(LocksTest, LocksTakenAtOnceAreAllOrNoneAndGoBackTogether) {
    const std::vector<std::string> both = {"D:\\DATA\\skmon.dta", "D:\\DATA\\+sk03.dta"};
    const std::string held = Entry("SKMON.DTA", "01", 'W') + Entry("+SK03.DTA", "01", 'W');
    ASSERT_TRUE(LockFilesAtOnce(both));
    EXPECT_TRUE(SameBytes(Table(), held + FreeEntries(97)));
    AsUser("02", [&] { EXPECT_FALSE(LockFilesAtOnce(both)); });
    EXPECT_FALSE(LockFilesAtOnce(both)) << "the user's own lock is in the way too";
    EXPECT_TRUE(SameBytes(Table(), held + FreeEntries(97)));
    UnlockFiles(both);
    EXPECT_TRUE(SameBytes(Table(), FreeEntries(99)));

    AsUser("02", [] { LockFile("D:\\DATA\\+SK03.DTA", "R"); });
    EXPECT_FALSE(LockFilesAtOnce(both)) << "a shared lock is in the way of an exclusive one";
    EXPECT_TRUE(SameBytes(Table(), Entry("+SK03.DTA", "02", 'R') + FreeEntries(98)));
    EXPECT_FALSE(LockFilesAtOnce({"D:\\DATA\\skmon.dta", "D:\\OTHER\\x.dta"})) << "two folders";
    EXPECT_TRUE(Log.Log.empty());
}

TEST_F(LocksTest, LockHolderNamesAnotherUserFromTheNameTable) {
    EXPECT_EQ(UserName("02"), std::string(24, ' '));  // creates JMENA.tab with blank names
    std::string names = ReadBytes(Start / "JMENA.tab");
    std::string blank = "\x18" + std::string(24, ' ');
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += blank;
    EXPECT_TRUE(SameBytes(names, expected));
    names.replace(2 * 25, 25, "\x0B" "Jan Nováček"_cp + std::string(13, ' '));
    WriteBytes(Start / "JMENA.tab", names);

    LockFile(kSk03, "R");
    EXPECT_EQ(LockHolder(kSk03), "");  // this user's own locks do not count
    AsUser("02", [] { LockFile(kSk03, "R"); });
    EXPECT_EQ(LockHolder(kSk03), "R 02 " + "JAN NOVÁČEK"_cp + std::string(13, ' '));
}

TEST_F(LocksTest, LongNamesShareTheirFirstTwelveCharacters) {
    LockFile("D:\\DATA\\SK03ABCDEFGH1.DTA", "W");
    AsUser("02", [] { EXPECT_NE(LockHolder("D:\\DATA\\SK03ABCDEFGH2.DTA"), ""); });
    EXPECT_EQ(Table().substr(0, 20), Entry("SK03ABCDEFGH", "01", 'W'));
}

TEST_F(LocksTest, NoTableWhereLockingIsOff) {
    struct Case {
        std::string path;
        bool dataIsStart;
        std::string startFolder;
    };
    const std::vector<Case> cases = {
        {kSk03, true, ""},                    // the program runs in its data folder
        {"SK03.DTA", false, ""},              // a name without a folder
        {kSk03, false, "d:\\data\\"},         // the start folder itself
    };
    for (const Case& c : cases) {
        gDataIsStartFolder = c.dataIsStart;
        gStartFolder = c.startFolder;
        LockFile(c.path, "W");
        EXPECT_EQ(LockHolder(c.path), "");
        EXPECT_TRUE(LockExclusive(c.path));
        UnlockFile(c.path);
        EXPECT_FALSE(fs::exists(Data / "FOT.tab")) << c.path;
        EXPECT_FALSE(fs::exists(Start / "FOT.tab")) << c.path;
    }
}

TEST_F(LocksTest, AMissingFolderIsReportedAndLeftUnlocked) {
    LockFile("D:\\NONE\\SK03.DTA", "W");
    EXPECT_EQ(Log.Log, std::vector<std::string>{"warning: " + "ERR 3 - neexistuje složka D:\\NONE\\"_cp});
}

TEST_F(LocksTest, TheOlderShortTableIsWidenedAtTheNextLock) {
    std::string legacy = Entry("SK01H.DTA", "03", 'R') + FreeEntries(22);
    WriteBytes(Data / "FOT.tab", legacy);
    LockFile(kSk03, "W");
    EXPECT_TRUE(SameBytes(Table(), Entry("SK01H.DTA", "03", 'R') + Entry("SK03.DTA", "01", 'W') + FreeEntries(97)));
}

// A waiting window whose user right-clicks and ignores the protection at the given showing.
class IgnoringMessages : public tRecordingMessages {
public:
    int IgnoreAt = 3;
    int Shown = 0;
    bool ShowWaitWindow(const std::string& text, int milliseconds) override {
        tRecordingMessages::ShowWaitWindow(text, milliseconds);
        return ++Shown == IgnoreAt;
    }
};

TEST_F(LocksTest, AnUnreadableTableIsNeverOverwrittenFromMemory) {
    std::string odd = Entry("SK01H.DTA", "03", 'R') + std::string(500, 'x');  // no entries after the first
    WriteBytes(Data / "FOT.tab", odd);
    IgnoringMessages ignoring;
    tScopedMessageSink scoped(ignoring);
    LockFile(kSk03, "W");
    EXPECT_EQ(Table(), odd);
    EXPECT_EQ(ignoring.Shown, 3);
    EXPECT_EQ(ignoring.Log[0], "timed 1000: " + "Tabulka sdílení souborů D:\\DATA\\FOT.tab je poškozená: "
                                                 "správce ji smaže, když nikdo nepracuje"_cp);
}

TEST_F(LocksTest, AShareTableThatCannotBeCreatedIsNoLockAndLeavesNoPart) {
    IgnoringMessages ignoring;  // every wait ends at its first showing
    ignoring.IgnoreAt = 1;
    tScopedMessageSink scoped(ignoring);
    {
        tFileSizeLimit small(1000);  // the 1980 bytes of a new table do not fit
        LockFile(kSk03, "W");
    }
    EXPECT_EQ(ignoring.Log, std::vector<std::string>{"timed 1000: " + "Disk je plný, do D:\\DATA\\FOT.tab nelze zapsat: "
                                                                      "čekám na uvolnění místa"_cp});
    EXPECT_EQ(Table(), "");
    ignoring.Shown = 0;
    LockFile(kSk03, "W");  // the next lock creates the table and gets its entry
    EXPECT_EQ(ignoring.Shown, 0);
    EXPECT_EQ(Table().substr(0, 20), Entry("SK03.DTA", "01", 'W'));
}

TEST_F(LocksTest, ABlockedTableIsWaitedForUntilFreedOrIgnored) {
    LockFile(kSk03, "R");
    tHostFile other;  // another workstation in the middle of its update
    ASSERT_EQ(other.Open("D:\\DATA\\FOT.tab", O_RDWR), 0);
    ASSERT_EQ(other.TryLock(), 0);
    Clock.OnAdvance = [&](int64_t elapsed) {
        if (elapsed >= 4000) other.Close();
    };
    AsUser("02", [] { LockFile(kSk03, "R"); });
    EXPECT_EQ(Table().substr(20, 20), Entry("SK03.DTA", "02", 'R'));
    ASSERT_FALSE(Timed().empty());
    EXPECT_EQ(Timed()[0], "timed 1000: " + "Je blokován přístup k tabulce sdílení souborů, čekám na uvolnění"_cp);
    Clock.OnAdvance = nullptr;

    ASSERT_EQ(other.Open("D:\\DATA\\FOT.tab", O_RDWR), 0);
    ASSERT_EQ(other.TryLock(), 0);
    IgnoringMessages ignoring;
    ignoring.IgnoreAt = 2;
    tScopedMessageSink scoped(ignoring);
    std::string before = Table();
    LockFile("D:\\DATA\\SK02.DTA", "W");  // ends without a lock once the user chose to ignore
    EXPECT_EQ(ignoring.Shown, 2);
    other.Close();
    EXPECT_EQ(Table(), before);
}

TEST_F(LocksTest, AFullTableIsWaitedFor) {
    for (int i = 0; i < 99; ++i) AsUser("02", [i] { LockFile("D:\\DATA\\F" + std::to_string(i) + ".DTA", "R"); });
    Clock.OnAdvance = [&](int64_t elapsed) {
        if (elapsed >= 2000 && Clock.OnAdvance) {
            auto keep = std::move(Clock.OnAdvance);
            Clock.OnAdvance = nullptr;
            AsUser("02", [] { UnlockFile("D:\\DATA\\F50.DTA"); });
        }
    };
    LockFile(kSk03, "W");
    EXPECT_EQ(Table().substr(50 * 20, 20), Entry("SK03.DTA", "01", 'W'));
    EXPECT_EQ(Timed()[0], "timed 1000: " + "Tabulka sdílení souborů je plná, čekám na uvolnění"_cp);
}

// The user's own lock in the way: two warnings, again and again until the user restarts.
class WarningsThenStop : public tRecordingMessages {
public:
    struct tStop {};
    void ShowWarning(const std::string& text) override {
        tRecordingMessages::ShowWarning(text);
        if (Log.size() == 4) throw tStop{};
    }
};

TEST_F(LocksTest, TheUsersOwnLockInTheWayIsReportedOverAndOver) {
    LockFile(kSk03, "R");
    WarningsThenStop warnings;
    tScopedMessageSink scoped(warnings);
    EXPECT_THROW(LockFile(kSk03, "W"), WarningsThenStop::tStop);
    ASSERT_EQ(warnings.Log.size(), 4u);
    EXPECT_EQ(warnings.Log[0], "warning: " + "Přístup k souboru SK03.DTA     R je blokován 01   "_cp + std::string(24, ' '));
    EXPECT_EQ(warnings.Log[1], "warning: " + "Dejte \"Ctrl Alt Del\", ukončete ORVENU a znovu ji nastartujte"_cp);
    EXPECT_EQ(warnings.Log[2], warnings.Log[0]);
}

}  // namespace
