// Every window that is not a record editor, on the smallest terminal and on a large one: each
// control Tab reaches lies in its window on the screen with the cursor in it, each caption and
// value is seen at one stop or another, a list shows its rows down to its last, what is typed is
// seen, and OK stores what was changed and nothing else.
#include "backup/backup_console.h"
#include "backup/copy_engine.h"
#include "backup/toolbox/toolbox_window.h"
#include "backup/unfinished_actions.h"
#include "documents/warehouse_parameters.h"
#include "framework/dialog_results.h"
#include "framework/file_chooser.h"
#include "framework/folder_pickers.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "framework/system_parameters.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "reports/stored_reports.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "tests/platform/ui/jpeg_sample.h"
#include "tests/runtime/runtime_fixture.h"
#include "tests/shell/focus_on_screen.h"

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Appends the controls below the given one depth first, each parent before its children; the given
// control itself is not added.
void Collect(tControl& control, std::vector<tControl*>& out) {
    for (tControl* child : control.Controls()) {
        out.push_back(child);
        Collect(*child, out);
    }
}

// The cells must lie whole in the form's client area and also end on the terminal, since a form
// may reach past it. The ends are exclusive: on 80 columns a control at X 70 with W 10 ends at 80
// and passes, with W 11 it fails.
bool WithinClient(const tForm& form, const tRect& cells, int columns, int rows) {
    tRect client = form.ClientCells();
    return cells.X >= client.X && cells.Y >= client.Y && cells.X + cells.W <= client.X + client.W &&
           cells.Y + cells.H <= client.Y + client.H && cells.X + cells.W <= columns && cells.Y + cells.H <= rows;
}

// A focused list shows at least three rows or all it has, and End brings its last row on the
// screen.
void ExpectListRows(tHeadless& ui, tListBox& list, const std::string& where) {
    // An empty list has no last row, and Items.back() below would be undefined on it.
    if (list.Items.empty()) return;
    // A list of two items needs two rows, one of forty needs three.
    EXPECT_GE(list.CellRect().H, std::min<int>(3, static_cast<int>(list.Items.size()))) << where << "\n" << ui.Dump();
    uint16_t key = vkEnd;
    // The key goes straight to the list and not through the queued script, so the screen has to be
    // painted here before it is searched.
    list.DeliverKeyDown(key, 0);
    Application().PaintScreen();
    // Only the first eight characters are looked for, or fewer in a narrower list, because a long
    // row may be cut at the list's edge.
    std::string last = list.Items.back().substr(0, static_cast<std::size_t>(std::min(8, list.CellRect().W)));
    EXPECT_TRUE(ui.ScreenContains(last)) << "the last row: " << where << "\n" << ui.Dump();
    // Home leaves the list on its first row, from which scripts that run after the walk count
    // their keys.
    key = vkHome;
    list.DeliverKeyDown(key, 0);
}

// Walks the focus once round the active window as Tab does, and checks each stop.
void WalkWindow(tHeadless& ui, const std::string& where) {
    tForm* form = Application().ActiveForm();
    ASSERT_TRUE(form) << where;
    // Gathers over all the stops: a scrolling window need not show everything at once, but each
    // wanted control must have been whole in view at one stop at least.
    std::set<const tControl*> seen;
    tControl* first = form->ActiveControl();
    // The limit ends the walk if the focus never comes back to the control it started from.
    for (int stop = 0; stop < 200; ++stop) {
        ExpectFocusOnScreen(ui, where);
        if (auto* list = dynamic_cast<tListBox*>(form->ActiveControl())) ExpectListRows(ui, *list, where);
        // Collected anew at each stop, because moving the focus can change what is showing and
        // where it lies.
        std::vector<tControl*> all;
        Collect(*form, all);
        for (const tControl* c : all)
            if (c->Showing() && WithinClient(*form, c->CellRect(), ui.Columns(), ui.Rows())) seen.insert(c);
        form->SelectNext();
        if (form->ActiveControl() == first) break;
    }
    std::vector<tControl*> all;
    Collect(*form, all);
    for (const tControl* c : all) {
        auto* label = dynamic_cast<const tLabel*>(c);
        // A label counts when its caption holds more than spaces, another control when it can take
        // the focus; the rest, such as plain containers, may stay partly out of view.
        bool wanted = label ? label->Caption.find_first_not_of(' ') != std::string::npos : c->CanFocus();
        if (c->Showing() && wanted) {
            EXPECT_TRUE(seen.count(c)) << c->Name << " never seen whole: " << where << "\n" << ui.Dump();
        }
    }
}

