// The backup console: reached by Ctrl+K on the main form, its copy and restore, its guard, and
// the schedule its timers test from the start of the program.
#include "tests/backup/backup_fixture.h"

#include "backup/backup_console.h"
#include "backup/backup_schedule.h"
#include "backup/folder_tools.h"
#include "backup/unfinished_actions.h"
#include "framework/help_calls.h"
#include "framework/shell_state.h"
#include "runtime/lock_client.h"
#include "runtime/lost_lock.h"
#include "runtime/params.h"
#include "shell/backup_routines.h"
#include "shell/main_form.h"
#include "shell/routine_table.h"
#include "tests/lockserver/restartable_server.h"
#include "tests/runtime/other_holder.h"

#include <optional>

namespace {

class BackupConsoleTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        ResetShellState();
        ShellRoutines() = {};
        InstallBackupRoutines();
    }
    void TearDown() override {
        DestroyBackupConsole();
        ShellRoutines() = {};
        ClearStoreLockChecks();
        ResetShellState();
        BackupTest::TearDown();
    }
    void Schedule(const std::string& days, const std::string& time) {
        fs::create_directories(Start / "par");
        SetReg(kScheduleFile, "Den kopírování"_cp, days);
        SetReg(kScheduleFile, "Čas kopírování"_cp, time);
        SetReg(kScheduleFile, "Disk kopírování"_cp, "C");
    }
    // The program's first minutes, a second a step: the console's timers run in any window's
    // loop, here its own.
    void RunMinutes(int minutes) {
        ShellRoutines().CreateBackupConsole();
        for (int second = 0; second < minutes * 60; ++second) Ui().Wait(1000);
        Ui().Key(vkEscape);
        fKopie().ShowModal();
    }
    int CopyCount() {
        int count = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(CopyRootHost(), error)) count += entry.is_directory();
        return count;
    }
    // The drive prompt answered with C.
    void AnswerDrive(const std::string& drive = "C") { Ui().ExpectTop("fDotazy").Key(vkBack).Text(drive).Key(vkF2); }
    // Ctrl with the right mouse button on the console's background, between its two columns of
    // buttons; the steps after it are added by then.
    void EnableHiddenTools(std::function<void()> then) {
        Ui().Do([this, then] {
            tRect button = Ui().CellsOf("KOPDAT");
            Ui().ClickCell(button.X + button.W + 1, button.Y, tMouseButton::Right, ssCtrl);
            then();
        });
    }
    // In the folder picker, from c:\, the subfolder of that place in the sorted list.
    void PickFolderOfC(int place) {
        Ui().ExpectTop("fDirDialog").Key(vkHome);
        for (int i = 0; i < place + 2; ++i) Ui().Key(vkDown);
        Ui().Key(vkEnter).Click("Button2");
    }
    bool Said(const std::vector<std::string>& entries) const {
        return std::search(Log.Log.begin(), Log.Log.end(), entries.begin(), entries.end()) != Log.Log.end();
    }
};

TEST_F(BackupConsoleTest, TheScheduleCopiesOnceInItsMinuteOfATickedDay) {
    struct Case {
        const char* Days;
        const char* Time;
        int Copies;
    };
    // 14.12.2026 is a Monday.
    for (const Case& c : std::vector<Case>{{"x------", "09:07", 1}, {"-x-----", "09:07", 0}, {"-------", "09:07", 0},
                                           {"o------", "09:07", 0}, {"x------", "24:00", 0}}) {
        SCOPED_TRACE(std::string(c.Days) + " " + c.Time);
        fs::remove_all(Copies / "qz3");
        Ui().Clock.SetNow({2026, 12, 14, 9, 5, 3, 0});
        Schedule(c.Days, c.Time);
        RunMinutes(4);
        EXPECT_EQ(CopyCount(), c.Copies);
        DestroyBackupConsole();
    }
}

TEST_F(BackupConsoleTest, TheScheduleStartsNoCopyForAReadOnlyUser) {
    Schedule("x------", "09:07");
    SetJobParam("CTENI", "A");
    RunMinutes(4);
    EXPECT_EQ(CopyCount(), 0);
}

