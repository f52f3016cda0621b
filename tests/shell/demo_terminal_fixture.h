#pragma once
// The test build ravoro_fakes (or another program of the build) on a fresh demo installation, in
// a terminal (tmux): the routine behind its first button runs under a shell as a user starts it.
// The program's exit status goes to Root/status and the pane shows EXIT=<status> when it ends.
#include "platform/process.h"
#include "runtime/master_job.h"
#include "tests/platform/ui/tmux_session.h"
#include "tests/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

// The test process reaches a demo installation's data as the program does (its start folder,
// drive table and pointer files), to start another workstation there; all as it was afterwards.
class tDemoDataReach {
public:
    explicit tDemoDataReach(const fs::path& demo) : Old(fs::current_path()) {
        fs::current_path(demo / "start");
        LoadDriveTable((demo / "drives.conf").string());
        ResetFolderCaches();
    }
    ~tDemoDataReach() {
        fs::current_path(Old);
        ResetDriveTable();
        ResetFolderCaches();
    }
    tDemoDataReach(const tDemoDataReach&) = delete;
    tDemoDataReach& operator=(const tDemoDataReach&) = delete;

private:
    fs::path Old;
};

class tDemoTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
        char pattern[] = "/tmp/ravoro_terminal_XXXXXX";
        Root = mkdtemp(pattern);
        Demo = Root / "demo";
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        ASSERT_TRUE(RunProgramOutput({tDemoFolder::Program("app/ravoro-demo"), Demo.string()}).has_value());
    }
    void TearDown() override {
        if (!Root.empty()) RemoveProgramFolder(Root);
    }
    void Start(tTmux& tmux, const std::string& routine, int columns = 80, int rows = 24) {
        StartProgram(tmux, {tDemoFolder::Program("tests/shell/ravoro_fakes"), routine}, columns, rows);
    }
    // The command given (a program of the build and its arguments) in the demo's start folder,
    // on its drive table and settings, with the environment entries given besides.
    void StartProgram(tTmux& tmux, const std::vector<std::string>& command, int columns, int rows,
                      const std::vector<std::string>& environment = {}) {
        fs::remove(Root / "status");
        StartSession(tmux, "demo", Demo / "start", command, columns, rows, environment);
        ASSERT_TRUE(tmux.WaitFor("ORVENA 01")) << tmux.Screen();
    }
    // The command in a tmux session of its own, started in the given start folder: a further
    // workstation beside the first.
    void StartSession(tTmux& tmux, const std::string& name, const fs::path& start,
                      const std::vector<std::string>& command, int columns, int rows,
                      const std::vector<std::string>& environment = {}) {
        std::vector<std::string> session = {"new-session", "-d", "-s", name, "-x", std::to_string(columns), "-y",
                                            std::to_string(rows), "-c", start.string(), "sh", "-c",
                                            "\"$@\"; echo EXIT=$?; exec sleep 60", "sh", "env",
                                            "RAVORO_DRIVES=" + (Demo / "drives.conf").string(),
                                            "RAVORO_SETTINGS=" + (Demo / "ravoro.conf").string(),
                                            "RAVORO_TEST_STATUS=" + (Root / "status").string()};
        session.insert(session.end(), environment.begin(), environment.end());
        session.insert(session.end(), command.begin(), command.end());
        ASSERT_TRUE(tmux(session));
    }

    // An address on the loopback network of this test process's own, 127.<net>.x.y (the program
    // always asks port 5050): tests that run at once each listen on theirs.
    static std::string OwnLoopbackAddress(int net) {
        int pid = static_cast<int>(::getpid());
        return "127." + std::to_string(net) + "." + std::to_string(pid / 250 % 250 + 1) + "." + std::to_string(pid % 250 + 1);
    }
    // The data folder's master.job naming the lock server: SERVER1 and SERVER2 together.
    void NameLockServer(const std::string& address) {
        std::string table(kJobTableBytes, '\0');
        int slot = 0;
        for (auto [key, value] : {std::pair{"SERVER1", address.substr(0, 8)}, {"SERVER2", address.substr(8)}}) {
            tJobEntry entry{};
            entry.KeyLength = static_cast<uint8_t>(std::strlen(key));
            std::memcpy(entry.Key, key, entry.KeyLength);
            entry.ValueLength = static_cast<uint8_t>(value.size());
            std::memcpy(entry.Value, value.data(), value.size());
            std::memcpy(table.data() + sizeof entry * slot++, &entry, sizeof entry);
        }
        WriteBytes(Demo / "data" / "master.job", table);
    }

    fs::path Root, Demo;
};
