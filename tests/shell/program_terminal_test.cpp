// The program as `make run` starts it: the demo preparer, then ravoro in a terminal (tmux) and
// without one.
#include "framework/warehouse_state.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "runtime/share_table.h"
#include "tests/platform/ui/tmux_session.h"
#include "tests/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ravoro_prog_XXXXXX";
        Root = mkdtemp(pattern);
        Demo = Root / "demo";
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    }
    void TearDown() override { RemoveProgramFolder(Root); }

    void Prepare() { ASSERT_TRUE(RunProgramOutput({tDemoFolder::Program("app/ravoro-demo"), Demo.string()}).has_value()); }
    // A shell line that starts ravoro in the demo start folder, on the demo's drive table and
    // settings file unless others are given.
    std::string Command(const std::string& arguments = "", std::string drives = "", std::string settings = "",
                        const std::string& program = "app/ravoro") {
        if (drives.empty()) drives = (Demo / "drives.conf").string();
        if (settings.empty()) settings = (Demo / "ravoro.conf").string();
        return "cd '" + (Demo / "start").string() + "' && RAVORO_DRIVES='" + drives + "' RAVORO_SETTINGS='" +
               settings + "' '" + tDemoFolder::Program(program) + "' " + arguments;
    }
    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(Demo))
            if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path());
        return files;
    }

    fs::path Root, Demo;
};

TEST_F(ProgramTest, DemoInstallationShowsTheMainFormAndEscEndsIt) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    Prepare();
    auto prepared = Files();
    Prepare();
    EXPECT_EQ(Files(), prepared) << "a second preparer run changes nothing";

    tTmux tmux("shell");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", "24",
                      Command() + "; echo EXIT=$?; sleep 30"}));
    ASSERT_TRUE(tmux.WaitFor("ORVENA 01")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Uzávěrka aktuální: 001")) << tmux.Screen();
    for (const char* caption : {"Přehledy ze skladových položek", "Uzávěrkové sestavy", "Výběr uzávěrky", "Tisky",
                                "Vstup dat", "Rozpisy materiálu na výrobu", "Rušení starých dat"})
        EXPECT_NE(tmux.Screen().find(caption), std::string::npos) << caption << "\n" << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
}

// The drive table and the settings file are written only when their text changes, so a run of
// `make run` on an unchanged checkout leaves them as they were; a moved demo folder rewrites them.
TEST_F(ProgramTest, ThePreparerRewritesItsConfigurationOnlyWhenItChanges) {
    Prepare();
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : {"drives.conf", "ravoro.conf"}) fs::last_write_time(Demo / name, past);
    Prepare();
    for (const char* name : {"drives.conf", "ravoro.conf"})
        EXPECT_EQ(fs::last_write_time(Demo / name), past) << name << " rewritten with the same text";

    std::string drives = ReadBytes(Demo / "drives.conf");
    WriteBytes(Demo / "drives.conf", "# written by ravoro-demo\nC=/elsewhere\n");
    fs::last_write_time(Demo / "drives.conf", past);
    Prepare();
    EXPECT_EQ(ReadBytes(Demo / "drives.conf"), drives);
    EXPECT_NE(fs::last_write_time(Demo / "drives.conf"), past);
    EXPECT_EQ(fs::last_write_time(Demo / "ravoro.conf"), past);
}

TEST_F(ProgramTest, SignalsEndTheProgramAtItsWaitWithTheirStatus) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    Prepare();
    for (auto [signal, status] : {std::pair{"-TERM", "EXIT=143"}, {"-HUP", "EXIT=129"}, {"-INT", "EXIT=130"}}) {
        SCOPED_TRACE(signal);
        tTmux tmux(std::string("signal") + signal);
        ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", "24",
                          Command() + "; echo EXIT=$?; sleep 30"}));
        ASSERT_TRUE(tmux.WaitFor("ORVENA 01")) << tmux.Screen();
        std::string shell = tmux({"list-panes", "-t", "demo", "-F", "#{pane_pid}"}).value_or("");
        std::string program = RunProgramOutput({"pgrep", "-P", shell.substr(0, shell.find('\n'))}).value_or("");
        ASSERT_FALSE(program.empty());
        RunProgramOutput({"kill", signal, program.substr(0, program.find('\n'))});
        EXPECT_TRUE(tmux.WaitFor(status)) << tmux.Screen();
    }
}

