// The norms made from the material sheets: the season's sheets with rows become norms with the
// material loss added, deleted sheets make none, and the old norms stay whole whenever the new
// ones cannot be put in place.
#include "tests/production/sheet_fixture.h"

#include "runtime/file_switch.h"
#include "production/norm_records.h"
#include "production/norms_from_sheets.h"
#include "production/pair_reader.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "tests/runtime/other_holder.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace {

class NormsFromSheetsTest : public tSheetTest {
protected:
    void SetUp() override {
        tSheetTest::SetUp();
        // 100 has a summer and a winter sheet, 200 one of another letter; a deleted summer sheet
        // and one without rows make nothing.
        WriteSheets({{"L", "000000100", {{"1", "000000001", 0.5}, {"1", "000000077", 0.3}, {"2", "000000005", 1}}},
                     {"Z", "000000100", {{"1", "000000002", 2}}},
                     {"X", "000000200", {{"1", "000000002", 1}}},
                     {"L", "000000200", {{"1", "000000001", 1}}, true},
                     {"L", "000000300", {}}});
        WriteBytes("rm01h.dta", "old norm headers");
        WriteBytes("rm01r.dta", "old norm rows");
    }
    void Build() {
        tFileLock planning(DataPath("RMxxx.DTA"), "W");
        NormsFromMaterialSheets();
    }
    // "product/name/nomenclature/count/first: item quantity, ..." for every norm in file order.
    std::vector<std::string> Norms() {
        std::vector<std::string> norms;
        std::vector<tNormRow> rows = Records<tNormRow>(ReadBytes("rm01r.dta"));
        for (const tNormHeader& h : Records<tNormHeader>(ReadBytes("rm01h.dta"))) {
            std::string line = h.Product.Get() + "/" + h.Name.Get().substr(0, 11) + "/" + h.Nomenclature.Get() + "/" +
                               std::to_string(int{h.RowCount}) + "/" + std::to_string(h.FirstRow) + ":";
            for (int k = 0; k < h.RowCount && h.FirstRow + k < static_cast<int>(rows.size()); ++k) {
                const tNormRow& row = rows[static_cast<std::size_t>(h.FirstRow + k)];
                char quantity[32];
                std::snprintf(quantity, sizeof quantity, "%.4f", static_cast<double>(row.Quantity));
                EXPECT_EQ(row.RowType.Get(), " ");
                line += " " + row.Warehouse.Get() + "/" + row.ItemNo.Get() + "=" + quantity;
            }
            norms.push_back(line);
        }
        return norms;
    }
};

