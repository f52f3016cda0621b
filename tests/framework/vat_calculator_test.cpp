/*
 * Runs the VAT calculator window and its print buttons from a script of keys and clicks. The
 * script is queued on ui first and plays while ShowModal runs, so the checks sit in Do steps
 * between the keys, and the closing Escape lets ShowModal return.
 */
#include "framework/vat_calculator.h"

#include "dialog_fixture.h"
#include "framework/common_dialogs.h"
#include "platform/codepage.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

namespace {

using tVatCalculatorTest = tDialogTest;

std::string Trimmed(const std::string& text) { return TrimLeftBlanks(text); }

// Registers itself as the common dialogs for its lifetime, so it must outlive the modal run. Each
// print path logs a different text, which shows the route taken.
class tPrintCalls : public tCommonDialogs {
public:
    tPrintCalls() { SetCommonDialogs(this); }
    ~tPrintCalls() override { SetCommonDialogs(nullptr); }
    bool ChooseFileToOpen(std::string&) override { return false; }
    void PrintFormImage(tForm& form) override { Calls.push_back("dialog and image " + form.Name); }
    void PrintFormControls(tForm& form) override { Calls.push_back("controls " + form.Name); }
    void ChoosePrinter() override { Calls.push_back("printer"); }
    std::vector<std::string> Calls;
};

}  // namespace

TEST_F(tVatCalculatorTest, TotalsAreSplitIntoBaseAndVatAndScaledBySalesToCosts) {
    gVatRate1 = 21;
    gVatRateText1 = "21";
    TfCalc& calc = fCalc();
    ui.Key(vkTab).Key(vkTab)  // esum0, ez10, esum10
        .Text("121")
        .Key(vkTab)
        .Do([&] {
            EXPECT_EQ(Trimmed(calc.ez10.Text()), "100.00");
            EXPECT_EQ(Trimmed(calc.lNd10.Caption), "21.00");
            EXPECT_EQ(Trimmed(calc.esum10.Text()), "121.00");
            EXPECT_EQ(Trimmed(calc.lSum.Caption), "121.00");
        })
        .Key(vkTab, ssShift)
        .Do([&] { calc.esum10.SetText("100"); })
        .Key(vkTab)
        .Do([&] {
            // The base is 100 / 1.21 = 82.64 and the VAT 17.35; they add up to 99.99, so the typed
            // 100 is replaced by that sum.
            EXPECT_EQ(Trimmed(calc.ez10.Text()), "82.64");
            EXPECT_EQ(Trimmed(calc.lNd10.Caption), "17.35");
            EXPECT_EQ(Trimmed(calc.esum10.Text()), "99.99");
            calc.eTrzby.SetText("99,99");
            calc.eTrzby.SetFocus();
        })
        .Key(vkTab)
        .Do([&] {
            EXPECT_EQ(Trimmed(calc.lds10.Caption), "99.99") << "sales equal to costs";
            EXPECT_EQ(Trimmed(calc.ldd10.Caption), "17.35");
            EXPECT_EQ(Trimmed(calc.ldz10.Caption), "82.64");
            calc.eTrzby.SetText("199,98");
            calc.eTrzby.SetFocus();
        })
        .Key(vkTab)
        .Do([&] {
            // Sales are twice the costs (199.98 / 99.99), but the shown parts are not simply
            // doubled, which would give 34.70 and 165.28; 34.71 and 165.27 still add up to 199.98.
            EXPECT_EQ(Trimmed(calc.lds10.Caption), "199.98");
            EXPECT_EQ(Trimmed(calc.ldd10.Caption), "34.71");
            EXPECT_EQ(Trimmed(calc.ldz10.Caption), "165.27");
        })
        .Key(vkEscape);
    calc.ShowModal();
    EXPECT_EQ(calc.l10.Caption, "Daň 21"_cp);
}

TEST_F(tVatCalculatorTest, PrintPrintsTheControlsAtOnceAndThePrinterButtonOnlyChoosesAPrinter) {
    tPrintCalls printing;
    ui.Click("btisk").Click("bNastavT").Key(vkEscape);
    fCalc().ShowModal();
    // Comparing the whole list also proves that no image was printed and that choosing a printer
    // started no second print.
    EXPECT_EQ(printing.Calls, (std::vector<std::string>{"controls fCalc", "printer"}));
}
