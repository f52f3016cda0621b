// The backup console: reached by Ctrl+K on the main form, its copy and restore, its guard, and
// the schedule its timers test from the start of the program.
#include "tests/backup/backup_fixture.h"

#include "backup/backup_console.h"
#include "backup/backup_schedule.h"
#include "backup/unfinished_actions.h"
#include "framework/shell_state.h"
#include "runtime/params.h"
#include "shell/backup_routines.h"
#include "shell/main_form.h"
#include "shell/routine_table.h"
#include "tests/runtime/other_holder.h"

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
    void AnswerDrive() { Ui().ExpectTop("fDotazy").Key(vkBack).Text("C").Key(vkF2); }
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

TEST_F(BackupConsoleTest, TheScheduleStartsNoCopyWhereTheGuardRefuses) {
    Schedule("x------", "09:07");
    SetJobParam("CTENI", "A");
    RunMinutes(4);
    EXPECT_EQ(CopyCount(), 0);
    EXPECT_TRUE(Logged("warning: Nelze kopírovat, kopie dělá jiné pracoviště"_cp));
}

TEST_F(BackupConsoleTest, AScheduledCopyWhileAnotherWorkstationCopiesIsSkipped) {
    Schedule("x------", "09:07");
    tOtherHolder other("KOPIE", "W");
    ASSERT_TRUE(other.Held);
    RunMinutes(4);
    EXPECT_EQ(CopyCount(), 0);
    EXPECT_TRUE(Protocolled("Kopie nezačala, kopii dělá jiné pracoviště"_cp));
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

}  // namespace
