// The program started over a share table that is no share table: its wait says whole what the
// user must have done, on the smallest terminal, above a main form that shows no status line it
// has not read yet, and the backup console's start-up check, whose timer fires inside that wait,
// waits in the same window rather than showing it a second time.
#include "tests/shell/shell_fixture.h"

#include "backup/backup_console.h"
#include "runtime/share_table.h"
#include "shell/backup_routines.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class DamagedShareTableStartTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        WriteState("007", " ");
        std::string table;
        for (int i = 0; i < kShareEntries; ++i) {
            tShareEntry entry = FreeShareEntry();
            table.append(reinterpret_cast<const char*>(&entry), sizeof entry);
        }
        table[1] = '\xFF';
        WriteBytes(Data / "FOT.tab", table);
        InstallBackupRoutines();
        ShellRoutines().CreateBackupConsole();
    }
    void TearDown() override {
        DestroyBackupConsole();
        ShellTest::TearDown();
    }

    // The words of the waiting window as its rows show them.
    std::string WaitWords() {
        Application().PaintScreen();
        tRect window = fErr().CellRect();
        std::string words;
        for (int y = window.Y + 1; y < window.Y + window.H - 1; ++y) {
            std::string row = Ui().Row(y).substr(static_cast<std::size_t>(window.X + 1),
                                                 static_cast<std::size_t>(window.W - 2));
            std::size_t first = row.find_first_not_of(' '), last = row.find_last_not_of(' ');
            if (first != std::string::npos) words += (words.empty() ? "" : " ") + row.substr(first, last - first + 1);
        }
        return words;
    }
};

// In about a third of the starts the console's start-up check came while the start's own wait
// was shown, and showing the window again ended the check with a program error.
TEST_F(DamagedShareTableStartTest, TheWaitShowsItsWholeTextOnceWhileTheConsoleChecksInIt) {
    const std::string damaged = "Tabulka sdílení souborů D:\\DATA\\FOT.tab je poškozená: správce ji smaže, když "
                                "nikdo nepracuje"_cp;
    TFORM1& form = Form1();
    Log.DefaultAnswer = true;  // each right click: go on without the protection
    auto look = [&] {
        EXPECT_EQ(Ui().ActiveFormName(), "fErr") << Ui().Dump();
        EXPECT_EQ(WaitWords(), damaged) << Ui().Dump();
        for (int y = 0; y < 24; ++y) EXPECT_EQ(Ui().Row(y).find("Label2"), std::string::npos) << Ui().Dump();
    };
    Ui().Wait(500).Do(look).Wait(1500).Do(look).Do([&] {
        EXPECT_FALSE(fKopie().Timer5.Enabled()) << "the console's check runs inside the wait";
    });
    std::function<void()> goOn = [&] {
        if (Ui().ActiveFormName() == "fErr") {
            Ui().ClickCell(40, 8, tMouseButton::Right).Do(goOn);
            return;
        }
        EXPECT_EQ(form.Label2.Caption, "Uzávěrka aktuální: 007"_cp);
        Ui().Key(vkEscape);
    };
    Ui().Do(goOn);
    Application().Run(form);
    EXPECT_EQ(std::count(Log.Log.begin(), Log.Log.end(), "ask: " + "Došlo k poruše, chcete ignorovat ochranu souborů"_cp), 2)
        << "one wait for the start and one for the console's check";
}

}  // namespace
