#pragma once
// What the tests of postings cut off by a crash or a power cut share: a posting in a workstation
// of its own, the next entry that completes it, and the files compared with those that a posting
// without the crash leaves.
#include "documents/entry_recovery.h"
#include "documents/posting.h"

#include "documents_fixture.h"
#include "runtime/locks.h"

#include <functional>
#include <map>
#include <stdexcept>

inline int RunAs(const std::string& user, std::function<void()> body, int realMs = 60000) {
    return ExitStatusOf(StartWorkstation(user, std::move(body)), realMs);
}

inline void PostNow() {
    tNumberSnapshot snapshot{"PR0041", "000000"};
    if (PostDocument(snapshot).Outcome != tPostOutcome::Posted) throw std::runtime_error("not posted");
}

// The next document entry: complete what the crash left, or post the document still parked
// in the work files when the crash came before anything was written.
inline void EnterAgain() {
    tEntryRecovery recovery = RecoverAtEntry();
    if (recovery == tEntryRecovery::Nothing && FileLength(DataPath(HeaderWorkFile(gUserCode))) > 0) PostNow();
    else if (recovery != tEntryRecovery::Completed && recovery != tEntryRecovery::Nothing)
        throw std::runtime_error("not completed");
}

class tPostingCrashTest : public tPostingTest {
protected:
    const std::vector<std::string> Compared = {"sk03.dta", "sk01h.dta", "sk01r.dta", "sk02.dta", "skmon.dta",
                                               "master.job"};

    // The data folder afresh (no locks, sessions or protocol of earlier runs), then the fixture.
    void Reset(const std::function<void()>& fixture) {
        std::filesystem::remove_all(folder / "DATA");
        std::filesystem::create_directories(folder / "DATA");
        fixture();
    }
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> files;
        for (const std::string& name : Compared) files[name] = ReadBytes(name);
        return files;
    }
    // The files as a posting without a crash leaves them.
    std::map<std::string, std::string> Expected(const std::function<void()>& fixture) {
        Reset(fixture);
        EXPECT_EQ(RunAs("01", PostNow), 0);
        return Snapshot();
    }
    // locksChecked: another workstation takes the posting lock and the monitor, so nothing is
    // left locked. (A power cut takes every lock with it: the share table is never synced.)
    void ExpectSame(const std::map<std::string, std::string>& expected, const std::string& what,
                    bool locksChecked = true) {
        for (const auto& [name, bytes] : expected) EXPECT_TRUE(SameBytes(ReadBytes(name), bytes)) << what << ": " << name;
        EXPECT_TRUE(WorkFilesGone()) << what;
        EXPECT_EQ(Marker(), "") << what;
        if (!locksChecked) return;
        EXPECT_EQ(RunAs("02", [] {
                      tUnskippableLock posting(DataPath("ZAPIS P-V"));
                      tUnskippableLock monitor(DataPath("skmon.dta"));
                  }, 20000),
                  0)
            << what;
    }
};
