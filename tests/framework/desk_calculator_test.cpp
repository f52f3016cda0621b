/*
 * Drives the calculator window with scripted keys and checks its paper tape, its result and what
 * it prints. The steps queued on ui run only once RunCalculator opens the window, so each script
 * comes before the call it belongs to. A report output that logs calls stands in for the printer,
 * and its log is compared after the window has closed.
 */
#include "framework/desk_calculator.h"

#include "dialog_fixture.h"
#include "framework/report_output.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "runtime/host_file.h"
#include "runtime/params.h"
#include "test_viewer.h"

namespace {

class tTapeCapture : public tReportOutput {
public:
    // Registered for as long as the object lives, so it must be created before RunCalculator and
    // outlive it.
    tTapeCapture() { SetReportOutput(this); }
    ~tTapeCapture() override { SetReportOutput(nullptr); }
    void OpenReport(const std::string& name, int width) override {
        Log.push_back("open " + name + " " + std::to_string(width));
    }
    void PrintLine(std::string_view line) override { Log.emplace_back(line); }
    void PrintCsvLine(const std::string&) override {}
    void CloseReport() override {
        Log.push_back("close");
        // The tape view opened by F10 loads this file, so closing the report has to leave one
        // behind.
        WriteFileAtomically("Paragon.txt", "tape\r\n");
    }
    std::vector<std::string> Log;
};

using tDeskCalculatorTest = tDialogTest;

}  // namespace

TEST_F(tDeskCalculatorTest, TapeOfAnAdditionIsPrintedAndClearedAfterTheTapeView) {
    tTapeCapture tape;
    tTestViewers viewers;
    // The start value 100 is already shown; 23,5 and plus then put three lines on the tape: 100,
    // 23,5 and the sum 123.50.
    ui.Do([&] { EXPECT_EQ(fKalk().EdtVy.Text(), "         100.00 "); })
        .Text("23,5+")
        .Do([&] { EXPECT_EQ(fKalk().Memo1.Lines.size(), 3u); })
        .Key(vkF10)
        .Key(vkEscape)
        .Do([&] {
            EXPECT_TRUE(fKalk().Memo1.Lines.empty()) << "a new showing after the tape view";
            EXPECT_EQ(fKalk().EdtOp.Text(), "");
        })
        .Key(vkF2);
    EXPECT_DOUBLE_EQ(RunCalculator(100), 123.5);
    EXPECT_EQ(tape.Log, (std::vector<std::string>{"open Paragon 20", "         100.00 =",
                                                  "           23,5 +", "         123.50 =", "close"}));
    EXPECT_EQ(viewers.Loads, (std::vector<std::string>{"Paragon.txt 2"}));
    EXPECT_EQ(GetReg(kWindowSettingsFile, "Kalkulačka KalkLeft"_cp).size(), 6u);
}

TEST_F(tDeskCalculatorTest, DigitsStartANewOperandAndLaterOperationsAddTwoLines) {
    // From the start value 5, adding 5 gives 10, times 5 gives 50, minus 2 gives 48. The first
    // operation writes three tape lines, the next one two more.
    ui.Text("5+")
        .Text(",*")  // a comma is no digit: it goes after the old operand 5
        .Do([&] {
            const auto& lines = fKalk().Memo1.Lines;
            ASSERT_EQ(lines.size(), 5u);
            EXPECT_EQ(lines[3], "             5, *");
            EXPECT_EQ(lines[4], "          50.00 =") << "10 times 5";
        })
        .Text(",2-")  // the digit after the comma starts a new operand: 2
        .Do([&] { EXPECT_EQ(fKalk().Memo1.Lines.back(), "          48.00 ="); })
        .Key(vkEnter);
    EXPECT_DOUBLE_EQ(RunCalculator(5), 48);
}

TEST_F(tDeskCalculatorTest, DivisionByZeroKeepsTheResultAndEscReturnsOnlyAConfirmedOne) {
    // The start value 7 survives the refused division and is written as the result line.
    ui.Text("0/").Key(vkEnter)  // closes the message
        .Do([&] {
            const auto& lines = fKalk().Memo1.Lines;
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[1], "              0 /");
            EXPECT_EQ(lines[2], "           7.00 =");
        })
        .Key(vkEscape);
    EXPECT_EQ(RunCalculator(7), 0) << "Esc without confirmation";
    EXPECT_NE(std::find(ui.Log.begin(), ui.Log.end(), "message: " + "Dělení nulou"_cp), ui.Log.end());

    // The click on Button1 confirms without closing the window, so typing goes on: -2 plus 1 is
    // -1, and Esc now returns it.
    ui.Click("Button1").Text("1+").Key(vkEscape);
    EXPECT_DOUBLE_EQ(RunCalculator(-2), -1) << "F2-OK clicked earlier";

    // After c the display is empty, and F2 then returns 0 instead of the start value 9.
    ui.Text("c").Do([&] { EXPECT_EQ(fKalk().EdtVy.Text(), ""); }).Key(vkF2);
    EXPECT_EQ(RunCalculator(9), 0);
}