TEST_F(ProgramTest, WithoutATerminalTheProgramNeverWaits) {
    Prepare();
    struct Case {
        std::string arguments;
        int status;
        std::vector<std::string> said;  // on stderr
    };
    // The demo's items: ODPADY goes on to the waste chain, whose snapshot finds no documents (6);
    // another parameter ends at once (2); no parameter leaves the main form waiting for a user
    // that is not there (4), and what it shows goes to stderr.
    for (const Case& c : std::vector<Case>{{"ODPADY", 6, {"Žádný pohyb ve skladech"}},
                                           {"ODPAD", 2, {}},
                                           {"", 4, {"ORVENA 01", "Uzávěrka aktuální: 001", "[* Vstup dat]"}}}) {
        SCOPED_TRACE(c.arguments);
        std::string said = (Root / "said").string();
        auto output = RunProgramOutput(
            {"sh", "-c", Command(c.arguments) + " </dev/null >/dev/null 2>'" + said + "'; echo $?"});
        ASSERT_TRUE(output.has_value());
        EXPECT_EQ(std::stoi(*output), c.status);
        std::string text = ReadBytes(said);
        EXPECT_EQ(text.empty(), c.said.empty()) << text;
        for (const std::string& line : c.said) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

// The waste batch of a program without a terminal (the chain's steps are fakes that say their
// names): the whole chain and status 0, or status 4 as soon as a step asks a question.
TEST_F(ProgramTest, WasteBatchWithoutATerminalRunsItsStepsOrEndsAtAQuestion) {
    Prepare();
    WriteBytes(Demo / "data" / "sk03.dta", std::string(216, ' '));
    struct Case {
        std::string fakes;
        int status;
        std::vector<std::string> said;
    };
    std::vector<std::string> chain = {"step SortMunicipalities", "step PrepareClosingSnapshot sk03.dta",
                                      "step PrepareWasteMovements '' ''"};
    std::vector<std::string> whole = chain;
    whole.insert(whole.end(), {"step SummarizeWasteMovements", "step ResortWasteSummary", "step PrintWasteReport 001   "});
    chain.push_back("Pokračovat ?");
    for (const Case& c : std::vector<Case>{{"waste", 0, whole}, {"waste-question", 4, chain}}) {
        SCOPED_TRACE(c.fakes);
        WriteBytes(Demo / "start" / "sk03v.wrk", "v");
        WriteBytes(Demo / "start" / "obcei.wrk", "o");
        // timeout: a program that waited for nobody would end with 124
        auto output = RunProgramOutput({"sh", "-c", "timeout 60 sh -c \"" + Command(c.fakes + " odpady", "", "", "tests/shell/ravoro_fakes") +
                                                        "\" </dev/null 2>&1; echo $?"});
        ASSERT_TRUE(output.has_value());
        std::vector<std::string> lines;
        std::istringstream in(*output);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(std::stoi(lines.back()), c.status);
        lines.pop_back();
        EXPECT_EQ(lines, c.said);
        EXPECT_FALSE(fs::exists(Demo / "start" / "sk03v.wrk"));
        EXPECT_EQ(fs::exists(Demo / "start" / "obcei.wrk"), c.status != 0);
    }
}

// Without a terminal every wait ends the run. A share table that is no share table waits for
// the administrator: the start and the waste batch end at once with status 4, the window's text
// once on stderr, where they waited for ever. A table that cannot be opened (here a folder)
// waits for another workstation: given up, it ends the waste batch with status 6, where the
// batch's end inside the start's wait left that wait asking again at once, for ever.
TEST_F(ProgramTest, WithoutATerminalEveryWaitForTheShareTableEndsTheRun) {
    Prepare();
    fs::path fot = Demo / "data" / "FOT.tab";
    std::string damagedTable;
    for (int i = 0; i < kShareEntries; ++i) {
        tShareEntry entry = FreeShareEntry();
        damagedTable.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    damagedTable[1] = '\xFF';
    const std::string damaged =
        "Tabulka sdílení souborů ..\\data\\FOT.tab je poškozená: správce ji smaže, když nikdo nepracuje";
    const std::string blocked = "Je blokován přístup k tabulce sdílení souborů, čekám na uvolnění";
    struct Case {
        bool damagedFot;
        const char* arguments;
        int status;
        std::string said;  // once on stderr
    };
    for (const Case& c : std::vector<Case>{{true, "", 4, damaged}, {true, "ODPADY", 4, damaged},
                                           {false, "ODPADY", 6, blocked}}) {
        SCOPED_TRACE(std::string(c.arguments) + (c.damagedFot ? " damaged" : " blocked"));
        fs::remove_all(fot);
        if (c.damagedFot) WriteBytes(fot, damagedTable);
        else fs::create_directories(fot);
        std::string said = (Root / "said").string();
        // timeout: a run that waited for nobody would end with 124
        auto output = RunProgramOutput({"sh", "-c", "timeout 60 sh -c \"" + Command(c.arguments) + "\" </dev/null >/dev/null 2>'" +
                                                        said + "'; echo $?"});
        ASSERT_TRUE(output.has_value());
        EXPECT_EQ(std::stoi(*output), c.status);
        std::string text = ReadBytes(said);
        std::size_t first = text.find(c.said);
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find(c.said, first + 1), std::string::npos) << text;
        if (c.damagedFot) {
            EXPECT_EQ(ReadBytes(fot), damagedTable) << "left for the administrator";
        }
    }
}

// A copied installation whose drive table still names the old folders: the start folder lies on
// no drive, so "..\data\" of its data.adr leads nowhere, and the start says why and what to
// change before it ends with status 1.
TEST_F(ProgramTest, AStartFolderOnNoDriveOfTheTableSaysSo) {
    Prepare();
    fs::path old = Root / "old-drives.conf";
    WriteBytes(old, "C=/srv/old-orvena\n\\=/srv/old-orvena\n");
    std::string said = (Root / "said").string();
    auto output = RunProgramOutput({"sh", "-c", Command("", old.string()) + " </dev/null >/dev/null 2>'" + said + "'; echo $?"});
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(std::stoi(*output), 1);
    EXPECT_NE(ReadBytes(said).find("RAVORO: Startovní složka " + fs::canonical(Demo / "start").string() +
                                   " neleží na žádné jednotce tabulky jednotek " + old.string() + "\n"),
              std::string::npos)
        << ReadBytes(said);
}

// A drive table or settings file that is named but missing stops the start with status 1 and a
// message that names it, before the program touches any file.
TEST_F(ProgramTest, AMissingDriveTableOrSettingsFileStopsTheStart) {
    Prepare();
    struct Case {
        std::string drives, settings, said;
    };
    std::string missing = (Root / "missing.conf").string();
    for (const Case& c : std::vector<Case>{{missing, "", "RAVORO: the drive table " + missing + " (RAVORO_DRIVES) cannot be read"},
                                           {"", missing, "Nelze číst nastavení instalace " + missing}}) {
        SCOPED_TRACE(c.said);
        auto before = Files();
        std::string said = (Root / "said").string();
        auto output = RunProgramOutput(
            {"sh", "-c", Command("", c.drives, c.settings) + " </dev/null >/dev/null 2>'" + said + "'; echo $?"});
        ASSERT_TRUE(output.has_value());
        EXPECT_EQ(std::stoi(*output), 1);
        EXPECT_NE(ReadBytes(said).find(c.said), std::string::npos) << ReadBytes(said);
        EXPECT_EQ(Files(), before) << "nothing touched";
    }
}

// A start whose session table cannot be read or made never aborts: it says which file and why
// (what to do, for a damaged table), and ends with status 1. An empty table, which a power cut
// leaves after its name reached the disk and before its bytes did, is made again: that start
// goes on (to the parameter's status 2).
TEST_F(ProgramTest, AStartWithoutAUsableSessionTableSaysWhyAndNeverAborts) {
    Prepare();
    fs::path table = Demo / "data" / "UZIVATEL.tab";
    std::string drives = ReadBytes(Demo / "drives.conf");
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        std::string Limits;  // shell lines before the start
        int Status;
        std::string Said;    // '' when the start goes on
    };
    std::string pin(200, '\0');
    pin[6] = 0x34, pin[7] = 0x12;  // user 03's PIN 4660, written by another program
    const std::vector<Case> cases = {
        {"an empty UZIVATEL.tab at start", [&] { WriteBytes(table, ""); }, "", 2, ""},
        {"a short table with another program's PIN", [&] { WriteBytes(table, pin.substr(0, 150)); }, "", 1,
         "RAVORO: Tabulka relací "},
        {"a folder named UZIVATEL.tab", [&] { fs::create_directories(table); }, "", 1, "UZIVATEL.tab - err    5"},
        {"a drive the drive table does not list", [&] { WriteBytes(Demo / "start" / "data.adr", "E:\\DATA\\\r\n"); },
         "", 1, "RAVORO: Jednotka E: není v tabulce jednotek"},
        {"a data folder that does not exist", [&] { WriteBytes(Demo / "start" / "data.adr", "..\\missing\\\r\n"); },
         "", 1, "UZIVATEL.tab - err    3"},
        {"a full disk in a new installation", [] {}, "trap '' XFSZ; ulimit -f 0; ", 1, "RAVORO: Disk je plný, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(table);
        WriteBytes(Demo / "start" / "data.adr", "..\\data\\\r\n");
        c.Arrange();
        // Through a pipe: the file limit that fills the disk must not stop what the start says.
        auto output =
            RunProgramOutput({"sh", "-c", "(" + c.Limits + Command("X") + " </dev/null 2>&1 >/dev/null; echo $?) | cat"});
        ASSERT_TRUE(output.has_value());
        std::size_t last = output->find_last_of('\n', output->size() - 2);
        std::string said = last == std::string::npos ? "" : output->substr(0, last + 1);
        EXPECT_EQ(std::stoi(output->substr(last == std::string::npos ? 0 : last + 1)), c.Status) << *output;
        EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
        if (!c.Said.empty()) {
            EXPECT_NE(said.find(c.Said), std::string::npos) << said;
        }
        if (c.Status == 2) {
            EXPECT_EQ(ReadBytes(table).size(), 200u);
        }
    }
    EXPECT_FALSE(fs::exists(table)) << "the full disk leaves no empty table behind";
    WriteBytes(Demo / "start" / "data.adr", "..\\data\\\r\n");
    EXPECT_EQ(ReadBytes(Demo / "drives.conf"), drives);
}

TEST_F(ProgramTest, DataEntryMenuOpensFromItsButtonAndALineOpensItsWindow) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    Prepare();
    tTmux tmux("menu");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", "24",
                      Command() + "; echo EXIT=$?; sleep 30"}));
    ASSERT_TRUE(tmux.WaitFor("ORVENA 01")) << tmux.Screen();
    // "* Vstup dat" is the seventh button; its menu offers the deletion of past closings 14 lines
    // down (the demo waits no generated documents, so line 6 is skipped).
    for (int i = 0; i < 6; ++i) tmux.Send({"Tab"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" RAVORO  - Zvolte akci ")) << tmux.Screen();
    for (int i = 0; i < 14; ++i) tmux.Send({"Down"});
    tmux.Send({"Enter"});
    EXPECT_TRUE(tmux.WaitFor("F8-Výmaz uzávěrky")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("F8-Výmaz uzávěrky", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor(" RAVORO  - Zvolte akci ")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor(" RAVORO  - Zvolte akci ", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
}

// Two closings in the demo's data folder, the open period 003: "Výběr uzávěrky" lists them and
// Enter on 001 makes it the closing worked on.
TEST_F(ProgramTest, ChoosingAPastClosingShowsItOnTheMainForm) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    Prepare();
    auto state = [](const char* closing, const char* date) {
        tWarehouseState s = NewWarehouseState();
        s.ClosingNo.Set(closing);
        s.ClosingDate.Set(date);
        return std::string(reinterpret_cast<const char*>(&s), sizeof s);
    };
    fs::path data = Demo / "data";
    WriteBytes(data / "sk02.dta", state("003", "000000"));
    for (const auto& [no, date] : {std::pair{"001", "240131"}, std::pair{"002", "240229"}}) {
        WriteBytes(data / (std::string("skn3.") + no), ReadBytes(data / "sk03.dta"));
        WriteBytes(data / (std::string("skn1h.") + no), std::string(118, ' '));
        WriteBytes(data / (std::string("skn1r.") + no), std::string(40, ' '));
        WriteBytes(data / (std::string("sk02.") + no), state(no, date));
    }
    tTmux tmux("closings");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "100", "-y", "30",
                      Command() + "; echo EXIT=$?; sleep 30"}));
    ASSERT_TRUE(tmux.WaitFor("Uzávěrka aktuální: 003")) << tmux.Screen();
    for (int i = 0; i < 3; ++i) tmux.Send({"Tab"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("002 29.02.24")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("001 31.01.24")) << tmux.Screen();
    tmux.Send({"Enter"});
    EXPECT_TRUE(tmux.WaitFor("Číslo uzávěrky 001")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
}

TEST_F(ProgramTest, TheHandlingMethodsEditorGetsTheTerminalAndGivesItBack) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    Prepare();
    fs::path editor = Demo / "start" / "2" / "tesmow";
    fs::create_directories(editor.parent_path());
    WriteBytes(editor, "#!/bin/sh\nprintf 'EDITOR %s %s\\n' \"$3\" \"$4\"\nread answer\n");
    fs::permissions(editor, fs::perms::owner_all);
    tTmux tmux("editor");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", "24",
                      Command() + "; echo EXIT=$?; sleep 30"}));
    ASSERT_TRUE(tmux.WaitFor("ORVENA 01")) << tmux.Screen();
    for (int i = 0; i < 12; ++i) tmux.Send({"Tab"});  // "*  Nakládání s odpady"
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Nakládání s odpady ")) << tmux.Screen();
    for (int i = 0; i < 3; ++i) tmux.Send({"Down"});
    tmux.Send({"Enter"});
    EXPECT_TRUE(tmux.WaitFor("EDITOR 1 2")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("Nakládání s odpady"), std::string::npos) << tmux.Screen();
    tmux.Send({"Enter"});
    EXPECT_TRUE(tmux.WaitFor("Aktualizace způsobů nakládky")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("EDITOR 1 2", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
}

}  // namespace

