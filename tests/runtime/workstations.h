#pragma once
// Several workstations on one data folder: each is a forked process with its own user code,
// working through the real record files and locks. Waits inside a workstation run on a clock
// that turns each waited millisecond into a microsecond, so lock waits stay short.
#include "runtime/codecs.h"
#include "runtime/file_helpers.h"
#include "runtime/lock_client.h"
#include "runtime/record_file.h"
#include "runtime/workstation_session.h"
#include "runtime_fixture.h"

#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <type_traits>

class tFastClock : public tVirtualClock {
public:
    void SleepMs(int64_t milliseconds) override {
        ::usleep(static_cast<useconds_t>(std::max<int64_t>(milliseconds, 1)));
        Advance(milliseconds);
    }
};

// A one-way signal between processes.
class tSignal {
public:
    tSignal() { EXPECT_EQ(::pipe(Fds), 0); }
    ~tSignal() {
        ::close(Fds[0]);
        ::close(Fds[1]);
    }
    void Raise() const {
        char byte = 1;
        EXPECT_EQ(::write(Fds[1], &byte, 1), 1);
    }
    bool Wait(int realMs) const {  // true when raised within the time
        pollfd item{Fds[0], POLLIN, 0};
        if (::poll(&item, 1, realMs) <= 0) return false;
        char byte;
        return ::read(Fds[0], &byte, 1) == 1;
    }

private:
    int Fds[2] = {-1, -1};
};

// The threads of this process, as the system counts them.
inline int ThreadsOfThisProcess() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return 0;
}

// The threads a process may have at a fork: its own, and under ThreadSanitizer the runtime's
// background thread, which the first thread the program starts brings along and which stays
// (so a thread of the program still running makes three).
#ifdef __SANITIZE_THREAD__
constexpr int kThreadsAtFork = 2;
#else
constexpr int kThreadsAtFork = 1;
#endif

// Runs body as workstation of user code in a child process; the result is its pid. The process
// ends with status 1 when body throws or returns false.
//
// A workstation is a process of its own, forked before any thread starts (a child has none of
// its parent's threads, and would wait for them in vain), and never from a process that runs
// as a workstation of the same user: the two would share one session byte, so a crash of the
// child would never count as a workstation gone, and the next workstation of the user would
// wait for the child's locks for ever. Both mistakes fail the test at the fork.
template <class Body>
pid_t StartWorkstation(const std::string& code, Body body) {
    WaitForBackgroundReleases();  // the fork would wait for it too; only the program's own threads count
    EXPECT_LE(ThreadsOfThisProcess(), kThreadsAtFork) << "a thread runs when workstation " << code << " is forked";
    EXPECT_FALSE(HoldsSessionOf(DataPath(""), code)) << "the test process runs as workstation " << code << " itself";
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    int status = 0;
    try {
        DisconnectLockServer();  // the parent's connection stays the parent's
        tFastClock clock;
        SetClock(&clock);
        gUserCode = code;
        gUserNo = std::stoi(code);
        gWorkstation = "PC" + code;
        if constexpr (std::is_same_v<decltype(body()), bool>) {
            if (!body()) status = 1;
        } else {
            body();
        }
        SetClock(nullptr);
    } catch (...) {
        status = 1;
    }
    WaitForBackgroundReleases();  // as the program's own end does
    ::_exit(status);
}

// Inside a workstation: a start folder of its own, start<user> beside the test's start folder,
// with the same data.adr, so that what the program keeps in its start folder (window places,
// last answers and picks) is this workstation's.
inline void MoveToOwnStartFolder(const fs::path& start, const std::string& user) {
    fs::path own = start.parent_path() / ("start" + user);
    fs::create_directories(own);
    fs::copy_file(start / "data.adr", own / "data.adr");
    fs::current_path(own);
    ResetFolderCaches();
    gStartFolder.clear();
}

// Every file of a folder by name, and the folder put back to exactly those: each case of a
// crash test starts from the same files.
inline std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

inline void RestoreFolder(const fs::path& folder, const std::map<std::string, std::string>& files) {
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    for (const auto& [name, bytes] : files) WriteBytes(folder / name, bytes);
}

