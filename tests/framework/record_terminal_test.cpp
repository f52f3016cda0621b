#include "platform/clock.h"
#include "tests/framework/record_form_fixture.h"
#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Beside this test program (tests/framework/) unless RAVORO_BIN names the build root.
std::string RecordDemo() {
    const char* bin = std::getenv("RAVORO_BIN");
    if (bin && *bin) return std::string(bin) + "/tests/framework/record_demo";
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "record_demo").string();
}

// A data folder of its own for one test (with the par folder of the window file), removed at
// its end; the demo under tmux runs in a UTF-8 locale.
struct tDemoFolder {
    explicit tDemoFolder(const std::string& name)
        : Path(std::filesystem::temp_directory_path() / ("ravoro_" + name + "_" + std::to_string(getpid()))) {
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path / "par");
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    }
    ~tDemoFolder() { std::filesystem::remove_all(Path); }
    std::filesystem::path Path;
};

TEST(RecordTerminal, NewRecordTypedInTheEditorAppearsInTheList) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = RecordDemo();
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
    tDemoFolder demoFolder("rec_tmux");
    const std::filesystem::path& folder = demoFolder.Path;

    tTmux tmux("rec");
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

// A list of 30 records made smaller shows what a list started at the smaller size shows.
TEST(RecordTerminal, AShrunkListRepaintsWhole) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = RecordDemo();
    tDemoFolder demoFolder("rec_shrink");
    const std::filesystem::path& folder = demoFolder.Path;
    {
        std::ofstream data(folder / "TEST.DTA", std::ios::binary);
        for (int i = 1; i <= 30; ++i) data << RecordBytes(TestRecord(std::to_string(10000 + i), "Položka "_cp + std::to_string(i), i));
    }

    tTmux tmux("shrink");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, folder.string()}));
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    tmux({"resize-window", "-t", "demo", "-x", "90", "-y", "24"});
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "fresh", "-x", "90", "-y", "24", demo, folder.string()}));
    ASSERT_TRUE(tmux.WaitFor("Vybráno", true, "fresh")) << tmux.Screen("fresh");
    EXPECT_TRUE(tmux.WaitSame("demo", "fresh")) << tmux.Screen() << "\nfresh:\n" << tmux.Screen("fresh");
}

// A drive table that is named but missing, or has a line that cannot be used, stops the start
// with a message naming it, before any file is touched.
TEST(RecordTerminal, AFaultyDriveTableStopsTheStart) {
    tDemoFolder demoFolder("rec_drives");
    const std::filesystem::path& folder = demoFolder.Path;
    std::ofstream(folder / "drives.conf") << "D = /srv/x \nE:=/srv/e\nF=~/data\n";
    struct tCase {
        std::string Table, Said;
    } cases[] = {
        {(folder / "missing.conf").string(), "missing.conf (RAVORO_DRIVES) cannot be read"},
        {(folder / "drives.conf").string(), "drives.conf line 3: the host folder is written out from / (no ~): F=~/data"},
    };
    for (const tCase& c : cases) {
        std::string errors = (folder / "errors").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string demo = RecordDemo(), setting = "RAVORO_DRIVES=" + c.Table;
        std::vector<char*> argv{demo.data(), nullptr};
        std::vector<char*> env{setting.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, demo.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.Table;
        std::ifstream in(errors);
        std::string said{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(said.find(c.Said), std::string::npos) << said;
    }
}

}  // namespace
