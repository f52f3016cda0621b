#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Runs a program by its argument vector; its standard output, or nothing when it could not
// start. The output goes through a file: a tmux server started by the call keeps the
// descriptors it inherited, so a pipe would never end.
std::optional<std::string> RunProgram(const std::vector<std::string>& args) {
    char path[] = "/tmp/ravoro-tmux-XXXXXX";
    int out = mkstemp(path);
    if (out < 0) return std::nullopt;
    unlink(path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::string text;
    if (failed == 0) {
        waitpid(pid, nullptr, 0);
        lseek(out, 0, SEEK_SET);
        char buffer[4096];
        ssize_t n;
        while ((n = read(out, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    }
    close(out);
    if (failed != 0) return std::nullopt;
    return text;
}

// One private tmux server for the test, killed at the end whatever happens.
class tTmux {
public:
    tTmux() : Socket("ravoro-rec-" + std::to_string(getpid())) {}
    ~tTmux() { RunProgram({"tmux", "-L", Socket, "kill-server"}); }
    std::optional<std::string> operator()(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-u", "-L", Socket});
        return RunProgram(args);
    }
    std::string Screen() { return (*this)({"capture-pane", "-p", "-t", "demo"}).value_or(""); }
    // Waits on the real clock: the program under test runs in real time.
    bool WaitFor(const std::string& text, bool present = true) {
        for (int i = 0; i < 200; ++i) {
            if ((Screen().find(text) != std::string::npos) == present) return true;
            TheClock().SleepMs(50);
        }
        return false;
    }
    void Send(std::vector<std::string> keys) {
        keys.insert(keys.begin(), {"send-keys", "-t", "demo"});
        (*this)(keys);
    }
    std::string Socket;
};

TEST(RecordTerminal, NewRecordTypedInTheEditorAppearsInTheList) {
    if (!RunProgram({"tmux", "-V"})) GTEST_SKIP() << "tmux is not installed";
    const char* bin = std::getenv("RAVORO_BIN");
    ASSERT_NE(bin, nullptr);
    std::string demo = std::string(bin) + "/tests/framework/record_demo";
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ravoro_rec_tmux_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "par");
    struct tRemove {
        std::filesystem::path Folder;
        ~tRemove() { std::filesystem::remove_all(Folder); }
    } remove{folder};
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);

    tTmux tmux;
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, folder.string()}));
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("OK-F2")) << tmux.Screen();
    tmux.Send({"-l", "12"});
    tmux.Send({"Enter"});
    tmux.Send({"-l", "Šroub"});
    tmux.Send({"F2"});
    EXPECT_TRUE(tmux.WaitFor("OK-F2", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("00012 Šroub")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("      1/      1")) << tmux.Screen();

    tmux.Send({"Escape"});
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = tmux({"list-sessions"}).value_or("").find("demo") == std::string::npos;
        if (!ended) TheClock().SleepMs(50);
    }
    EXPECT_TRUE(ended) << "Esc on the list ends the program";
    std::ifstream data(folder / "TEST.DTA", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(data), {}};
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes.substr(0, 6), "\x05" "00012");
}

}  // namespace
