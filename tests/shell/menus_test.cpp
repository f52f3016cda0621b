// The menus of the main-form buttons, walked line by line through the headless front end.
#include "tests/shell/shell_fixture.h"

#include "documents/document_entry.h"
#include "platform/ui/form.h"
#include "runtime/master_job.h"
#include "shell/backup_routines.h"
#include "shell/closing_routines.h"
#include "shell/stock_routines.h"

#include <deque>
#include <fstream>

namespace {

// One line of one menu to take: the button, the line, and for a submenu the line taken there.
struct tWalkStep {
    const char* Button;
    int Line;
    int SubLine = 0;
};

class MenuWalkTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        WriteState("001", " ");
        WriteBytes(Data / "sk03.dta", std::string(216, ' '));
        WriteBytes(Data / "skn1h.000", std::string(118, ' '));
        WriteBytes(Data / "ob09.wrk", "x");
        WriteBytes(Start / "sk04c.wrk", std::string(216, ' '));
        SetJobParamIn(DataPath(""), "VYDEJKY", "RM");
        InstallStockRoutines();
        InstallClosingRoutines();
        InstallBackupRoutines();
        SetDriveRoot('\\', Root.string());  // the branch's transfer folder "\mod\"
        ShellRoutines().RunDocumentEntry = RunDocumentEntry;
    }

    // The window of the menu on top, row by row, trailing blanks cut.
    std::string MenuScreen() {
        Application().PaintScreen();
        tForm* menu = Application().FindForm("fVyber");
        tRect cells = menu->CellRect();
        std::string text;
        for (int y = cells.Y; y < cells.Y + cells.H; ++y) {
            std::string row = Cp1250ToUtf8(Ui().Row(y).substr(static_cast<std::size_t>(cells.X),
                                                              static_cast<std::size_t>(cells.W)));
            text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
        }
        return text;
    }

    // What the line did: the messages and windows it showed, and where it left the user.
    std::string Outcome() {
        std::string outcome;
        for (const std::string& entry : Log.Log)
            if (entry != "show: fVyber") outcome += Cp1250ToUtf8(entry) + " | ";
        for (const std::string& entry : Ui().Log)
            if (entry.starts_with("show: ") && entry != "show: fVyber" && entry != "show: FORM1")
                outcome += entry + " | ";
        if (Form1().Label4.Caption != NormsLabel) {
            NormsLabel = Form1().Label4.Caption;
            outcome += "Label4: " + Cp1250ToUtf8(NormsLabel) + " | ";
        }
        return outcome + (Ui().ActiveFormName() == "fVyber" ? "menu again" : "menu left");
    }

    void Clear() {
        Log.Log.clear();
        Ui().Log.clear();
    }

    // Takes each step from the main form and leaves every menu it shows with Esc.
    void Walk(std::deque<tWalkStep> steps) {
        Pending = std::move(steps);
        Ui().Wait(200).Do([this] { Next(); });
        Application().Run(Form1());
    }

    void Next() {
        if (Pending.empty()) {
            Ui().Key(vkEscape);
            return;
        }
        tWalkStep step = Pending.front();
        Pending.pop_front();
        Clear();
        Ui().Click(step.Button).Do([this, step] {
            std::string key = step.Button;
            if (!Screens.count(key)) Screens[key] = MenuScreen();
            Clear();
        });
        Ui().DblClick("Entry" + std::to_string(step.Line));
        if (step.SubLine) {
            Ui().Do([this, step] {
                std::string key = std::string(step.Button) + " " + std::to_string(step.Line);
                if (!Screens.count(key)) Screens[key] = MenuScreen();
            });
            Ui().DblClick("Entry" + std::to_string(step.SubLine));
        }
        Ui().Do([this, step] {
            std::string label = std::string(step.Button) + " " + std::to_string(step.Line);
            if (step.SubLine) label += "." + std::to_string(step.SubLine);
            Outcomes.push_back(label + ": " + Outcome());
            LeaveMenus();
        });
    }

    // Every window a line opened closes with Esc, as every menu does.
    void LeaveMenus() {
        std::string active = Ui().ActiveFormName();
        if (!active.empty() && active != "FORM1") {
            Ui().Key(vkEscape).Do([this] { LeaveMenus(); });
        } else {
            Ui().Do([this] { Next(); });
        }
    }

    std::deque<tWalkStep> Pending;
    std::string NormsLabel = "Zimní normy"_cp;
    std::map<std::string, std::string> Screens;
    std::vector<std::string> Outcomes;
};

std::deque<tWalkStep> EveryLine(const char* button, int lines, std::initializer_list<int> skipped = {}) {
    std::deque<tWalkStep> steps;
    for (int line = 1; line <= lines; ++line)
        if (std::find(skipped.begin(), skipped.end(), line) == skipped.end()) steps.push_back({button, line});
    return steps;
}

}  // namespace

// Every line of every menu once: none crashes, each says what it did. Later issues update the
// golden file as their lines go live (RAVORO_UPDATE_GOLDEN=1 writes it anew).
TEST_F(MenuWalkTest, EveryLineOfEveryMenuRunsOrStandsIn) {
    std::deque<tWalkStep> steps;
    auto add = [&](std::deque<tWalkStep> more) { steps.insert(steps.end(), more.begin(), more.end()); };
    add(EveryLine("SKDATA", 21));  // 17 cannot be taken: the menu stays
    add(EveryLine("PREHLSKP", 21, {19}));
    for (int sub = 1; sub <= 4; ++sub) steps.push_back({"PREHLSKP", 19, sub});
    add(EveryLine("UZSEST", 5));
    add(EveryLine("PREHLPV", 13));
    add(EveryLine("SKCENT", 15));
    add(EveryLine("SKDOCENT", 3));
    add(EveryLine("ROZP", 21));
    add(EveryLine("ML", 7));
    add(EveryLine("SKCN", 8));
    add(EveryLine("UCSKL", 4));
    add(EveryLine("SROT", 7));
    Walk(steps);

    SetJobParamIn(DataPath(""), "VYDEJKY", "SK");
    Form.reset();
    ResetShellState();
    Walk(EveryLine("SKMOPR", 4));

    std::string golden;
    for (const auto& [button, screen] : Screens) golden += "== " + button + "\n" + screen;
    golden += "== outcomes\n";
    for (const std::string& outcome : Outcomes) golden += outcome + "\n";
    fs::path file = fs::path(std::getenv("RAVORO_TEST_SOURCE")) / "../golden/shell/menus.txt";
    if (std::getenv("RAVORO_UPDATE_GOLDEN")) WriteBytes(file, golden);
    EXPECT_EQ(golden, ReadBytes(file));
}