TEST_F(NormsFromSheetsTest, TheSeasonsSheetsBecomeNormsWithTheLossAdded) {
    struct Case {
        const char* Season;  // SKLETNOR
        std::vector<std::string> Norms;
    };
    // The flour (2 %) sits in the item file's unsorted tail; item 77 is not on stock: loss 0.
    const Case cases[] = {
        {"A",
         {"000000100/Výrobek 100/19053199 /3/0: 00001/000000001=51.0000 00001/000000077=30.0000 00001/000000005=100.0000"_cp,
          "000000200/Výrobek 200/19053299 /1/3: 00001/000000002=105.0000"_cp}},
        {"",
         {"000000100/Výrobek 100/19053199 /1/0: 00001/000000002=210.0000"_cp,
          "000000200/Výrobek 200/19053299 /1/1: 00001/000000002=105.0000"_cp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Season);
        SetJob("SKLETNOR", c.Season);
        SetJob("RM01H", "");
        Build();
        EXPECT_EQ(Norms(), c.Norms);
        EXPECT_EQ(Job("RM01H"), "    2");  // unsorted whole until the norms are sorted
        EXPECT_EQ(Job("RM20"), "A");
        EXPECT_FALSE(SwitchLeftovers("RMN"));
    }
    tNormHeader norm = Records<tNormHeader>(ReadBytes("rm01h.dta"))[0];
    EXPECT_EQ(norm.Warehouse.Get(), "00001");
    EXPECT_EQ(norm.Unit.Get(), "ks  ");
    EXPECT_EQ(norm.ProductType.Get(), " ");
    EXPECT_EQ(int{norm.ProductionDays}, 0);
}

TEST_F(NormsFromSheetsTest, AMissingProductAndNoSheetOfTheSeason) {
    WriteSheets({{"L", "000000999", {{"1", "000000001", 1}}}});
    SetJob("SKLETNOR", "A");
    Build();
    EXPECT_EQ(Norms(), std::vector<std::string>{"000000999/Výrobek 999/"_cp + std::string(9, '?') + "/1/0: 00001/000000001=102.0000"});
    SetJob("SKLETNOR", "");
    Build();
    EXPECT_EQ(ReadBytes("rm01h.dta"), "");
    EXPECT_EQ(ReadBytes("rm01r.dta"), "");
}

TEST_F(NormsFromSheetsTest, WithoutItemsOrSheetsNothingIsWritten) {
    struct Case {
        const char* Missing;
        const char* Warning;
    };
    const Case cases[] = {{"sk03.dta", "Práce v systému RAVORO se zahajuje akcí Atualizace skl. položek"},
                          {"ml01r.dta", "Nejsou materiálové listy"}};
    std::map<std::string, std::string> before = DataFiles();
    for (const Case& c : cases) {
        for (const auto& [name, bytes] : before) WriteBytes(name, bytes);
        std::filesystem::remove(Data(c.Missing));
        log.Log.clear();
        Build();
        EXPECT_EQ(log.Log, std::vector<std::string>{"warning: " + Utf8ToCp1250(c.Warning)});
        EXPECT_EQ(ReadBytes("rm01h.dta"), "old norm headers");
        EXPECT_EQ(ReadBytes("rm01r.dta"), "old norm rows");
    }
}

TEST_F(NormsFromSheetsTest, NormsReadElsewhereStayAsTheyWere) {
    tOtherHolder reader("rm01r.dta");
    ASSERT_TRUE(reader.Held);
    Build();
    EXPECT_TRUE(Logged("Se souborem se pracuje"_cp));
    EXPECT_EQ(ReadBytes("rm01h.dta"), "old norm headers");
    EXPECT_EQ(ReadBytes("rm01r.dta"), "old norm rows");
    EXPECT_FALSE(SwitchLeftovers("RMN"));
}

// Killed at each step of the replacement: a fresh reader of the norms, which recovers first,
// finds the old pair whole (killed before the commit) or the new one whole.
TEST_F(NormsFromSheetsTest, ARunKilledAtAnyStepLeavesTheOldNormsOrTheNew) {
    SetJob("SKLETNOR", "A");
    auto files = [this] {
        std::map<std::string, std::string> all = DataFiles();
        std::erase_if(all, [](const auto& file) { return file.first.starts_with("FOT."); });
        return all;
    };
    std::map<std::string, std::string> before = files();
    Build();
    std::map<std::string, std::string> after = files();
    ASSERT_NE(after, before);

    using tPoint = std::pair<tSwitchPoint, int>;
    for (tPoint point : {tPoint{tSwitchPoint::Staged, 0}, tPoint{tSwitchPoint::Committed, 0},
                         tPoint{tSwitchPoint::Renamed, 0}, tPoint{tSwitchPoint::Renamed, 1},
                         tPoint{tSwitchPoint::TailDone, 0}}) {
        SCOPED_TRACE(static_cast<int>(point.first) * 10 + point.second);
        for (const auto& [name, bytes] : files()) std::filesystem::remove(Data(name));
        for (const auto& [name, bytes] : before) WriteBytes(name, bytes);
        int status = ExitStatusOf(StartWorkstation("03", [this, point] {
            SetFileSwitchHook([point](tSwitchPoint at, int index) {
                if (at == point.first && index == point.second) ::_exit(kCrashedExit);
            });
            Build();
        }));
        ASSERT_EQ(status, kCrashedExit);
        // What the next reader of the norms does first (the old files here are no norm records).
        RecoverPairSwitch(PairOf(tPairKind::Norms), tPairLocking::Shared);
        EXPECT_FALSE(SwitchLeftovers("RMN"));
        EXPECT_EQ(files(), point.first == tSwitchPoint::Staged ? before : after);
    }
}

}  // namespace
