// Code-list changes and sorts cut off by a power cut: what was written but not synced is lost.
// The next workstation must find the list as before the change or as the change left it (each
// after its own open and final leave), every code on file found by its key, and nothing of the
// change beside it.
#include "code_list_fixture.h"

#include "runtime/codecs.h"
#include "tests/runtime/power_cut.h"

#include <gtest/gtest.h>

namespace {

struct tListRun {
    const char* What;
    std::string File;
    std::function<TfCodeList&()> List;
    std::function<void(TfCodeList&, tHeadless&)> Change;
    std::vector<std::string> KeptLatest;  // files written back early, one variant each
};

class CodeListPowerCutTest : public tCodeListTest {
protected:
    tPowerCutPlan Plan(int cutAt, const std::string& keepLatest = {}) {
        return {{folder}, cutAt, keepLatest.empty() ? fs::path() : Data(keepLatest), {}};
    }

    static bool Change(const tListRun& run) {
        tHeadless child;
        child.Clock.SetNow({2026, 3, 15, 9, 0, 0, 0});
        TfCodeList& list = run.List();
        list.OpenList();
        run.Change(list, child);
        return true;
    }

    // The next start of the list, as workstation 04: its open (which finishes a stretch that a
    // cut left and sorts a list found out of key order), the key of every record on file then
    // looked up, and the final leave. 0 when every key was found.
    int NextStart(const tListRun& run) {
        return ExitStatusOf(StartWorkstation("04", [&] {
            TfCodeList& list = run.List();
            list.OpenList();
            std::string bytes = ::ReadBytes(Data(run.File));
            std::size_t length = static_cast<std::size_t>(list.ListRecordLength);
            for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
                auto* record = reinterpret_cast<const uint8_t*>(bytes.data() + at);
                std::string key = list.KeyOf(record);
                if (!list.KeyBlank(record) && (list.FindCode(key) < 1 || list.KeyOf(list.MainBuffer) != key)) return false;
            }
            CloseCodeLists();
            return true;
        }));
    }

    // The run cut before each of its syncs and after its end, then with each file of the run
    // written back early; each trial judged as the next start finds it. The number of trials.
    int Sweep(const tListRun& run) {
        tFolderTree fixture = SaveFolderTree(folder);
        EXPECT_EQ(NextStart(run), 0);
        std::string before = ReadBytes(run.File);
        PutFolderTree(folder, fixture);
        EXPECT_EQ(ExitStatusOf(StartWorkstation("01", [&] { return Change(run); })), 0);
        EXPECT_EQ(NextStart(run), 0);
        std::string after = ReadBytes(run.File);
        PutFolderTree(folder, fixture);
        int trials = 0;
        auto judged = [&](int) {
            EXPECT_EQ(NextStart(run), 0) << "a code on file not found";
            std::string found = ReadBytes(run.File);
            if (found != after) {
                EXPECT_BYTES(found, before) << "neither as before the change nor as after it";
            }
            EXPECT_EQ(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{});
            EXPECT_FALSE(fs::exists(Data("~" + run.File + ".shf")));
        };
        // The first cut that leaves a stretch's record: the next start is cut at each of its own
        // syncs too, as it finishes the stretch and sorts.
        bool recoveryCut = false;
        auto recovery = [&](int cut) {
            return RunWithPowerCut("04", Plan(cut), [&] {
                run.List().OpenList();
                CloseCodeLists();
            });
        };
        trials += SweepPowerCuts(
            folder, {}, [&](int cut) { return RunWithPowerCut("01", Plan(cut), [&] { return Change(run); }); },
            [&](int cut) {
                if (!recoveryCut && fs::exists(Data("~" + run.File + ".shf"))) {
                    recoveryCut = true;
                    trials += SweepPowerCuts(folder, {}, recovery, judged);
                }
                judged(cut);
            });
        for (const std::string& kept : run.KeptLatest) {
            SCOPED_TRACE(kept + " written back early");
            trials += SweepPowerCuts(folder, {},
                                     [&](int cut) { return RunWithPowerCut("01", Plan(cut, kept), [&] { return Change(run); }); },
                                     judged);
        }
        return trials;
    }
};

std::vector<tCostCentre> SixCentres() {
    return {Centre("00010", "Deset"), Centre("00020", "Dvacet"), Centre("00030", "Třicet"_cp),
            Centre("00040", "Čtyřicet"_cp), Centre("00050", "Padesát"_cp), Centre("00060", "Deset")};
}

std::vector<tAccount> FourAccounts() {
    return {Account("131000", "Pořízení materiálu"_cp), Account("211000", "Pokladna"), Account("311000", "Odběratelé"_cp),
            Account("504000", "Prodané zboží"_cp)};
}

// The list's keys typed on row, then Esc; a leave when asked.
std::function<void(TfCodeList&, tHeadless&)> Typed(int row, std::function<void(tHeadless&)> keys, bool leave) {
    return [row, keys, leave](TfCodeList& list, tHeadless& ui) {
        list.GoToRecord(row, 1);
        keys(ui);
        ui.Key(vkEscape);
        list.ShowModal();
        if (leave) list.CloseList();
    };
}

void SortByNameAndLeave(TfCodeList& list, tHeadless&) {
    list.SortByColumn(2);
    list.CloseList();
}

TEST_F(CodeListPowerCutTest, EveryCutOfTheCostCentresChangesAndSorts) {
    auto centres = []() -> TfCodeList& { return fCis30(); };
    const std::vector<tListRun> runs = {
        {"record 1's key to the largest", "CI30.DTA", centres,
         Typed(1, [](tHeadless& ui) { Type(ui.Key(vkSpace), "99").Key(vkF2); }, false), {"CI30.DTA"}},
        {"a new key between two", "CI30.DTA", centres,
         Typed(2, [](tHeadless& ui) { Type(Type(ui.Key(vkF4), "42").Key(vkEnter), "Sklad Jih").Key(vkF2); }, false), {}},
        {"a deletion, then the leave's sort", "CI30.DTA", centres, Typed(3, [](tHeadless& ui) { ui.Key(vkF8); }, true), {}},
        {"the sort by name, then the leave's sort back", "CI30.DTA", centres, SortByNameAndLeave, {"CI30.DTA"}},
    };
    int trials = 0;
    for (const tListRun& run : runs) {
        SCOPED_TRACE(run.What);
        WriteList("CI30.DTA", SixCentres());
        trials += Sweep(run);
    }
    RecordProperty("trials", trials);
}

TEST_F(CodeListPowerCutTest, EveryCutOfTheChartOfAccountsSortedByName) {
    WriteList("CI10.DTA", FourAccounts());
    RecordProperty("trials", Sweep({"the sort by name, then the leave's sort back", "CI10.DTA",
                                    []() -> TfCodeList& { return fCis10(); }, SortByNameAndLeave, {}}));
}

}  // namespace