// A workstation starting beside others hears of a copy only while another one really copies,
// and Ctrl+K looks again; read-only working refuses the console in its own words.
TEST_F(BackupConsoleTest, OnlyACopyOfAnotherWorkstationIsReportedAsOne) {
    const std::string copying = "warning: " + "Nelze kopírovat, kopie dělá jiné pracoviště"_cp;
    auto told = [&] { return std::count(Log.Log.begin(), Log.Log.end(), copying); };
    {
        SetJobParam("CTENI", "A");
        ShellRoutines().CreateBackupConsole();
        Ui().Wait(1500).Key('K', ssCtrl).Key(vkEscape);
        TFORM1 form;
        Application().Run(form);
        EXPECT_EQ(told(), 0);
        EXPECT_TRUE(Logged("warning: " + "Nemáte práva na opravy dat"_cp));
        SetJobParam("CTENI", "");
        DestroyBackupConsole();
    }
    tOtherHolder other("KOPIE", "W");
    ASSERT_TRUE(other.Held);
    ShellRoutines().CreateBackupConsole();
    Ui().Wait(1500).Do([&] { EXPECT_EQ(told(), 1); }).Key('K', ssCtrl).Do([&] {
        EXPECT_EQ(told(), 2);
        EXPECT_TRUE(other.Let());
    });
    Ui().Key('K', ssCtrl).ExpectTop("fKopie").Key(vkEscape).Key(vkEscape);
    TFORM1 form;
    Application().Run(form);
    EXPECT_EQ(told(), 2);
}

TEST_F(BackupConsoleTest, AScheduledCopyWhileAnotherWorkstationCopiesIsSkipped) {
    Schedule("x------", "09:07");
    tOtherHolder other("KOPIE", "W");
    ASSERT_TRUE(other.Held);
    RunMinutes(4);
    EXPECT_EQ(CopyCount(), 0);
    EXPECT_TRUE(Protocolled("Kopie nezačala, kopii dělá jiné pracoviště"_cp));
}

// A scheduled copy whose minute comes while the lock server does not answer, or while it takes
// back its workstations' locks after its start, begins once the server gives its turn; the
// protocol names the real cause.
TEST_F(BackupConsoleTest, AScheduledCopyTheLockServerKeptFromBeginningIsMadeOnceItAnswers) {
    struct Case {
        const char* Name;
        bool Restarting;
        const char* Told;
    };
    for (const Case& c : std::vector<Case>{{"a silent server", false, "Kopie nezačala: server ORVENA neodpovídá"},
                                           {"a server in its start's grace", true,
                                            "Kopie nezačala: server ORVENA po startu vrací zámky"}}) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Copies / "qz3");
        WriteBytes(Data / "PROTOKOL.PRT", "protocol\r\n");
        Ui().Clock.SetNow({2026, 12, 14, 9, 5, 3, 0});
        Schedule("x------", "09:07");
        tRestartableServer server(0, c.Restarting ? 60000 : 0);
        if (!c.Restarting) server.Kill();
        gLockServerAddress = "127.0.0.1";
        gLockServerPort = server.Port;
        ShellRoutines().CreateBackupConsole();
        for (int second = 0; second < 3 * 60; ++second) Ui().Wait(1000);
        Ui().Do([&] {
            EXPECT_EQ(CopyCount(), 0);
            EXPECT_TRUE(Protocolled(Utf8ToCp1250(c.Told)));
            EXPECT_TRUE(Protocolled("Plánovaná kopie začne, až to server ORVENA dovolí"_cp));
            EXPECT_FALSE(Protocolled("jiné pracoviště"_cp));
            server.Restart(0);  // answers again, its grace over
        });
        for (int second = 0; second < 2 * 60; ++second) Ui().Wait(1000);
        Ui().Key(vkEscape);
        fKopie().ShowModal();
        EXPECT_EQ(CopyCount(), 1);
        DestroyBackupConsole();
        DisconnectLockServer();
        gLockServerAddress.clear();
        gLockServerPort = 5050;
    }
}