// The text stands in the cells of the control.
void ExpectTyped(tHeadless& ui, const std::string& control, const std::string& text, const std::string& where) {
    // Only the control's own cells are cut out of the row, so the same text elsewhere on the
    // screen does not satisfy the check. One byte stands for one cell here.
    tRect cells = ui.CellsOf(control);
    std::string row = ui.Row(cells.Y);
    std::string shown = row.substr(static_cast<std::size_t>(cells.X), static_cast<std::size_t>(cells.W));
    EXPECT_NE(shown.find(text), std::string::npos) << control << ": " << where << "\n" << ui.Dump();
}

// RunCases queues Script first, then calls Show, which opens the window and returns once the
// script has closed it, and calls Check last on what was stored or chosen.
struct tWindowCase {
    const char* Name;
    std::function<void(tHeadless&, const std::string&)> Script;  // keys, after a walk round the window
    std::function<void()> Show;
    std::function<void(const std::string&)> Check = [](const std::string&) {};
    // A list window scrolls its own lines and keys; what it opens is walked by the script.
    bool ListWindow = false;
};

class EveryWindowFitsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ResetGlobalSettings();
        // Zero-filled job tables in both folders, so the parameters start unset and what a window
        // stores can be told from what was there before.
        WriteBytes(Start / "master.job", std::string(kJobTableBytes, '\0'));
        WriteBytes(Data / "master.job", std::string(kJobTableBytes, '\0'));
        tWarehouseState state = NewWarehouseState();
        state.Valuation.Set("A");
        WriteBytes(Data / "sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
        fs::path drive = Root / "c";
        // The names run from Slozka101 to Slozka130, all of one length, so sorting by name keeps
        // the order of the numbers. Thirty of them are more than a window of 24 rows can show at
        // once.
        for (int n = 1; n <= 30; ++n) fs::create_directories(drive / "x" / ("Slozka" + std::to_string(100 + n)));
        std::vector<uint8_t> jpeg = EncodeJpeg(64, 64);
        for (int n = 1; n <= 3; ++n)
            std::ofstream(drive / "x" / ("obr" + std::to_string(n) + ".jpg"), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        for (int n = 1; n <= 40; ++n) std::ofstream(drive / "x" / ("soubor" + std::to_string(n) + ".txt")) << "x";
        SetDriveRoot('C', drive.string());
        InstallReportFiles();
        InstallReportViewer();
        InstallStoredReports();
    }
    void TearDown() override {
        SetReportViewer(nullptr);
        // The backup case creates the console and leaves it, so it is destroyed here, before the
        // base fixture takes its surroundings down.
        DestroyBackupConsole();
        ResetGlobalSettings();
        RuntimeTest::TearDown();
    }

    // The order matters to the settings case, which addresses a value by its place: the first loop
    // fills 0 to 6, so SKZAPOR, read from the data folder's table, is number 7.
    std::vector<std::string> Settings() const {
        std::vector<std::string> values;
        for (const char* key : {"SKDLDADO", "SKSLEVA", "DLSKMU", "SKTIVY", "DLTIMF", "SKNESVIT", "DLZMCENI"})
            values.push_back(GetJobParam(key));
        for (const char* key : {"SKZAPOR", "DLMDVY", "PRDOSK", "SKREZERV", "SKSTPROD"})
            values.push_back(GetJobParamIn(DataPath(""), key));
        return values;
    }

    std::vector<tWindowCase> Cases();
    std::vector<tWindowCase> MessageCases();
    void RunCases(const std::vector<tWindowCase>& cases);
    // Taken by the settings script while its window is open and before a key changes anything,
    // then compared in that case's Check.
    std::vector<std::string> Before;
    // Filled by Show and read again by Check, so it has to outlive both calls; captions and values
    // alternate in it.
    std::vector<std::string> LongPrompt;
};