// The temporaries of whole-file rewrites (".ravoro-...") under the folder, by their names from
// it ("DATA/.ravoro-sk03.dta-12-0.tmp"), in name order: what a killed run may leave behind.
inline std::vector<std::string> ReplacementTemporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind(".ravoro-", 0) == 0)
            names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file made read-only must stay so for a workstation of a test run as root, as for any user:
// the process gives up the right to pass over file modes (its effective set only).
inline void ObeyFileModes() {
    if (::geteuid() != 0) return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return;
    data[CAP_DAC_OVERRIDE / 32].effective &= ~(1u << (CAP_DAC_OVERRIDE % 32));
    ::syscall(SYS_capset, &header, data);
}

// The exit status test hooks give a workstation they kill mid-run.
constexpr int kCrashedExit = 7;

// Inside a workstation: the process ends with kCrashedExit just before the rename of its
// (renames + 1)-th whole-file rewrite whose target host path counts (every one when no test is
// given), its temporary written and synced.
inline void KillBeforeRename(int renames, std::function<bool(const std::string& target)> counts = {}) {
    SetReplacementHook([renames, counts](const std::string& target) {
        static int seen = 0;
        if ((!counts || counts(target)) && seen++ == renames) ::_exit(kCrashedExit);
    });
}

// The exit status of a forked workstation; -1 when it was killed, or did not end within the time
// (then it is killed, so a stuck child fails the test instead of hanging it).
inline int ExitStatusOf(pid_t pid, int realMs = 60000) {
    for (int waited = 0; waited < realMs; waited += 5) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(5000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

inline bool Finished(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline int TimedMessages(const tRecordingMessages& log) {
    return static_cast<int>(std::count_if(log.Log.begin(), log.Log.end(),
                                          [](const std::string& line) { return line.rfind("timed", 0) == 0; }));
}

// The scenarios, the same whether the locks live in FOT.tab or on the lock server.
inline void SharedLocksOfTwoWorkstationsCoexist(tRecordingMessages& log) {
    tSignal locked, done;
    pid_t other = StartWorkstation("02", [&] {
        tRecFile f;
        OpenRecFile(f, "SK03.DTA", "i", 4);
        locked.Raise();
        done.Wait(10000);
        CloseRecFile(f);
    });
    ASSERT_TRUE(locked.Wait(10000));
    tRecFile f;
    OpenRecFile(f, "SK03.DTA", "i", 4);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(TimedMessages(log), 0);  // no wait at all
    CloseRecFile(f);
    done.Raise();
    EXPECT_TRUE(Finished(other));
}

inline void AnExclusiveOpenWaitsForTheSharedOne() {
    tRecFile f;
    OpenRecFile(f, "SK03.DTA", "i", 4);
    tSignal got;
    pid_t other = StartWorkstation("02", [&] {
        tRecFile g;
        OpenRecFile(g, "SK03.DTA", "o", 4);
        got.Raise();
        CloseRecFile(g);
    });
    EXPECT_FALSE(got.Wait(300));  // still waiting while this workstation reads
    CloseRecFile(f);
    EXPECT_TRUE(got.Wait(20000));
    EXPECT_TRUE(Finished(other));
}

inline void ExclusiveUpdatesNeverLoseAnIncrement(const fs::path& data) {
    WriteBytes(data / "COUNTER.DTA", std::string(4, '\0'));
    auto increments = [] {
        gProtocolOn = false;
        for (int i = 0; i < 1000; ++i) {
            tRecFile f;
            OpenRecFile(f, "COUNTER.DTA", "u", 4);
            uint32_t value = 0;
            ReadRec(f, &value);
            ++value;
            SeekRec(f, 1);
            WriteRec(f, &value);
            CloseRecFile(f);
        }
    };
    pid_t first = StartWorkstation("01", increments);
    pid_t second = StartWorkstation("02", increments);
    EXPECT_TRUE(Finished(first));
    EXPECT_TRUE(Finished(second));
    std::string bytes = ReadBytes(data / "COUNTER.DTA");
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(GetLe<uint32_t>(bytes.data()), 2000u);
}