// The console not shown, on a lock server that stops answering just after the program's start:
// the console's start-up look puts no waiting window over the main form, and the scheduled copy
// kept back meanwhile is made from the main form's loop once the server answers again.
TEST_F(BackupConsoleTest, AConsoleNotShownWaitsForNoSilentServerAndCopiesOnceItAnswers) {
    WriteBytes(Data / "PROTOKOL.PRT", "protocol\r\n");
    Ui().Clock.SetNow({2026, 12, 14, 9, 5, 3, 0});
    Schedule("x------", "09:07");
    tRestartableServer server(0, 0);
    gLockServerAddress = "127.0.0.1";
    gLockServerPort = server.Port;
    ShellRoutines().CreateBackupConsole();
    Ui().Wait(500).Do([&] { server.Kill(); }).Wait(1500).ExpectTop("FORM1");
    Ui().Wait(3 * 60 * 1000).Do([&] {
        EXPECT_EQ(CopyCount(), 0);
        EXPECT_TRUE(Protocolled("Kopie nezačala: server ORVENA neodpovídá"_cp));
        server.Restart();
    });
    Ui().Wait(2 * 60 * 1000).ExpectTop("FORM1").Key(vkEscape);
    TFORM1 form;
    Application().Run(form);
    EXPECT_EQ(CopyCount(), 1);
    DisconnectLockServer();
    gLockServerAddress.clear();
    gLockServerPort = 5050;
}

// While a request waits for the lock server's reply, the timers are held back: a copy's minute
// that passes meanwhile is made when the wait ends, and only once.
TEST_F(BackupConsoleTest, AScheduledMinuteThatPassedWhileTheTimersWereHeldIsCaughtUpOnce) {
    struct Case {
        const char* Name;
        int HeldFrom, HeldUntil;  // seconds after the console's making at 09:05:03
        int CopiesWhileHeld;
    };
    for (const Case& c : std::vector<Case>{{"held over the copy's minute", 100, 190, 0},
                                           {"held after the copy was made", 147, 250, 1}}) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Copies / "qz3");
        Ui().Clock.SetNow({2026, 12, 14, 9, 5, 3, 0});
        Schedule("x------", "09:07");
        std::optional<tTimerHold> hold;
        ShellRoutines().CreateBackupConsole();
        Ui().Wait(c.HeldFrom * 1000).Do([&] { hold.emplace(); });
        Ui().Wait((c.HeldUntil - c.HeldFrom) * 1000).Do([&] {
            EXPECT_EQ(CopyCount(), c.CopiesWhileHeld);
            hold.reset();
        });
        Ui().Wait(4 * 60 * 1000).Key(vkEscape);
        fKopie().ShowModal();
        EXPECT_EQ(CopyCount(), 1);
        DestroyBackupConsole();
    }
}

// A copy whose turn the lock server cannot give back is told what becomes of it: no copy, the
// others as they were; no next start completes it as after a crash.
TEST_F(BackupConsoleTest, ACopyWhoseTurnIsLostIsToldThatItIsNotMade) {
    CopyTurnAnswered();  // the copy's turn, taken and let go
    std::string told = LostLockMessage("127.0.0.1:5050", {"D:\\DATA\\KOPIE       ", "D:\\DATA\\ZAPIS P-V   "});
    EXPECT_NE(told.find("zámky D:\\DATA\\KOPIE, D:\\DATA\\ZAPIS P-V mezitím"_cp), std::string::npos) << told;
    EXPECT_NE(told.find("kopie dat se přerušuje a nevznikne, dosavadní kopie zůstávají"_cp), std::string::npos) << told;
    EXPECT_EQ(told.find("havárii"_cp), std::string::npos) << told;
}

TEST_F(BackupConsoleTest, CopyAndRestoreFromTheConsole) {
    fs::create_directories(Root / "PROG");
    WriteBytes(Start / "prog.adr", "D:\\PROG\\\r\n");
    WriteBytes(Root / "PROG" / "lab.tab", "UZAV     uzávěrka\r\n"_cp);
    ResetFolderCaches();
    std::map<std::string, std::string> before = DataFiles();
    SetKey("UCDAT", "12");
    SetKey("UCROK", "2026");
    ShellRoutines().CreateBackupConsole();
    Ui().Wait(1500).Key('K', ssCtrl).ExpectTop("fKopie").Click("KOPDAT").Wait(1200);
    AnswerDrive();
    Ui().Wait(3500).ExpectTop("fKopie").Do([&] {
        EXPECT_EQ(CopyCount(), 1);
        WriteBytes(Data / "sk03.dta", "changed");
        WriteBytes(Data / "sk99.dta", "new");
        SetKey("UZAV", "A");
    });
    Ui().Click("OBNDAT");
    AnswerDrive();
    Ui().ExpectTop("fGlobKop").Key(vkEnter).ExpectTop("fDotaz").Click("Button1");
    Ui().ExpectTop("fKopie").Key(vkEscape).Key(vkEscape);
    TFORM1 form;
    Application().Run(form);
    std::map<std::string, std::string> after = DataFiles();
    after.erase("master.dta");
    after.erase("protokol.dta");
    EXPECT_EQ(after, before);
    EXPECT_EQ(Key("UZAV"), "");
    EXPECT_EQ(Key("COPYOK"), "");
    EXPECT_TRUE(Logged("warning: Obnova dat z čísla kopie 001 je OK"_cp)) << ::testing::PrintToString(Log.Log);
    EXPECT_TRUE(Logged("warning: Od tohoto momentu platí období 12 !!!"_cp));
}

