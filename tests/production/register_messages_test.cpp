// Every refusal of the three registers' fields, one row each: the keys that lead to it from
// the register's list, and the message. The refused value is never saved.
#include "production/composite_plan_register.h"
#include "production/norm_register.h"
#include "production/plan_register.h"
#include "tests/production/register_fixture.h"

#include <functional>

namespace {

// The refusals need the bread's norm and the plans P00001 to P00006, so they are written for the
// test here.
class RegisterMessagesTest : public PlanningRegisterTest {
protected:
    void SetUp() override {
        PlanningRegisterTest::SetUp();
        WritePlans();
    }
};

enum tRegister { kNorms, kPlans, kCompositePlans };

// Showing the register works through the keys already queued, so the whole script, closing keys
// included, must be queued before this call.
void Open(tRegister which) {
    if (which == kNorms) {
        fRMH().OpenNormRegister();
        ShowAndClose(fRMH());
    } else if (which == kPlans) {
        fPLH().OpenPlanRegister();
        ShowAndClose(fPLH());
    } else {
        fPLSH().OpenCompositePlanRegister();
        ShowAndClose(fPLSH());
    }
}

// From the register's list: the header at the position edited (0: a new one numbered new),
// and the row editor opened on its first blank row.
void OpenRows(tHeadless& ui, int position, const std::string& number, int blankRow) {
    // A new header gets its number and the name X, the least this script enters before F2 goes on
    // to the rows.
    if (position == 0) {
        ui.Key(vkF4);
        Type(ui, number).Key(vkTab);
        Type(ui, "X").Key(vkF2);
    } else {
        // The list opens on its first entry, so position 2 takes one Down.
        for (int k = 1; k < position; ++k) ui.Key(vkDown);
        ui.Key(vkSpace).Key(vkF2);
    }
    // Rows count from 1 as well: the bread's norm has one row, so its first blank row is 2, and
    // the dough's is 3.
    for (int k = 1; k < blankRow; ++k) ui.Key(vkDown);
}

// The closing Tab leaves the item field, which is where a wrong item is refused; the row is not
// confirmed.
void EnterNormRow(tHeadless& ui, const std::string& type, const std::string& item) {
    ui.Key(vkSpace);
    Type(ui, type).Key(vkTab);
    Type(ui, "00001").Key(vkTab);
    Type(ui, item).Key(vkTab);
}

// Without a job the entry ends at the product, for cases where the product itself is refused.
// Otherwise the quantity is 1 and the second Tab passes the cost centre as offered, the 00700 seen
// in the expected message.
void EnterPlanRow(tHeadless& ui, const std::string& product, const std::string& job) {
    ui.Key(vkSpace);
    Type(ui, "00001").Key(vkTab);
    Type(ui, product).Key(vkTab);
    if (job.empty()) return;
    Type(ui, "1").Key(vkTab).Key(vkTab);
    Type(ui, job).Key(vkTab);
}

// Stops just behind the plan number, with the quantity not yet passed.
void CompositeRow(tHeadless& ui, const std::string& plan) {
    ui.Key(vkSpace);
    Type(ui, plan).Key(vkTab);
}

TEST_F(RegisterMessagesTest, EachRefusalSaysWhy) {
    struct Case {
        const char* What;
        tRegister Register;
        std::function<void(tHeadless&)> Keys;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {"a semi-product in a semi-product", kNorms,
         [](tHeadless& ui) {
             // Position 2 is the dough, whose norm is of type P, so a row of type P in it is
             // refused.
             OpenRows(ui, 2, "", 3);
             ui.Key(vkSpace);
             Type(ui, "P").Key(vkTab);
         },
         "U polotovaru nelze použít další polotovar"_cp},
        {"an item twice", kNorms,
         [](tHeadless& ui) {
             // The bread's norm already holds item 000000001 in row 1.
             OpenRows(ui, 1, "", 2);
             EnterNormRow(ui, " ", "000000001");
         },
         "Položka 000000001 je už uvedena na řádku   1"_cp},
        {"a cancelled item", kNorms,
         [](tHeadless& ui) {
             OpenRows(ui, 1, "", 2);
             EnterNormRow(ui, " ", "000000009");
         },
         "Položka 000000009 byla zrušena"_cp},
        {"an item not on stock", kNorms,
         [](tHeadless& ui) {
             OpenRows(ui, 1, "", 2);
             EnterNormRow(ui, " ", "000000077");
         },
         "Položka 000000077 nenalezena"_cp},
        {"a finished product made a semi-product", kNorms,
         [](tHeadless& ui) {
             ui.Key(vkSpace);
             // Six Tabs lead from the first field to the seventh, the product type.
             for (int k = 1; k < 7; ++k) ui.Key(vkTab);
             Type(ui, "P").Key(vkTab);
         },
         "Z výrobku nelze vytvořit polotovar"_cp},
        {"a product without a norm", kPlans,
         [](tHeadless& ui) {
             // P00009 is not among the stored plans. Item 000000001 is on stock but has no norm,
             // so the missing norm is what gets refused.
             OpenRows(ui, 0, "P00009", 1);
             EnterPlanRow(ui, "000000001", "");
         },
         "Norma 00001/000000001 nenalezena"_cp},
        {"a product, cost centre and order twice", kPlans,
         [](tHeadless& ui) {
             OpenRows(ui, 0, "P00009", 1);
             // This row is accepted and the editor goes on to the next blank one, so the second
             // call needs no Down.
             EnterPlanRow(ui, "000000100", "Z1");
             EnterPlanRow(ui, "000000100", "Z1");
         },
         "Výrobek 000000100 Středisko 00700 Zakázka Z1         je už uveden na řádku   1"_cp},
        {"a plan twice", kCompositePlans,
         [](tHeadless& ui) {
             OpenRows(ui, 0, "S00001", 1);
             CompositeRow(ui, "P00001");
             // Passes the quantity and completes the first row, so that the second entry falls on
             // a new one.
             ui.Key(vkTab);
             CompositeRow(ui, "P00001");
         },
         "PLán P00001 je už uveden na řádku   1"_cp},
        {"a plan not found", kCompositePlans,
         [](tHeadless& ui) {
             OpenRows(ui, 0, "S00001", 1);
             CompositeRow(ui, "P00099");
         },
         "Plán P00099 nenalezen"_cp},
    };
    for (const Case& c : cases) {
        // Taken before the register opens, as the files are compared byte for byte afterwards.
        std::map<std::string, std::string> before = {{"rm01h.dta", ReadBytes("rm01h.dta")}, {"rm01r.dta", ReadBytes("rm01r.dta")},
                                                     {"pl01h.dta", ReadBytes("pl01h.dta")}, {"pl01r.dta", ReadBytes("pl01r.dta")}};
        // The cases share one fixture, so the warning of the previous case has to go.
        log.Log.clear();
        c.Keys(*ui);
        // The message shown, the row editor or header editor left, nothing saved.
        if (c.Register == kNorms && c.Message == "Z výrobku nelze vytvořit polotovar"_cp) ui->Key(vkEscape);
        else ui->Key(vkEscape).Key(vkEscape).Key(vkDown).Key(vkEnter);
        // Leaves the register's list in either branch, which ends the script.
        ui->Key(vkEscape);
        Open(c.Register);

        EXPECT_TRUE(ui->ScriptDone()) << c.What << "\n" << ui->Dump();
        // The whole list is compared, so a second warning fails the case as much as a missing one.
        EXPECT_EQ(Warnings(), std::vector<std::string>{c.Message}) << c.What;
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure text; the case
        // and file name are given instead.
        for (const auto& [name, bytes] : before) EXPECT_TRUE(ReadBytes(name) == bytes) << c.What << ": " << name;
    }
}

}  // namespace
