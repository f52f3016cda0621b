// The partner editor's own bank account shows the bank's name beside the field: when the
// account is picked, and when the editor opens again on the stored account, on the smallest
// terminal and on a large one.
#include "codebooks/bank_accounts.h"
#include "codebooks/partner_lists.h"

#include "partner_fixture.h"
#include "platform/codepage.h"
#include "platform/ui/headless.h"
#include "tests/typed_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace {

constexpr int kOwnAccountField = 25;

class PartnerAccountNoteTest : public tPartnerTest {
protected:
    void SetUp() override {
        tPartnerTest::SetUp();
        tBankAccount first{}, second{};
        first.Designation.Set("A");
        first.BankName.Set(Fit("KB Praha", 20));
        second.Designation.Set("B");
        second.BankName.Set(Fit("ČSOB Brno"_cp, 20));
        WriteBytes("bako.dta", std::string(reinterpret_cast<const char*>(&first), sizeof first) +
                                   std::string(reinterpret_cast<const char*>(&second), sizeof second));
    }
    static std::string Fit(const std::string& text, std::size_t width) {
        return (text + std::string(width, ' ')).substr(0, width);
    }
    // The partner editor on record 1 with the cursor in the own account, then the script, F2.
    static void EditOwnAccount(tHeadless& ui, const std::function<void()>& script) {
        TfOrg form;
        form.OpenPartners("org.dta");
        form.EditMode = true;
        ui.Key(vkSpace);
        for (int i = 2; i < kOwnAccountField; ++i) ui.Key(vkTab);
        script();
        ui.Key(vkF2).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
        EXPECT_TRUE(ui.ScriptDone());
    }
};

// The bank's name stands on the field's line after its box, and nothing lies over it.
void ExpectNameBesideTheField(tHeadless& ui, const std::string& name, const std::string& where) {
    tRect edit = ui.CellsOf("Edit" + std::to_string(kOwnAccountField));
    std::string row = ui.Row(edit.Y);
    std::size_t at = row.find(name);
    EXPECT_NE(at, std::string::npos) << where << "\n" << ui.Dump();
    EXPECT_GE(at, static_cast<std::size_t>(edit.X + edit.W)) << where << "\n" << ui.Dump();
}

TEST_F(PartnerAccountNoteTest, TheOwnAccountShowsItsBanksNameWhenPickedAndWhenOpenedAgain) {
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        std::string where = std::to_string(columns) + " x " + std::to_string(rows);
        WritePartners({Partner(1, "Firma")});
        tHeadless ui(columns, rows);
        EditOwnAccount(ui, [&] {
            ui.Key(vkEnter).ExpectTop("fBankKody").Key(vkEnter).ExpectTop("fOrgEditor").Do([&] {
                ExpectNameBesideTheField(ui, "KB Praha", "picked at " + where);
            });
        });
        EXPECT_EQ(OnFile(1).OwnAccount, 1) << where;
        EditOwnAccount(ui, [&] {
            ui.Do([&] { ExpectNameBesideTheField(ui, "KB Praha", "reopened at " + where); });
            Type(ui, "2").Key(vkDown).Key(vkUp).Do([&] { ExpectNameBesideTheField(ui, "ČSOB Brno"_cp, "typed at " + where); });
        });
        EXPECT_EQ(OnFile(1).OwnAccount, 2) << where;
    }
}

}  // namespace