TEST_F(BackupConsoleTest, ARestoreWaitsForTheOtherUsersAndCtrlKIsOnlyForTheAdministrators) {
    tOtherHolder other("sk01h.dta");
    ASSERT_TRUE(other.Held);
    std::map<std::string, std::string> before = DataFiles();
    ShellRoutines().CreateBackupConsole();
    Ui().Key('K', ssCtrl).ExpectTop("fKopie").Click("OBNDAT").ExpectTop("fKopie").Do([&] {
        EXPECT_NE(std::find(fNedok().ListBox1.Items.begin(), fNedok().ListBox1.Items.end(), "02 " + UserName("02")),
                  fNedok().ListBox1.Items.end());
    });
    Ui().Key(vkEscape).Key(vkEscape);
    {
        TFORM1 form;
        Application().Run(form);
    }
    EXPECT_TRUE(Logged("warning: OK"));
    EXPECT_EQ(DataFiles(), before);

    gRestrictionAdmins = "99";  // SpravciOmezeni, as the start read it
    Ui().Key('K', ssCtrl).ExpectTop("FORM1").Key(vkEscape);
    TFORM1 form;
    Application().Run(form);
}

TEST_F(BackupConsoleTest, TheScheduleEditorSavesTheTickedDaysTheTimeAndTheDrive) {
    fs::create_directories(Start / "par");
    Schedule("--x----", "10:00");
    Ui().ExpectTop("fZab").Do([] {
        EXPECT_TRUE(fZab().CheckBox3.Checked);
        EXPECT_EQ(fZab().ComboBox1.Text(), "10:00");
    });
    Ui().Click("CheckBox1").Click("CheckBox3").Click("Button1");
    fZab().ShowModal();
    EXPECT_EQ(GetReg(kScheduleFile, "Den kopírování"_cp), "x------");
    EXPECT_EQ(GetReg(kScheduleFile, "Čas kopírování"_cp), "10:00");
    EXPECT_EQ(fZab().ScheduledDays, "x------");
}

