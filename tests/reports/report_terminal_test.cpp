/*
 * Runs the report demo program in a detached tmux session, sends it keys and reads its screen back
 * as text. The reports are written as raw bytes into a temporary demo folder, whose path is the
 * demo's argument, before the session starts. The demo is another process, so the tests wait for a
 * text to appear or vanish before they rely on a new screen. One test walks through help, list,
 * viewer and search; the other prints from the viewer and examines the PDF that the fake spooler
 * received.
 */
#include "tests/platform/ui/tmux_session.h"
#include "tests/reports/print_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ReportTerminal, F1ShowsTheHelpTopicAndCtrlF2ListsStoredReportsAndSpaceShowsOne) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/reports/report_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_rep_tmux");
    {
        // Binary mode keeps the CR LF as written. The three lines are padded to the same 20
        // columns, as a stored report has lines of one length.
        std::ofstream report(folder.Path / "SK41.txt", std::ios::binary);
        for (const char* line : {"Inventura skladu    ", "Sroub M8   12 ks    ", "Matice M8  40 ks    "})
            report << line << "\r\n";
        std::ofstream help(folder.Path / "DEMO.hlp", std::ios::binary);
        // A line starting with $ opens a help topic. The demo must pick the second topic, and the
        // bracketed [nova] must show as NOVA, so the one text awaited after F1 proves both.
        help << "$Jine tema\r\nnic\r\n$Zkou\x9A" "ka formulare\r\nF4 [nova] veta\r\n";
    }

    tTmux tmux("rep");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "130", "-y", "40", demo, folder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    tmux.Send({"F1"});
    ASSERT_TRUE(tmux.WaitFor("F4 NOVA veta")) << tmux.Screen();
    tmux.Send({"Escape"});
    // With false as the second argument, WaitFor waits until the text is gone.
    ASSERT_TRUE(tmux.WaitFor("F4 NOVA veta", false)) << tmux.Screen();
    tmux.Send({"C-F2"});
    ASSERT_TRUE(tmux.WaitFor("SK41")) << tmux.Screen();
    tmux.Send({"Space"});
    ASSERT_TRUE(tmux.WaitFor("Inventura skladu")) << tmux.Screen();
    tmux.Send({"F3"});
    tmux.Send({"-l", "matice"});
    tmux.Send({"F3"});
    EXPECT_TRUE(tmux.WaitFor("3/      3")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("Inventura skladu", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("SK41")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("SK41", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd()) << "Esc goes back through the list to the form, which ends";
}

// A line of 111 columns, wider than the 80 of the default density, prints whole.
std::string WideLine(int page) {
    // "Radek strany 1 " takes 15 characters, so 96 running digits fill the line to 111. The page
    // number makes each line unique, so finding it later proves that its own page was printed.
    std::string line = "Radek strany " + std::to_string(page) + " ";
    for (char c = '0'; line.size() < 111; c = c == '9' ? '0' : static_cast<char>(c + 1)) line += c;
    return line;
}

TEST(ReportTerminal, F10InTheViewerSendsTheWholeReportToTheSpooler) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/reports/report_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_print_tmux");
    {
        std::ofstream report(folder.Path / "TISK3.txt", std::ios::binary);
        // The first line of a page is one character, "Strana " with a digit (8) and 102 blanks,
        // again 111. Page 1 has a blank where the later pages have their form feed, which keeps
        // the lengths equal.
        for (int page = 1; page <= 3; ++page)
            report << (page > 1 ? "\f" : " ") << "Strana " << page << std::string(102, ' ') << "\r\n"
                   << WideLine(page) << "\r\n";
    }
    // The tmux server, and so the demo, starts with the fake spooler first on PATH.
    tFakeSpooler spooler;
    spooler.StartSpooler(folder.Path);
    tTmux tmux("print");
    // The result is kept and asserted only after StopSpooler, because a failing ASSERT would leave
    // the test at once.
    bool started = tmux({"new-session", "-d", "-s", "demo", "-x", "130", "-y", "40", demo, folder.Path.string()}).has_value();
    spooler.StopSpooler();
    ASSERT_TRUE(started);
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    tmux.Send({"C-F2"});
    ASSERT_TRUE(tmux.WaitFor("TISK3")) << tmux.Screen();
    tmux.Send({"Space"});
    ASSERT_TRUE(tmux.WaitFor("Strana 1")) << tmux.Screen();
    tmux.Send({"F10"});
    // Polls for at most 200 x 50 ms, ten seconds, as the job is made by another process.
    for (int i = 0; i < 200 && spooler.Jobs() == 0; ++i) TheClock().SleepMs(50);
    ASSERT_EQ(spooler.Jobs(), 1) << tmux.Screen();
    // The job's input is complete once the viewer is back.
    EXPECT_TRUE(tmux.WaitFor("Strana 1")) << tmux.Screen();
    for (int i = 0; i < 200 && tFakeSpooler::PdfPages(spooler.JobData(0)) != 3; ++i) TheClock().SleepMs(50);
    EXPECT_EQ(tFakeSpooler::PdfPages(spooler.JobData(0)), 3);
    std::vector<std::string> printed;
    for (std::string line : SplitLines(tFakeSpooler::PdfText(spooler.JobData(0)))) {
        // On a blank line both searches return npos: the first erase then empties the line, and
        // npos + 1 wraps to 0, so the second is harmless.
        line.erase(0, line.find_first_not_of(" \f"));
        line.erase(line.find_last_not_of(' ') + 1);
        printed.push_back(line);
    }
    // The comparison is with whole lines, so a line wrapped at the page edge would not be found.
    for (int page = 1; page <= 3; ++page)
        EXPECT_NE(std::find(printed.begin(), printed.end(), WideLine(page)), printed.end())
            << page << ": the line is broken\n" << tFakeSpooler::PdfText(spooler.JobData(0));
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("TISK3")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("TISK3", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd());
}

}  // namespace
