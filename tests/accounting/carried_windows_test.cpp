// The suite's four carried windows: made at start-up with their captions, never shown, and
// their making touches no file.
#include "tests/accounting/accounting_fixture.h"

#include "accounting/carried_windows.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "tests/runtime/workstations.h"

TEST_F(AccountingTest, TheCarriedWindowsAreMadeAtStartUpAndNeverShown) {
    SetJob("PPDOD", "010124");
    std::map<std::string, std::string> before = FolderFiles(Data);
    // As the start makes the forms, after the accounting routines were installed.
    ASSERT_TRUE(ShellRoutines().CreateCarriedWindows);
    ShellRoutines().CreateCarriedWindows();
    struct Case {
        std::string Name, Caption;
    };
    for (const Case& c : std::vector<Case>{{"fOFPF", "Předměty fakturace"}, {"fOFTX", "Doplňkové texty"},
                                          {"fDLVK", "Výběrová kritéria"}, {"fPPVK", "Výběrová kritéria"}}) {
        tForm* form = Application().FindForm(c.Name);
        ASSERT_NE(form, nullptr) << c.Name;
        EXPECT_EQ(Cp1250ToUtf8(form->Caption), c.Caption);
        EXPECT_FALSE(form->Visible) << c.Name;
    }
    EXPECT_TRUE(Application().ShownForms().empty());
    EXPECT_EQ(FolderFiles(Data), before) << "master.job and the data files as they were";
}
