// The start of document entry in every state the posting marker and the work files can be in.
#include "documents/entry_recovery.h"

#include "documents/posting.h"
#include "documents_fixture.h"
#include "framework/shell_state.h"
#include "runtime/locks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace {

// Each entry and each posting runs in a child process started by StartWorkstation, so nothing it
// changes in memory reaches the test. Results come back only through the exit status, log.txt and
// the files in DATA. A test therefore sets up files and job entries first, starts the workstation,
// waits for it to end and then reads the files again.
class EntryRecoveryTest : public tPostingTest {
protected:
    // What the entry does up to the register: the recovery, then the clearing when this user
    // has no parked document. Run as a fresh workstation of user 01; its messages go to log.txt.
    int Enter() {
        pid_t pid = StartWorkstation("01", [this] {
            tEntryRecovery recovery = RecoverAtEntry();
            bool goesOn = recovery == tEntryRecovery::Nothing || recovery == tEntryRecovery::Completed;
            // The rows file is looked up only after the recovery, which may have removed it by
            // completing a posting or a discard. When it is still there, its rows account for
            // pending quantities, so no clearing may run.
            if (goesOn && !Exists(RowsWorkFile("01"))) ClearOrphanedPending();
            std::ofstream out(folder / "log.txt");
            // The outcome goes out as a number on a line of its own, because the test compares
            // everything up to the first newline with it.
            out << int(recovery) << "\n" << gDataEntryMask << "\n";
            for (const std::string& line : log.Log) out << line << "\n";
        });
        return ExitStatusOf(pid);
    }
    std::string EntryLog() { return ::ReadBytes(folder / "log.txt"); }
    void CrashedPostingAt(tPostingPoint point) {
        pid_t pid = StartWorkstation("01", [point] {
            SetPostingHook([point](tPostingPoint at, int) {
                // _exit ends the process in the middle of the posting without unwinding, so no
                // destructor tidies up the marker, journal or work files.
                if (at == point) ::_exit(kCrashedExit);
            });
            tNumberSnapshot snapshot{"PR0041", "000000"};
            PostDocument(snapshot);
        });
        // The special exit status proves that the hook's point was reached; a posting that ran to
        // its end would exit differently. A failed ASSERT here leaves only this helper, not the
        // calling test.
        ASSERT_EQ(ExitStatusOf(pid), kCrashedExit);
    }
};

TEST_F(EntryRecoveryTest, EveryMarkerWithAndWithoutWorkFiles) {
    // kJournal and kNoJournal cut a real posting after and before its journal is written; kMarker
    // only writes the marker text, with no posting behind it.
    enum tSetUp { kNone, kJournal, kNoJournal, kMarker };
    struct Case {
        std::string name;
        tSetUp setUp;
        std::string marker;  // for kMarker
        bool ownParked, otherEditing;
        tEntryRecovery outcome;
        std::vector<std::string> messages;
        bool ownFilesAfter;
        std::string markerAfter;
        bool cleared;  // pending quantities 0 and skmon.dta gone
        // Quantity of the first item: 10 in the fixture, 14 once the parked receipt is posted.
        // Both crashes of the user's own end at 14, so the document is completed even when no
        // journal was written yet.
        double quantityAfter;
    };
    const std::string completing = "warning: " + "Dokončení zápisu dokladu po havárii"_cp;
    const std::string crashed = "warning: " + "Zápis dokladu uživatelem 02"_cp;
    const std::string later = "warning: " + "Až dokončí zápis budete moci pokračovat"_cp;
    std::vector<Case> cases = {
        {"nothing", kNone, "", false, false, tEntryRecovery::Nothing, {}, false, "", true, 10},
        {"own parked", kNone, "", true, false, tEntryRecovery::Nothing, {}, true, "", false, 10},
        {"another editing", kNone, "", false, true, tEntryRecovery::Nothing, {}, false, "", false, 10},
        {"own crash with journal", kJournal, "", true, false, tEntryRecovery::Completed, {completing}, false, "",
         true, 14},
        {"own crash before the journal", kNoJournal, "", true, false, tEntryRecovery::Completed, {completing},
         false, "", true, 14},
        {"another's crash", kMarker, "A02", true, false, tEntryRecovery::OtherCrash, {crashed, later}, true,
         "A02", false, 10},
        {"own discard", kMarker, "N01", true, false, tEntryRecovery::Completed, {}, false, "", true, 10},
        {"another's discard", kMarker, "N02", true, false, tEntryRecovery::Nothing, {}, true, "N02", false, 10},
        {"an older clearing", kMarker, "01", false, false, tEntryRecovery::Nothing, {}, false, "01", true, 10},
    };
    for (const Case& c : cases) {
        // Every case starts from a rebuilt DATA folder, since the one before may have posted the
        // document, removed work files or left a marker.
        std::filesystem::remove_all(folder / "DATA");
        std::filesystem::create_directories(folder / "DATA");
        WriteGoldenFixture();
        SetJob("VYDEJKY", "SK");
        if (c.setUp == kJournal) CrashedPostingAt(tPostingPoint::JournalWritten);
        if (c.setUp == kNoJournal) CrashedPostingAt(tPostingPoint::MarkerSet);
        if (c.setUp == kMarker) SetJob("PV-ZAPIS", c.marker);
        if (!c.ownParked) {
            std::filesystem::remove(Data(HeaderWorkFile("01")));
            std::filesystem::remove(Data(RowsWorkFile("01")));
        }
        // A header work file of user 02 alone counts as another entry under way, and the pending
        // quantities must then stay.
        if (c.otherEditing) WriteBytes("SKH02.DTA", BytesOf(TestHeader("201", "VY0001", "150124")));
        ASSERT_EQ(Enter(), 0) << c.name;
        std::string entryLog = EntryLog();
        EXPECT_EQ(entryLog.substr(0, entryLog.find('\n')), std::to_string(int(c.outcome))) << c.name;
        for (const std::string& message : c.messages)
            EXPECT_NE(entryLog.find(message), std::string::npos) << c.name << ": " << message;
        // Without expected messages no warning at all may appear; otherwise only the presence of
        // the listed ones is checked.
        if (c.messages.empty()) {
            EXPECT_EQ(entryLog.find("warning"), std::string::npos) << c.name << entryLog;
        }
        EXPECT_EQ(Exists(RowsWorkFile("01")), c.ownFilesAfter) << c.name;
        EXPECT_EQ(Exists(HeaderWorkFile("01")), c.ownFilesAfter) << c.name;
        EXPECT_FALSE(Exists("skj01.dta")) << c.name;
        EXPECT_EQ(Marker(), c.markerAfter) << c.name;
        tStockItem item = ReadItems()[0];
        EXPECT_EQ(double(item.Quantity), c.quantityAfter) << c.name;
        // The second item has 2 pending in the fixture, so 2 means untouched and 0 means cleared.
        // The slot file must go or stay together with that quantity.
        EXPECT_EQ(double(ReadItems()[1].PendingReceipt), c.cleared ? 0.0 : 2.0) << c.name;
        EXPECT_EQ(Exists("skmon.dta"), !c.cleared) << c.name;
        bool wentOn = c.outcome != tEntryRecovery::OtherCrash;
        bool noParked = !c.ownFilesAfter;
        // This entry is emptied whenever the user goes on without a parked document, even in
        // "another editing", where the pending quantities themselves are kept.
        EXPECT_EQ(Job("VYDEJKY"), wentOn && noParked ? "" : "SK") << c.name;
        EXPECT_EQ(Job("PV-NULUJ"), "") << c.name;
    }
}