TEST_F(BackupConsoleTest, TheFolderToolsCopyDocumentAndPriceListFoldersTwoLevelsDeepOutAndBack) {
    fs::create_directories(Data / "doklady" / "2019");
    fs::create_directories(Data / "doklady" / "PV" / "deeper");
    WriteBytes(Data / "doklady" / "2019" / "f1.dta", "faktura");
    WriteBytes(Data / "doklady" / "PV" / "d1.txt", "doklad");
    WriteBytes(Data / "doklady" / "PV" / "deeper" / "x.txt", "third level");
    SetMtime(Data / "doklady" / "PV" / "d1.txt", 1600000000);
    fs::create_directories(Data / "CenDen" / "0112");
    WriteBytes(Data / "CenDen" / "0112" / "c.dta", "ceník"_cp);
    for (const char* folder : {"BAD", "CEN", "OUT"}) fs::create_directories(Copies / folder);
    fs::create_directories(Copies / "BAD" / "PV" / "d1.txt");  // a folder where a copied file goes
    ShellRoutines().CreateBackupConsole();
    Ui().Wait(1500).Do([&] {
        EXPECT_FALSE(fKopie().bKopieDokladu.Enabled);
        EXPECT_FALSE(fKopie().bCisti.Enabled);
    });
    EnableHiddenTools([&] {
        Ui().Click("bKopieDokladu");
        PickFolderOfC(2);
        Ui().Click("bCisDen");
        PickFolderOfC(1);
        Ui().Click("bKopieDokladu");
        PickFolderOfC(0);
        Ui().Do([&] {
                fs::remove_all(Data / "doklady");
                // A backslash inside a Linux name would lead the copy out of its folders, to
                // read c:\evil.dta and write it into the data folder.
                WriteBytes(Copies / "OUT" / "PV" / "..\\..\\evil.dta", "evil");
                WriteBytes(Copies / "evil.dta", "evil");
            })
            .Click("BoBNOVAdOKL");
        PickFolderOfC(2);
        Ui().Do([&] { EXPECT_FALSE(fKopie().ProgressBar1.Visible); }).Key(vkEscape);
    });
    fKopie().ShowModal();
    EXPECT_EQ(ReadBytes(Copies / "OUT" / "2019" / "f1.dta"), "faktura");
    EXPECT_EQ(ReadBytes(Copies / "OUT" / "PV" / "d1.txt"), "doklad");
    EXPECT_EQ(MtimeNs(Copies / "OUT" / "PV" / "d1.txt"), int64_t{1600000000} * 1000000000);
    EXPECT_FALSE(fs::exists(Copies / "OUT" / "PV" / "deeper"));
    EXPECT_EQ(ReadBytes(Copies / "CEN" / "0112" / "c.dta"), "ceník"_cp);
    EXPECT_TRUE(Logged("message: Doklady jsou zkopírovány do c:\\OUT\\"_cp)) << ::testing::PrintToString(Log.Log);
    EXPECT_TRUE(Logged("message: Denní ceníky jsou zkopírovány do c:\\CEN\\"_cp));
    // The copy into BAD stops at the file that cannot be written, after the folder before it.
    EXPECT_EQ(ReadBytes(Copies / "BAD" / "2019" / "f1.dta"), "faktura");
    EXPECT_EQ(std::count_if(Log.Log.begin(), Log.Log.end(),
                            [](const std::string& entry) { return entry.rfind("message: Kopírování skončilo chybou "_cp, 0) == 0; }),
              1);
    // Back into the data folder: a four-character series folder is a year, DF<year>.
    EXPECT_EQ(ReadBytes(Data / "doklady" / "DF2019" / "f1.dta"), "faktura");
    EXPECT_EQ(ReadBytes(Data / "doklady" / "PV" / "d1.txt"), "doklad");
    EXPECT_FALSE(fs::exists(Data / "evil.dta"));
    EXPECT_TRUE(Logged("message: Doklady jsou zkopírovány z c:\\OUT\\"_cp));
}

TEST(DataCleaner, TheRulesOfTheFilesItMovesAway) {
    struct Case {
        const char* Name;
        bool Taken;
    };
    for (const Case& c : std::vector<Case>{{"MZSP0119.DTA", true}, {"MZSP0120.DTA", false}, {"mzso0118.dta", true},
                                           {"MZHM0119.001", true}, {"MZHM0119.DTA", false}, {"MZPR2019.DTA", true},
                                           {"MZPR0119.DTA", false}, {"VYSL19.DTA", true}, {"VYSL00.DTA", false},
                                           {"VYSL20.DTA", false}, {"ROZ18.DTA", true}, {"ROZ00.DTA", false},
                                           {"sk03.old", true}, {"tisk.Wrk", true}, {"sk03.dta", false}}) {
        EXPECT_EQ(CleanerTakes(c.Name, "19"), c.Taken) << c.Name;
    }
}

TEST_F(BackupConsoleTest, TheCleanerMovesTheOldFilesIntoWrkAndRefusesAYearOutOfRange) {
    for (const char* name : {"MZSP0119.DTA", "MZSP0120.DTA", "tisk.wrk"}) WriteBytes(Data / name, name);
    auto cleanFor = [this](const char* year) {
        Ui().Click("bCisti").ExpectTop("fDotazy");
        for (int i = 0; i < 4; ++i) Ui().Key(vkBack);
        Ui().Text(year).Key(vkF2).Wait(3500);
    };
    ShellRoutines().CreateBackupConsole();
    Ui().Wait(1500);
    EnableHiddenTools([&] {
        cleanFor("1999");
        Ui().Do([&] { EXPECT_TRUE(fs::exists(Data / "tisk.wrk")); });
        cleanFor("2019");
        Ui().Key(vkEscape);
    });
    fKopie().ShowModal();
    EXPECT_EQ(ReadBytes(Data / "WRK" / "MZSP0119.DTA"), "MZSP0119.DTA");
    EXPECT_EQ(ReadBytes(Data / "WRK" / "tisk.wrk"), "tisk.wrk");
    EXPECT_FALSE(fs::exists(Data / "MZSP0119.DTA"));
    EXPECT_TRUE(fs::exists(Data / "MZSP0120.DTA"));
    EXPECT_TRUE(fs::exists(Data / "sk03.dta"));
}

