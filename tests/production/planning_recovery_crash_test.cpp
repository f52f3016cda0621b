// Every switch of the planning files killed at each of its steps: the next start, or a register
// opened without one, finishes or undoes it before anything is read, so the pair is wholly the
// old one or wholly the new one and nothing of the switch is left.
#include "pair_fixture.h"

#include "platform/ui/headless.h"
#include "production/composite_plan_register.h"
#include "production/material_sheet_register.h"
#include "production/norm_archive.h"
#include "production/norm_register.h"
#include "production/plan_register.h"
#include "production/planning_recovery.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// The data folder's files by name.
std::map<std::string, std::string> DataFolderFiles() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path("DATA")))
        files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

class PlanningRecoveryCrashTest : public tPairTest {
protected:
    void Restore(const std::map<std::string, std::string>& files) {
        std::filesystem::remove_all(folder / "DATA");
        std::filesystem::create_directories(folder / "DATA");
        for (const auto& [name, bytes] : files) WriteBytes(name, bytes);
        for (const char* local : {"plhl.wrk", "plra.wrk"}) std::filesystem::remove(folder / local);
    }
    tHeadless Ui{132, 43};
};

// A register opened: the header count it shows and the data files while it is open (its close
// may sort them); then it is closed again.
using tRegisterOpen = std::function<int(std::map<std::string, std::string>& files)>;

template <class tForm>
tRegisterOpen Shown(tForm& (*form)(), bool (*open)(tForm&)) {
    return [form, open](std::map<std::string, std::string>& files) {
        EXPECT_TRUE(open(form()));
        int count = form().RecordCount;
        files = DataFolderFiles();
        form().CloseList();
        return count;
    };
}

TEST_F(PlanningRecoveryCrashTest, ASwitchKilledAtAnyStepIsWholeAfterTheStartAndInItsRegister) {
    struct Case {
        const char* Title;
        tPairKind Kind;  // the pair replaced
        const tPair* Replaced;
        std::function<void()> Run;
        tRegisterOpen Register;  // none for the archive, which only RM17 reads
    };
    const tPair& archive = NormArchivePair();
    const std::vector<Case> cases = {
        {"norm sort", tPairKind::Norms, &PairOf(tPairKind::Norms), [] { SortUnderPairLock(tPairKind::Norms); },
         Shown<TfRMH>(&fRMH, [](TfRMH& f) {
             f.OpenNormRegister();
             return true;
         })},
        {"plan sort", tPairKind::Plans, &PairOf(tPairKind::Plans), [] { SortUnderPairLock(tPairKind::Plans); },
         Shown<TfPLH>(&fPLH, [](TfPLH& f) {
             f.OpenPlanRegister();
             return true;
         })},
        {"composite plan sort", tPairKind::CompositePlans, &PairOf(tPairKind::CompositePlans),
         [] { SortUnderPairLock(tPairKind::CompositePlans); },
         Shown<TfPLSH>(&fPLSH, [](TfPLSH& f) {
             f.OpenCompositePlanRegister();
             return true;
         })},
        {"material sheet sort", tPairKind::MaterialSheets, &PairOf(tPairKind::MaterialSheets),
         [] { SortUnderPairLock(tPairKind::MaterialSheets); },
         Shown<TfMLH>(&fMLH, [](TfMLH& f) { return f.OpenSheetRegister(); })},
        {"norm archive", tPairKind::Norms, &archive, [] { CompareNormsWithArchive(); }, {}},
    };
    using tPoint = std::pair<tSwitchPoint, int>;
    const std::vector<tPoint> points = {{tSwitchPoint::Staged, 0},  {tSwitchPoint::Committed, 0},
                                        {tSwitchPoint::Renamed, 0}, {tSwitchPoint::Renamed, 1},
                                        {tSwitchPoint::TailDone, 0}};
    for (const Case& c : cases) {
        Restore({});
        WritePair(c.Kind, {{3, "C", 1, 2}, {1, "A", 2, 0}, {2, "B", 1, 3}}, {"A.1", "A.2", "C.1", "B.1"});
        std::map<std::string, std::string> before = PairFiles();
        ASSERT_EQ(ExitStatusOf(StartWorkstation("02", [&] { c.Run(); })), 0);
        std::map<std::string, std::string> after = PairFiles();
        ASSERT_NE(after, before) << c.Title;
        int32_t headers = static_cast<int32_t>(after.at(c.Replaced->HeaderFile).size() / c.Replaced->HeaderSize);
        for (const tPoint& point : points) {
            for (bool started : {true, false}) {
                if (!started && !c.Register) continue;
                SCOPED_TRACE(std::string(c.Title) + " " + std::to_string(static_cast<int>(point.first) * 10 + point.second) +
                             (started ? " start" : " register"));
                Restore(before);
                ASSERT_EQ(ExitStatusOf(StartWorkstation("02", [&] {
                              SetFileSwitchHook([point](tSwitchPoint at, int index) {
                                  if (at == point.first && index == point.second) ::_exit(kCrashedExit);
                              });
                              c.Run();
                          })),
                          kCrashedExit);
                bool committed = point.first != tSwitchPoint::Staged;
                const std::map<std::string, std::string>& expected = committed ? after : before;
                if (started) {
                    ASSERT_EQ(ExitStatusOf(StartWorkstation("03", [] { RecoverInterruptedPlanning(); })), 0);
                    EXPECT_TRUE(PairFiles() == expected) << "every file old or every file new";
                } else {
                    // The register keeps an order file of its own: the pair counts.
                    std::map<std::string, std::string> open;
                    EXPECT_EQ(c.Register(open), committed ? headers : 3);
                    for (const char* file : {c.Replaced->HeaderFile, c.Replaced->RowFile})
                        EXPECT_TRUE(open.at(file) == expected.at(file)) << file;
                }
                EXPECT_FALSE(SwitchLeftovers(c.Replaced->SwitchName));
            }
        }
    }
}

// The two deletions of the new plans' work files are one step: killed between them, the rows
// left without their headers go at the next start, and a later sort merges nothing of them.
TEST_F(NewPlansTest, TheNewPlansRowsLeftAloneGoAtTheNextStart) {
    ASSERT_EQ(ExitStatusOf(StartWorkstation("02", [] {
                  SetFileSwitchHook([](tSwitchPoint at, int index) {
                      if (at == tSwitchPoint::RunStep && index == kNewPlanHeadersRemoved) ::_exit(kCrashedExit);
                  });
                  SortUnderPairLock(tPairKind::Plans);
              })),
              kCrashedExit);
    ASSERT_FALSE(std::filesystem::exists(folder / "plhl.wrk"));
    ASSERT_TRUE(std::filesystem::exists(folder / "plra.wrk"));
    std::map<std::string, std::string> merged = PairFiles();
    ASSERT_EQ(ExitStatusOf(StartWorkstation("03", [] { RecoverInterruptedPlanning(); })), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "plra.wrk"));
    EXPECT_EQ(PairFiles(), merged);
}

}  // namespace