// A marker "A" of a workstation that is posting at this moment is no crash: the entry and the
// shell's guard wait for the posting lock, and then the marker is gone.
TEST_F(EntryRecoveryTest, ALivePostingIsWaitedForNotTakenForACrash) {
    WriteGoldenFixture();
    tSignal holding, release;
    pid_t other = StartWorkstation("02", [&] {
        // The lock is taken before the marker is set and held until after it is emptied, so
        // whoever gets the lock next can't see the marker of a live posting.
        tUnskippableLock posting(DataPath("ZAPIS P-V"));
        SetJob("PV-ZAPIS", "A02");
        holding.Raise();
        release.Wait(20000);
        SetJob("PV-ZAPIS", "");
    });
    // The second workstation may start only once the marker stands under the lock; earlier it
    // could find no marker and pass without waiting.
    ASSERT_TRUE(holding.Wait(20000));
    tSignal asked;
    pid_t own = StartWorkstation("01", [&] {
        bool guardPasses = PostingGuardPasses();
        tPostingMarker state = PostingMarkerState();
        asked.Raise();
        // An exception is how the child reports failure: it spoils the exit status that the test
        // checks at the end.
        if (state != tPostingMarker::None || !guardPasses) throw std::runtime_error("taken for a crash");
        if (RecoverAtEntry() != tEntryRecovery::Nothing) throw std::runtime_error("not nothing");
    });
    // The timeout is the expected result here: asked is raised only after both the guard and the
    // marker state have answered, and neither may answer while the lock is held.
    EXPECT_FALSE(asked.Wait(300)) << "decided while the posting runs";
    release.Raise();
    EXPECT_EQ(ExitStatusOf(other), 0);
    EXPECT_EQ(ExitStatusOf(own), 0);
}

TEST_F(EntryRecoveryTest, TheMarkerStateTellsOwnAndOthersCrashes) {
    WriteGoldenFixture();
    struct Case {
        std::string marker;
        tPostingMarker state;
    };
    // Seen from user 01, both letters with the own number are an own crash. With another's number
    // only "A" is a crash, and a bare number is none even when it is the own one.
    for (const Case& c : std::vector<Case>{{"", tPostingMarker::None},
                                           {"A01", tPostingMarker::OwnCrash},
                                           {"N01", tPostingMarker::OwnCrash},
                                           {"A02", tPostingMarker::OtherCrash},
                                           {"N02", tPostingMarker::None},
                                           {"01", tPostingMarker::None}}) {
        SetJob("PV-ZAPIS", c.marker);
        std::string holder;
        EXPECT_EQ(PostingMarkerState(&holder), c.state) << c.marker;
    }
}

}  // namespace