// The first diskette of a restore is checked before anything starts: its marker and the kind
// its cover note names.
TEST_F(BackupConsoleTest, ARestoreFromDiskettesRefusesAFirstDisketteOfAnotherKind) {
    fs::create_directories(Root / "A");
    SetDriveRoot('A', (Root / "A").string());
    std::map<std::string, std::string> before = DataFiles();
    struct Case {
        const char* Button;
        const char* Marker;  // '' none
        std::vector<std::string> Said;
    };
    std::vector<Case> cases = {
        {"OBNDAT", "", {"warning: Do mech. \"A\" vložte první disketu DATA", "warning: Toto není kopie dat"}},
        {"OBNDAT", "0042 P ORVENA | UZAV D:01.12.26", {"warning: Průvodka: UZAV D:01.12.26", "warning: Toto není kopie DATA"}},
        {"OBNDATUZ", "0042 P UZAV   |  DATA D:01.12.26",
         {"warning: Do mech. \"A\" vložte první disketu UZAV", "warning: Průvodka: DATA D:01.12.26",
          "warning: Toto není kopie UZAV"}},
    };
    ShellRoutines().CreateBackupConsole();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Button + std::string(" ") + c.Marker);
        fs::remove(Root / "A" / kMarkerName);
        if (*c.Marker) WriteBytes(Root / "A" / kMarkerName, std::string(c.Marker) + "\r\n");
        Log.Log.clear();
        Ui().Click(c.Button);
        AnswerDrive("A");
        Ui().Key(vkEscape);
        fKopie().ShowModal();
        std::vector<std::string> said;
        for (const std::string& entry : c.Said) said.push_back(Utf8ToCp1250(entry));
        EXPECT_TRUE(Said(said)) << ::testing::PrintToString(Log.Log);
        EXPECT_EQ(DataFiles(), before);
        EXPECT_EQ(Key("COPYOK"), "");
    }
}

TEST_F(BackupConsoleTest, ARestoreFromADisketteShowsItsCoverNoteAndPutsTheCopyBack) {
    fs::create_directories(Root / "A");
    SetDriveRoot('A', (Root / "A").string());
    SetKey("UCDAT", "11");
    WriteCoverNote("11", "2026");
    std::string note = ReadFirstLine("D:\\DATA\\PRUVODKA.ABC");
    Ui().Wait(3500);
    StartCopy("ORVENA", "out", "A", false, "");
    std::map<std::string, std::string> copied = DataFiles();
    WriteBytes(Data / "sk03.dta", "changed");
    SetKey("UCDAT", "12");
    ShellRoutines().CreateBackupConsole();
    Ui().Click("OBNDAT");
    AnswerDrive("A");
    Ui().Key(vkEscape);
    fKopie().ShowModal();
    EXPECT_TRUE(Logged("warning: Průvodka: "_cp + note)) << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), copied.at("sk03.dta"));
    EXPECT_EQ(Key("UCDAT"), "11");
    EXPECT_TRUE(Logged("warning: Od tohoto momentu platí období 11 !!!"_cp));
}

// F1 on the console's copy and restore buttons opens their topics of the help file \2\copy.
TEST_F(BackupConsoleTest, FOneShowsTheTopicOfTheFocusedButton) {
    struct tTopics : tHelpWindows {
        std::vector<std::string> Shown;
        void ShowHelpTopic(const std::string& file, const std::string& topic) override {
            Shown.push_back(file + " " + topic);
        }
        void ShowNote(const std::string&) override {}
    } topics;
    SetHelpWindows(&topics);
    ShellRoutines().CreateBackupConsole();
    for (const char* button : {"KOPDAT", "OBNDAT", "NEDOK", "OBNDATUZ", "Button1"})
        Ui().Do([button] { fKopie().FindControl(button)->SetFocus(); }).Key(vkF1);
    Ui().Key(vkEscape);
    fKopie().ShowModal();
    SetHelpWindows(nullptr);
    EXPECT_EQ(topics.Shown, (std::vector<std::string>{"\\2\\copy Kopie dat", "\\2\\copy Obnova dat",
                                                      "\\2\\copy Regulérně"_cp, "\\2\\copy Obnova dat z uzávěrkové"_cp}));
}

}  // namespace
