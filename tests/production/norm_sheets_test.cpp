// The material sheets that the norm listing makes: only the sheets of the norms printed are
// replaced, every other sheet stays with its rows, and a sheet register open elsewhere leaves
// the sheets alone.
#include "tests/production/norm_sheets_fixture.h"

#include "tests/runtime/other_holder.h"

#include <algorithm>
#include <cstdlib>

namespace {

using NormSheetsTest = tNormSheetTest;

TEST_F(NormSheetsTest, TheNormsSheetsAreRebuiltAndEveryOtherSheetKept) {
    // The settings file goes one level above the data folder, and RAVORO_SETTINGS has to name it
    // before the settings are reset and the listing runs.
    std::filesystem::path settings = folder / "ravoro.conf";
    WriteBytes("../ravoro.conf", "RawMaterialWarehouses=00002,00001\n");
    ::setenv("RAVORO_SETTINGS", settings.c_str(), 1);
    ResetGlobalSettings();
    gPageLines = 60;
    // StoredSheets zeroes each FirstRow, so a kept sheet whose rows moved to another address still
    // compares equal.
    tSheetMap before = StoredSheets();
    ListBread();
    ::unsetenv("RAVORO_SETTINGS");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();

    tSheetMap after = StoredSheets();
    // The bread already had an L and a Z sheet, so replacing both leaves the count of ten
    // unchanged.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [key, sheet] : before) {
        if (key.find("120000100") != std::string::npos) continue;
        EXPECT_EQ(after.at(key), sheet) << key;
    }
    // The maps above sort by key themselves and would hide a wrong file order, so the keys are
    // read again from the raw header file.
    std::vector<std::string> keys = HeaderKeys();
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // Flour, the missing item 77, and the dough's salt and yeast, per product; flour less its loss.
    for (const char* type : {"L", "Z"}) {
        std::string key = std::string(type) + "00001" + "120000100";
        ASSERT_EQ(after.count(key), 1u) << key;
        tMaterialSheetHeader header;
        std::memcpy(&header, after.at(key).first.data(), sizeof header);
        EXPECT_EQ(header.Name.Get(), Padded("Chléb"_cp, 20));
        // MakeSheet gave the old sheets cost centre 00700 and output 120, so these values show a
        // header made anew.
        EXPECT_EQ(header.CostCentre.Get(), "00000");
        EXPECT_EQ(double(header.Output), 0.0);
        std::string rows = after.at(key).second;
        // The loop below copies four rows by offset, so any other length has to stop the test
        // here.
        ASSERT_EQ(rows.size(), 4 * sizeof(tMaterialSheetRow)) << key;
        struct Expected {
            const char* item;
            double perProduct, loss;
            const char* unit;
        } expected[] = {{"000000001", 0.591133, 1.5, "kg  "}, {"000000077", 0.05, 0, "    "},
                        {"000000002", 0.2, 0, "kg  "}, {"000000003", 0.1, 0, "kg  "}};
        for (std::size_t i = 0; i < 4; ++i) {
            tMaterialSheetRow row;
            std::memcpy(&row, rows.data() + i * sizeof row, sizeof row);
            EXPECT_EQ(row.Type.Get(), "1");
            EXPECT_EQ(row.ItemNo.Get(), expected[i].item);
            // The flour's loss is divided out, not subtracted: 0.6 / 1.015 = 0.591133, while 0.6 ×
            // 0.985 = 0.591 would miss the tolerance.
            EXPECT_NEAR(double(row.PerProduct), expected[i].perProduct, 1e-6) << expected[i].item;
            EXPECT_DOUBLE_EQ(double(row.LossPercent), expected[i].loss);
            EXPECT_EQ(row.Unit.Get(), expected[i].unit);
        }
    }
    // SetUp set SKML to "A"; a finished rebuild clears it.
    EXPECT_EQ(Job("SKML"), "");
    EXPECT_EQ(Job("ML20"), "");
}

TEST_F(NormSheetsTest, ASheetRegisterOpenElsewhereLeavesTheSheetsAndTheMarkForTheNextRun) {
    std::string headers = ReadBytes("ml01h.dta"), rows = ReadBytes("ml01r.dta");
    {
        // The holder lives only in this block, around the whole listing, and is gone before the
        // files are compared.
        tOtherHolder registerOpen("ml01h.dta", "W");
        ASSERT_TRUE(registerOpen.Held);
        ListBread();
        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    }
    EXPECT_TRUE(Said("Se souborem se pracuje"));
    EXPECT_EQ(ReadBytes("ml01h.dta"), headers);
    EXPECT_EQ(ReadBytes("ml01r.dta"), rows);
    EXPECT_EQ(Job("SKML"), "A");
    // Only the sheets are held back: the norm listing itself is still printed with the bread in
    // it.
    EXPECT_NE(Report("RM07").find("Chléb"_cp), std::string::npos);
}

}  // namespace