namespace {

// The working-day calendar from its line of the planning menu: one day toggled with F5 and kept
// by Esc; toggled again after a restart, so the second save differs from the first in that one
// bit only if the restart read the first one's mark.
TEST_F(ProgramTest, CalendarMarkSurvivesARestart) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    Prepare();
    fs::path calendar = Demo / "data" / "KALENDAR.DTA";
    std::vector<std::string> saved;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        tTmux tmux("calendar" + std::to_string(run));
        ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "100", "-y", "30",
                          Command() + "; echo EXIT=$?; sleep 30"}));
        ASSERT_TRUE(tmux.WaitFor("ORVENA 01")) << tmux.Screen();
        for (int i = 0; i < 11; ++i) tmux.Send({"Tab"});  // "*  Rozpisy materiálu na výrobu"
        tmux.Send({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("Aktualizace pracovního kalendáře")) << tmux.Screen();
        // The menu opens on the line picked last: the second run is there already.
        for (int i = 0; run == 0 && i < 12; ++i) tmux.Send({"Down"});
        tmux.Send({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("Kalendář")) << tmux.Screen();
        tmux.Send({"Right"});
        tmux.Send({"F5"});
        tmux.Send({"Escape"});
        EXPECT_TRUE(tmux.WaitFor("Kalendář", false)) << tmux.Screen();
        tmux.Send({"Escape"});
        EXPECT_TRUE(tmux.WaitFor("Aktualizace pracovního kalendáře", false)) << tmux.Screen();
        tmux.Send({"Escape"});
        EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
        saved.push_back(ReadBytes(calendar));
        ASSERT_EQ(saved.back().size(), 2000u);
    }
    int bits = 0;
    for (std::size_t i = 0; i < 2000; ++i) bits += __builtin_popcount(static_cast<uint8_t>(saved[0][i] ^ saved[1][i]));
    EXPECT_EQ(bits, 1);
}

}  // namespace
