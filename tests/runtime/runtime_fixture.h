#pragma once
// A temporary start folder and data folder per test: the process works in start/ (the start
// folder), data.adr points to D:\DATA\, and drive D: is the temporary root. Every global of the
// data-file layer starts fresh; everything is removed at the end.
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "runtime/folders.h"
#include "runtime/lock_client.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/session.h"
#include "runtime/users.h"
#include "runtime/wait_window.h"
#include "tests/golden_bytes.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Exact comparison of file bytes; a failure shows both sides in hex, 20 bytes a row.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    auto hex = [](const std::string& bytes) {
        std::ostringstream out;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            char cell[4];
            std::snprintf(cell, sizeof cell, "%02X", static_cast<unsigned char>(bytes[i]));
            out << cell << ((i % 20 == 19) ? "\n" : " ");
        }
        return out.str();
    };
    std::size_t first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first]) ++first;
    return ::testing::AssertionFailure() << "bytes differ from offset " << first << " (sizes " << actual.size()
                                         << " and " << expected.size() << ")\nactual:\n"
                                         << hex(actual) << "\nexpected:\n"
                                         << hex(expected);
}

// The waiting window of a test: WaitAnswers tells, wait by wait, whether the user right-clicks
// and ends the wait (no once they run out); each wait is logged and passes at once.
// A limit on the size of the files this process writes, as a full disk would set one: a write
// past it fails (the signal it would raise is ignored). The old limit and handler come back at
// the end of the scope.
class tFileSizeLimit {
public:
    explicit tFileSizeLimit(rlim_t bytes) : OldHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &Saved);
        rlimit limited{bytes, Saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~tFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, OldHandler);
    }
    tFileSizeLimit(const tFileSizeLimit&) = delete;
    tFileSizeLimit& operator=(const tFileSizeLimit&) = delete;

private:
    void (*OldHandler)(int);
    rlimit Saved{};
};

class tWaitAnswers : public tRecordingMessages {
public:
    bool ShowWaitWindow(const std::string& text, int milliseconds) override {
        ShowTimedMessage(text, milliseconds);
        if (WaitAnswers.empty()) return false;
        bool answer = WaitAnswers.front();
        WaitAnswers.pop_front();
        return answer;
    }
    std::deque<bool> WaitAnswers;
};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ravoro_rt_XXXXXX";
        Root = mkdtemp(pattern);
        Start = Root / "start";
        Data = Root / "DATA";
        fs::create_directories(Start);
        fs::create_directories(Data);
        OldFolder = fs::current_path();
        fs::current_path(Start);
        SetDriveRoot('D', Root.string());
        WriteBytes(Start / "data.adr", "D:\\DATA\\\r\n");
        ResetFolderCaches();
        gStartFolder.clear();
        gDataIsStartFolder = false;
        gUserCode = "01";
        gUserNo = 1;
        gJobCacheMode = -1;
        gJobTable.fill(0);
        gLockServerAddress.clear();
        gProtocolOn = true;
        gWorkstation = "PC01";
        gSessionPinFirst.clear();
        gIgnoreFileLocks = false;
    }

    void TearDown() override {
        DisconnectLockServer();
        gLockServerAddress.clear();
        fs::current_path(OldFolder);
        fs::remove_all(Root);
        ResetDriveTable();
    }

    fs::path Root, Start, Data, OldFolder;
    tRecordingMessages Log;
    tScopedMessageSink ScopedLog{Log};
    tVirtualClock Clock{{2026, 12, 14, 9, 5, 3, 0}};
    tScopedClock ScopedClock{Clock};
};
