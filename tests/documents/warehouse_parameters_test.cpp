// The warehouse parameters window and the switch to average prices.
#include "documents/warehouse_parameters.h"

#include "documents_fixture.h"
#include "framework/shell_state.h"
#include "platform/ui/headless.h"
#include "runtime/protocol.h"
#include "tests/runtime/other_holder.h"

#include <gtest/gtest.h>

namespace {

// A test queues the whole dialogue of keys on ui first and then calls the routine, which takes its
// answers from that queue.
class WarehouseParametersTest : public tDocumentsTest {
protected:
    void SetUp() override {
        tDocumentsTest::SetUp();
        // The mask is global and the tests look at single positions of it, so it starts blank: a
        // dash found later was put there by the routine under test.
        gDataEntryMask = std::string(21, ' ');
        WriteState(NewWarehouseState());
    }
    // The field (from 1) of the window shown: emptied and typed over.
    tHeadless& Answer(int field, const std::string& text) {
        // Counts from the first field, so the cursor must stand there on entry. For field 4 it
        // goes three down and afterwards three up, which lets the next call count from the first
        // field again.
        for (int k = 1; k < field; ++k) ui.Key(vkDown);
        for (int k = 0; k < 6; ++k) ui.Key(vkBack);
        ui.Text(text);
        for (int k = 1; k < field; ++k) ui.Key(vkUp);
        return ui;
    }
    std::string Local(const std::string& key) { return GetJobParam(key); }

    tHeadless ui{132, 43};
};

TEST_F(WarehouseParametersTest, AnswersAreStoredByTheRulesOfTheirOptions) {
    SetJob("VYDEJKY", "SK");
    SetJob("DLSKV2", "00002");
    SetJob("PRDOSK", "A");
    gAveragePrices = true;
    // Set beforehand so that its removal shows: with average prices on, the stored N has to go.
    SetJob("SKZAPOR", "N");
    Answer(1, "a");   // small letters count
    Answer(4, "A");   // at average prices stock never goes below zero
    Answer(5, "A");   // the warehouses for sale follow
    Answer(6, "N");
    Answer(9, "x");
    ui.Key(vkF2);
    // The warehouses: the second of three characters is not stored, the third is.
    ui.Key(vkDown);
    for (int k = 0; k < 5; ++k) ui.Key(vkBack);
    ui.Text("123").Key(vkDown);
    for (int k = 0; k < 5; ++k) ui.Key(vkBack);
    ui.Text("00007").Key(vkF2);
    EditWarehouseParameters();
    EXPECT_EQ(Local("SKDLDADO"), "A");
    EXPECT_EQ(Job("SKZAPOR"), "");
    EXPECT_EQ(Local("SKTIVY"), "N");
    EXPECT_EQ(Job("PRDOSK"), "");
    // Three characters were typed here, so the value set before the window opened stays.
    EXPECT_EQ(Job("DLSKV2"), "00002");
    EXPECT_EQ(Job("DLSKV3"), "00007");
    EXPECT_EQ(Job("VYDEJKY"), "");
    EXPECT_EQ(gDataEntryMask[5], '-');
}

TEST_F(WarehouseParametersTest, TheWindowShowsTheStoredStateAndEscStoresNothing) {
    SetJob("VYDEJKY", "SK");
    SetJob("SKZAPOR", "N");
    SetJobParam("SKTIVY", "N");
    SetJobParam("SKDLDADO", "A");
    for (bool average : {false, true}) {
        SCOPED_TRACE(average);
        gAveragePrices = average;
        // Set by the scripted step alone, so the check also fails if that step never runs.
        bool shownRight = false;
        ui.Do([&] {
            // Option 1 set: "A"; option 4: "N" (set, or average prices); 5 always "N"; 6 set: "N".
            shownRight = ui.ScreenContains("Dodací listy tisknout jako daňové doklady A/N"_cp);
        }).Key(vkEscape);
        EditWarehouseParameters();
        EXPECT_TRUE(shownRight);
        EXPECT_EQ(Job("VYDEJKY"), "SK");
        EXPECT_EQ(Job("SKZAPOR"), "N");
    }
}

TEST_F(WarehouseParametersTest, TheSwitchToAveragePricesRunsAloneAndCannotBeUndone) {
    SetJob("SKZAPOR", "N");
    {
        // The holder lives to the end of this block; the confirmed switch further down succeeds
        // only after it is gone.
        tOtherHolder entry("SKxxx.DTA");
        ASSERT_TRUE(entry.Held);
        ui.Key('A', ssShift);
        SwitchToAveragePrices();
        EXPECT_EQ(ReadState().Valuation.Get(), " ");
        // Compares just the first 29 characters, up to the blank after "pracuje"; the rest of the
        // message is not checked.
        EXPECT_EQ(log.Log.back().substr(0, 29), "warning: Ve skladech pracuje ");
    }
    ui.Key('N');  // not confirmed
    SwitchToAveragePrices();
    EXPECT_EQ(ReadState().Valuation.Get(), " ");

    ui.Key('A', ssShift);
    SwitchToAveragePrices();
    EXPECT_EQ(ReadState().Valuation.Get(), "A");
    EXPECT_TRUE(gAveragePrices);
    EXPECT_EQ(Job("SKPRUM"), "A");
    EXPECT_EQ(Job("SKZAPOR"), "");
    EXPECT_EQ(gFirstEntryCaption, " Příjem-Výdej"_cp);
    // From the blanks of SetUp, the switch changes position 2 and leaves position 13.
    EXPECT_EQ(gDataEntryMask[2], '-');
    EXPECT_EQ(gDataEntryMask[13], ' ');
    EXPECT_NE(ReadBytes("PROTOKOL.PRT").find("Prechod na na prumerne ceny ****"), std::string::npos);
    EXPECT_EQ(log.Log.back(), "warning: " + "Přechod na na průměrné ceny proveden"_cp);
}

}  // namespace