// About 130 characters, so it cannot stand on one line of 80 columns. The file name ends near
// character 84 and "složky" is the last word; finding both shows that the line was not cut off at
// the edge.
const std::string kLongLine =
    "Soubor C:\\ORVENA\\DATA\\ARCHIV\\2026\\PROSINEC\\DOKLADY\\VYDEJKY\\STREDISKO-SEVER\\sk01r.dta nelze otevřít, "
    "zkontrolujte oprávnění složky"_cp;

std::vector<tWindowCase> EveryWindowFitsTest::Cases() {
    return {
        {"settings",
         [this](tHeadless& ui, const std::string& where) {
             gAveragePrices = false;  // the toolbox reads the valuation, under which the answer is not kept
             Before = Settings();
             // The walk before the script ends on the control it started from, so the Tabs are
             // counted from there.
             ui.Key(vkTab).Key(vkTab).Key(vkTab).Text("N").Do([&ui, where] { ExpectTyped(ui, "Edit4", "N", where); });
             ui.Do([&ui, where] { ExpectFocusOnScreen(ui, where); }).Key(vkF2);
         },
         [] { EditWarehouseParameters(); },
         [this](const std::string& where) {
             std::vector<std::string> expected = Before;
             expected[7] = "N";
             EXPECT_EQ(Settings(), expected) << "only the allowance of negative stocks changed: " << where;
         }},
        {"prompt of two columns",
         [](tHeadless& ui, const std::string& where) {
             // 35 presses lead from field 1 to field 36, far enough down that the window must
             // bring the field into view by itself.
             for (int i = 1; i < 36; ++i) ui.Key(vkDown);
             ui.Text("zmena").Do([&ui, where] {
                 ExpectFocusOnScreen(ui, where);
                 ExpectTyped(ui, "Edit36", "zmena", where);
             });
             ui.Key(vkF2);
         },
         [this] {
             LongPrompt.clear();
             for (int i = 1; i <= 40; ++i) {
                 // The dots give the captions differing lengths, from none for 7 to six for 6.
                 LongPrompt.push_back("Hranice hodnoty číslo "_cp + std::to_string(i) + std::string(i % 7, '.'));
                 LongPrompt.push_back("hodnota " + std::to_string(i) + std::string(12, ' '));
             }
             EXPECT_TRUE(PromptFields(10, 10, NoDialogCallback, "Zadejte hranice hodnot pro výběr"_cp, LongPrompt));
         },
         [this](const std::string& where) {
             for (int i = 1; i <= 40; ++i)
                 EXPECT_EQ(gAnswers[static_cast<std::size_t>(i - 1)],
                           i == 36 ? "zmena" : LongPrompt[static_cast<std::size_t>(2 * i - 1)])
                     << i << ": " << where;
         }},
        {"folder picker",
         [](tHeadless& ui, const std::string& where) {
             ui.Key(vkF4).Text("Nova").Do([&ui, where] {
                 ExpectFocusOnScreen(ui, where);
                 ExpectTyped(ui, "eNova", "Nova", where);
             });
             // Enter creates the folder and Escape leaves the picker without a choice, so
             // PickFolder gives false although the new folder stays on the disk.
             ui.Key(vkEnter).Key(vkEscape);
         },
         [] { EXPECT_FALSE(PickFolder("Urči složku pro export"_cp, "c:\\x\\")); },
         [this](const std::string& where) {
             EXPECT_TRUE(fs::is_directory(Root / "c" / "x" / "Nova")) << where;
             // The case runs once for each terminal size, and the second run has to create the
             // folder anew.
             fs::remove(Root / "c" / "x" / "Nova");
         }},
        {"file chooser",
         [](tHeadless& ui, const std::string& where) {
             ui.Click("eSoub").Key('A', ssCtrl).Text("soubor7.txt").Do([&ui, where] {
                 ExpectFocusOnScreen(ui, where);
                 ExpectTyped(ui, "eSoub", "soubor7.txt", where);
             });
             // Two Tabs lead from the file name to Button1; the focus is checked by name because
             // the Enter that follows must press that button.
             ui.Key(vkTab).Key(vkTab).Do([&ui, where] {
                 EXPECT_EQ(ui.FocusedControlName(), "Button1");
                 ExpectFocusOnScreen(ui, where);
             });
             ui.Key(vkEnter);
         },
         [] {
             fInOut().ChooseFile("Vstup - Výstup"_cp, "c:\\x\\*.txt");
             fInOut().ShowModal();
         },
         [](const std::string& where) {
             EXPECT_TRUE(fInOut().FileAccepted) << where;
             EXPECT_EQ(fInOut().ChosenPath, "c:\\x\\soubor7.txt") << where;
         }},
        {"picture picker",
         [](tHeadless& ui, const std::string& where) {
             ui.Do([&ui, where] {
                 EXPECT_TRUE(ui.ScreenContains("Vybraná složka:"_cp) && ui.ScreenContains("obr1.jpg")) << where << "\n"
                                                                                                     << ui.Dump();
                 fFotoDialog().ListBox2.SetFocus();
             });
             // The walk left the list on its first row, obr1.jpg, so one Down reaches obr2.jpg,
             // the file that Check expects.
             ui.Key(vkDown).Key(vkEnter);
         },
         [] { EXPECT_TRUE(PickPicture("Vyber obrázek"_cp, "c:\\x\\", "*.jpg")); },
         [](const std::string& where) {
             EXPECT_EQ(fFotoDialog().FolderPath + fFotoDialog().PictureFile, "c:\\x\\obr2.jpg") << where;
         }},
        {"toolbox",
         [](tHeadless& ui, const std::string& where) {
             ui.Do([] { fSOS().eSklad.SetFocus(); }).Key('A', ssCtrl).Text("002").Do([&ui, where] {
                 ExpectFocusOnScreen(ui, where);
                 ExpectTyped(ui, "eSklad", "002", where);
             });
             ui.Key(vkEscape);
         },
         [] { fSOS().ShowModal(); }},
        {"report viewer",
         [](tHeadless& ui, const std::string& where) {
             // The viewer is not walked by RunCases, as its ListWindow is true; the script opens
             // the text block and walks that window instead.
             ui.Key(vkF7, ssCtrl).Do([&ui, where] { WalkWindow(ui, where + ", text block"); }).Text("poznamka").Do([&ui, where] {
                 ExpectFocusOnScreen(ui, where);
                 ExpectTyped(ui, "MemoPozri", "poznamka", where);
             });
             ui.Key(vkEscape).Key(vkEscape);
         },
         [this] {
             std::string report;
             for (int n = 1; n <= 60; ++n) {
                 std::string line = "Řádek sestavy "_cp + std::to_string(n);
                 // Each line is filled up to 160 characters, wider than both terminals, and 60
                 // lines are more than the 43 rows of the larger one. The text before the dots is
                 // far shorter than 160, so the subtraction cannot wrap.
                 report += line + std::string(160 - line.size(), '.') + "\r\n";
             }
             WriteBytes(Start / "ZKUS.txt", report);
             ShowReport("ZKUS");
         },
         [this](const std::string& where) {
             EXPECT_NE(ReadBytes(Start / "ZKUS.txt").find("poznamka"), std::string::npos) << "the text block is added: " << where;
         },
         true},
        {"backup console",
         [](tHeadless& ui, const std::string&) { ui.Key(vkEscape); },
         [] {
             CreateBackupConsole();
             fKopie().ShowModal();
         }},
        {"copy list",
         [](tHeadless& ui, const std::string&) { ui.Key(vkEscape); },
         [] {
             TfGlobKop& list = fGlobKop();
             // The list window is one shared object and the case runs twice; without clearing, the
             // second run would show 80 rows.
             list.ListBox1.Items.clear();
             for (int n = 1; n <= 40; ++n)
                 list.ListBox1.Items.push_back("Kopie " + std::to_string(n) + "  14.12.2026 09:05  D:\\DATA\\");
             list.ShowModal();
         }},
        {"unfinished actions",
         [](tHeadless& ui, const std::string&) { ui.Do([] { fNedok().Close(); }); },
         [] {
             TfNedok& list = fNedok();
             list.ListBox1.Items.clear();
             for (int n = 1; n <= 30; ++n) list.ListBox1.Items.push_back("Akce " + std::to_string(n));
             list.ShowModal();
         }},
    };
}

