#pragma once
// The item editor's data folder: four cost centres, one account, two items; and the keys that
// fill a new item.
#include "codebooks/chart_of_accounts.h"
#include "codebooks/cost_centres.h"
#include "platform/ui/headless.h"
#include "register_fixture.h"
#include "stock/item_register.h"
#include "tests/typed_text.h"

// Warehouses 00100 (account 131000, items 100-199), 00200 (account 000000, any number), 00300
// (a cost centre without a warehouse account) and 00400 (an account the chart lacks).
class ItemEditorTest : public ItemRegisterTest {
protected:
    void SetUp() override {
        ItemRegisterTest::SetUp();
        std::string centres;
        for (auto [code, name, account, from, to] :
             {std::tuple{"00100", "Sklad materiálu", "131000", "000100", "000199"},
              std::tuple{"00200", "Sklad zboží", "000000", "000000", "000000"},
              std::tuple{"00300", "Správa", "      ", "000000", "000000"},
              std::tuple{"00400", "Sklad bez účtu", "132999", "000000", "000000"}}) {
            tCostCentre centre;
            centre.Code.Set(code);
            centre.Name.Set(Utf8ToCp1250(name));
            centre.Heading.Set(" ");
            centre.Account.Set(account);
            centre.ItemFrom.Set(from);
            centre.ItemTo.Set(to);
            centres += std::string(reinterpret_cast<const char*>(&centre), sizeof centre);
        }
        WriteBytes("CI30.DTA", centres);
        tAccount account;
        account.Account.Set("131000");
        account.Name.Set("Materiál na skladě"_cp);
        WriteBytes("CI10.DTA", std::string(reinterpret_cast<const char*>(&account), sizeof account));
        WriteItems({TestItem("00100", "000000150", "Existující"_cp, 4), TestItem("00200", "000000001", "Zboží"_cp, 1)});
    }
    void TearDown() override {
        fCis30().CloseForGood();
        fCis10().CloseForGood();
        ItemRegisterTest::TearDown();
    }
    void Run(tHeadless& ui) {
        ui.Key(vkEscape);
        TfSK& form = fSK();
        form.OpenItemRegister();
        form.EditMode = true;
        form.ShowModal();
        form.CloseList();
    }
};

// In the new item's editor: warehouse, number and price, each left with Down; the editor stays
// on what follows.
inline tHeadless& FillNewItem(tHeadless& ui, const std::string& warehouse, const std::string& number,
                              const std::string& price) {
    Type(ui, warehouse).Key(vkDown);
    Type(ui, number).Key(vkDown).Key(vkDown).Key(vkDown).Key(vkDown);
    return Type(ui, price).Key(vkDown);
}

// F4, then the new item filled in.
inline tHeadless& NewItem(tHeadless& ui, const std::string& warehouse, const std::string& number, const std::string& price) {
    return FillNewItem(ui.Key(vkF4), warehouse, number, price);
}