// Windows whose own texts are placed by their own code: the system parameters' help line and the
// message boxes' lines.
std::vector<tWindowCase> EveryWindowFitsTest::MessageCases() {
    return {
        {"system parameters",
         [](tHeadless& ui, const std::string&) { ui.Key(vkEscape); },
         [] {
             TfParSys& window = fParSys();
             window.EditSystemParameters();
             window.ShowModal();
             window.ReleaseOknoWindow();
         }},
        {"message with a long line",
         [](tHeadless& ui, const std::string& where) {
             // The check is queued ahead of Enter because the text can be read from the screen
             // only while the box is open.
             ui.Do([&ui, where] {
                 EXPECT_TRUE(ui.ScreenContains("sk01r.dta") && ui.ScreenContains("složky"_cp)) << where << "\n" << ui.Dump();
             });
             ui.Key(vkEnter);
         },
         [] { Messages().ShowMessage(kLongLine); }},
        {"question with a long line",
         [](tHeadless& ui, const std::string& where) {
             ui.Do([&ui, where] {
                 EXPECT_TRUE(ui.ScreenContains("sk01r.dta") && ui.ScreenContains("složky"_cp)) << where << "\n" << ui.Dump();
             });
             ui.Key(vkEscape);
         },
         [] { AskYesNo(10, 10, kLongLine); }},
    };
}

// Runs each case at both sizes with a new tHeadless each time, so no keys or screen contents pass
// from one case to the next. The fixture's folders and the shared windows do carry over, so a case
// must clear up or refill what it changes.
void EveryWindowFitsTest::RunCases(const std::vector<tWindowCase>& cases) {
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        for (const tWindowCase& c : cases) {
            std::string where = std::string(c.Name) + " at " + std::to_string(columns) + " x " + std::to_string(rows);
            SCOPED_TRACE(where);
            tHeadless ui(columns, rows);
            // Queued ahead of the script, so the walk sees the window as it opens, before any key
            // has changed or closed it.
            if (!c.ListWindow) ui.Do([&ui, where] { WalkWindow(ui, where); });
            c.Script(ui, where);
            c.Show();
            // Steps left over mean that the window closed too early, and the checks inside those
            // steps would otherwise be passed over in silence.
            EXPECT_TRUE(ui.ScriptDone()) << where;
            c.Check(where);
        }
    }
}

TEST_F(EveryWindowFitsTest, EachControlIsReachedOnTheScreenWithTheCursorAndOkStoresOnlyTheChange) {
    RunCases(Cases());
}

TEST_F(EveryWindowFitsTest, SystemParametersAndMessagesShowEachFieldAndLineWhole) {
    RunCases(MessageCases());
}

}  // namespace
