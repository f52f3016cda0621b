// The creation of entries, both ways of attaching and the correction's save killed at every
// step: a new process finds the files as they were before the run (killed before its commit;
// the run then gives what an uninterrupted one gives) or as the run leaves them (killed from
// the commit on), never a document accounted without its entries or an entry attached twice.
#include "tests/accounting/accounting_fixture.h"

#include "accounting/batch_edit.h"
#include "shell/generated_document_routines.h"
#include "tests/runtime/other_holder.h"
#include "tests/runtime/power_cut.h"
#include "tests/runtime/workstations.h"

#include <set>

namespace {

using tPoint = std::pair<tSwitchPoint, int>;

void KillAt(std::optional<tPoint> point) {
    if (!point) return SetFileSwitchHook({});
    SetFileSwitchHook([point](tSwitchPoint at, int index) {
        if (at == point->first && index == point->second) ::_exit(kCrashedExit);
    });
}

std::vector<tPoint> RunSteps(std::initializer_list<int> steps) {
    std::vector<tPoint> points;
    for (int step : steps) points.push_back({tSwitchPoint::RunStep, step});
    return points;
}

// A document posted after the crash: its header at the end of sk01h.dta, sk02.dta flagged.
void Post(std::map<std::string, std::string>& files) {
    files["sk01h.dta"] += Headers({{"101", "PR0099", "Po havárii"_cp, 7, 0}}).substr(0, sizeof(tDocHeader));
    files["sk02.dta"][offsetof(tWarehouseState, AccountingPending) + 1] = 'U';
}

class AccountingCrashTest : public AccountingTest {
protected:
    void SetUp() override {
        AccountingTest::SetUp();
        WriteBytes(Data / "sk01h.dta", Headers({{"101", "PR0001", "Nákup"_cp, 1000, 12.5},
                                                {"201", "VY0001", "Výdej"_cp, 250, 0},
                                                {"101", "PR0002", "Zakázka"_cp, 400, 2, " D ", "131000", "FA 12"}}));
        SetJob("SKUP", "SK010197");
        WriteBytes(Data / "skuc.dta",
                   Bytes(std::vector<tJournalEntry>{Entry("SK0100", "01", "131000", "321000", 3),
                                                    Entry("SK0100", "02", "501000", "131000", 2),
                                                    Entry("SK0099", "01", "131000", "000000", 2)}));
        WriteBytes(Data / "UC01.DTA", Bytes(std::vector<tJournalEntry>{Entry("UC0001", "01", "221000", "311000", 1, "UC")}));
    }

    // The data files: after a new start no temporary of a killed run is among them.
    std::map<std::string, std::string> Compared() { return DataFiles(); }
    void PostOnDisk() {
        std::map<std::string, std::string> files = DataFiles();
        Post(files);
        for (const char* name : {"sk01h.dta", "sk02.dta"}) WriteBytes(Data / name, files[name]);
    }
    // The script in a workstation of its own from the main form, killed at the point when given.
    int Workstation(const std::function<void()>& script, std::optional<tPoint> point) {
        return ExitStatusOf(StartWorkstation("01", [&] {
            SetClock(&Ui().Clock);
            KillAt(point);
            script();
            return Run() == kExitNormal;
        }));
    }
    int Restart() { return Workstation([] {}, std::nullopt); }

    // Kills the script at each point and restarts: before the commit the files of the start
    // (the run again gives those of a run never killed), from it on those of the finished run.
    // posted: a posting between the crash and the new start, which must stay.
    void EveryPoint(const std::function<void()>& script, const std::vector<tPoint>& beforeCommit,
                    const std::vector<tPoint>& afterCommit, bool posted) {
        std::map<std::string, std::string> fixture = FolderFiles(Data);
        std::map<std::string, std::string> before = Compared();
        ASSERT_EQ(Workstation(script, std::nullopt), 0);
        std::map<std::string, std::string> after = Compared();
        ASSERT_NE(after, before);
        for (const tPoint& point : beforeCommit) {
            SCOPED_TRACE(static_cast<int>(point.first) * 1000 + point.second);
            RestoreFolder(Data, fixture);
            ASSERT_EQ(Workstation(script, point), kCrashedExit);
            ASSERT_EQ(Restart(), 0);
            EXPECT_EQ(Compared(), before);
            ASSERT_EQ(Workstation(script, std::nullopt), 0);
            EXPECT_EQ(Compared(), after);
        }
        for (const tPoint& point : afterCommit) {
            SCOPED_TRACE(static_cast<int>(point.first) * 1000 + point.second);
            RestoreFolder(Data, fixture);
            ASSERT_EQ(Workstation(script, point), kCrashedExit);
            std::map<std::string, std::string> expected = after;
            if (posted) {
                PostOnDisk();
                Post(expected);
            }
            ASSERT_EQ(Restart(), 0);
            EXPECT_EQ(Compared(), expected);
            EXPECT_EQ(Job("UC01"), "");
        }
    }

    // The script cut by a power cut before each of its syncs: after the new start the files are
    // as before the run (the run then gives what an uninterrupted one gives) or as it leaves them.
    // The new start after the first cut that leaves the run's commit record (switch) is cut at
    // each of its own syncs too.
    void EveryPowerCut(const std::function<void()>& script, const std::string& switchName) {
        tFolderTree fixture = SaveFolderTree(Root);
        std::map<std::string, std::string> before = Compared();
        ASSERT_EQ(Workstation(script, std::nullopt), 0);
        std::map<std::string, std::string> after = Compared();
        ASSERT_NE(after, before);
        PutFolderTree(Root, fixture);
        auto cutRun = [&](const std::function<void()>& run) {
            return [&, run](int cut) {
                return RunWithPowerCut("01", {{Root}, cut, {}, {}}, [&] {
                    SetClock(&Ui().Clock);
                    run();
                    return Run() == kExitNormal;
                });
            };
        };
        auto judged = [&](int) {
            ASSERT_EQ(Restart(), 0);
            std::map<std::string, std::string> found = Compared();
            if (found == after) return;
            EXPECT_EQ(found, before);
            ASSERT_EQ(Workstation(script, std::nullopt), 0);
            EXPECT_EQ(Compared(), after);
        };
        bool recoveriesCut = false;
        int trials = 0;
        trials += SweepPowerCuts(Root, {}, cutRun(script), [&](int cut) {
            if (!recoveriesCut && fs::exists(Data / ("~" + switchName + ".swr"))) {
                recoveriesCut = true;
                trials += SweepPowerCuts(Root, {}, cutRun([] {}), judged);
            }
            judged(cut);
        });
        EXPECT_TRUE(recoveriesCut);
        RecordProperty("trials", trials);
    }
};

// The correction of the batch: its second entry zeroed in the editor, then saved.
void CorrectTheBatch() {
    InstallBatchEditor([](const std::string&) {
        std::vector<tJournalEntry> entries = Records<tJournalEntry>(ReadBytes(fs::path("opr.wrk")));
        entries[1].Amount = 0;
        WriteBytes("opr.wrk", Bytes(entries));
        return true;
    });
    EditUnattachedEntries("SKuc.dta");
}

std::vector<tPoint> Joined(std::vector<tPoint> first, const std::vector<tPoint>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace

TEST_F(AccountingCrashTest, TheCreationLeavesTheDocumentsAndTheBatchTogether) {
    EveryPoint([this] { Line(1).Key('A').Key(vkF2).Key(vkEscape); },
               Joined(RunSteps({kCreationLocked, kCreationStaged}), {{tSwitchPoint::Staged, 0}}),
               Joined({{tSwitchPoint::Committed, 0}, {tSwitchPoint::Renamed, 0}, {tSwitchPoint::Renamed, 1}},
                      Joined(RunSteps({kCreationEntriesAppended, kCreationEntriesSynced, kCreationHeadersPatched,
                                       kCreationHeadersSynced, kCreationPendingCleared}),
                             {{tSwitchPoint::TailDone, 0}})),
               true);
}

TEST_F(AccountingCrashTest, AnAttachOfMarkedUpsIsDoneOnceOrNotAtAll) {
    EveryPoint([this] { Line(2).Click("Entry2").Key(vkEnter).Key(vkInsert).Key(vkEscape).Key(vkEscape); },
               Joined(RunSteps({kAttachLocked, kAttachStaged, kAttachMarked}), {{tSwitchPoint::Staged, 0}}),
               Joined({{tSwitchPoint::Committed, 0}, {tSwitchPoint::Renamed, 0}, {tSwitchPoint::Renamed, 1}},
                      Joined(RunSteps({kAttachAppended, kAttachSynced, kAttachRestPlaced}), {{tSwitchPoint::TailDone, 0}})),
               false);
}

TEST_F(AccountingCrashTest, AnAttachOfEverythingIsDoneOnceOrNotAtAll) {
    EveryPoint([this] { Line(2).Click("Entry3").Key(vkEnter).Key(vkEscape); },
               Joined(RunSteps({kAttachLocked, kAttachStaged, kAttachMarked}), {{tSwitchPoint::Staged, 0}}),
               Joined({{tSwitchPoint::Committed, 0}, {tSwitchPoint::Renamed, 0}},
                      Joined(RunSteps({kAttachAppended, kAttachSynced, kAttachRestPlaced}), {{tSwitchPoint::TailDone, 0}})),
               false);
}

TEST_F(AccountingCrashTest, EveryPowerCutOfTheCreationLeavesTheDocumentsAndTheBatchTogether) {
    EveryPowerCut([this] { Line(1).Key('A').Key(vkF2).Key(vkEscape); }, kCreationSwitch);
}

TEST_F(AccountingCrashTest, EveryPowerCutOfAnAttachOfMarkedUpsLeavesItDoneOnceOrNotAtAll) {
    EveryPowerCut([this] { Line(2).Click("Entry2").Key(vkEnter).Key(vkInsert).Key(vkEscape).Key(vkEscape); },
                  kAttachSwitch);
}

TEST_F(AccountingCrashTest, EveryPowerCutOfAnAttachOfEverythingLeavesItDoneOnceOrNotAtAll) {
    EveryPowerCut([this] { Line(2).Click("Entry3").Key(vkEnter).Key(vkEscape); }, kAttachSwitch);
}

TEST_F(AccountingCrashTest, TheCorrectionSavesTheOldBatchOrTheNew) {
    EveryPoint(CorrectTheBatch, RunSteps({kCorrectionSaving}), RunSteps({kCorrectionSaved}), false);
}

// The correction killed before each rename of a file it writes whole (its work copy in the
// start folder, then the batch): after the new start no temporary of it is left, while one of
// the main journal, which another workstation holds and may be rewriting, stays.
TEST_F(AccountingCrashTest, NoTemporaryOfAKilledCorrectionOutlivesTheNextStart) {
    std::map<std::string, std::string> fixture = FolderFiles(Data);
    int renames = 0;
    for (;; ++renames) {
        SCOPED_TRACE(renames);
        RestoreFolder(Data, fixture);
        int status = Workstation(
            [renames] {
                KillBeforeRename(renames);
                CorrectTheBatch();
            },
            std::nullopt);
        if (status == 0) break;
        ASSERT_EQ(status, kCrashedExit);
        ASSERT_FALSE(ReplacementTemporaries(Root).empty());
        WriteBytes(Data / ".ravoro-UC01.DTA-999-0.tmp", "another workstation's rewrite");
        {
            tOtherHolder other("UC01.DTA");
            ASSERT_TRUE(other.Held);
            ASSERT_EQ(Restart(), 0);
        }
        EXPECT_EQ(ReplacementTemporaries(Root), std::vector<std::string>{"DATA/.ravoro-UC01.DTA-999-0.tmp"});
    }
    EXPECT_GE(renames, 2) << "the work copy and the batch at least";
}

// The disk full in the append: the main journal goes back to its length, the batch stays, and
// UC01 keeps every attach out until a later one, with room again, finishes it.
TEST_F(AccountingCrashTest, AFullDiskInTheAppendLeavesTheJournalAndTheBatch) {
    std::vector<tJournalEntry> batch;
    for (int k = 1; k <= 40; ++k) batch.push_back(Entry("SK0200", k < 10 ? "0" + std::to_string(k) : std::to_string(k), "131000", "321000", k));
    WriteBytes(Data / "skuc.dta", Bytes(batch));
    std::string journal = FileBytes("uc01.dta"), kept = FileBytes("skuc.dta");
    int status = Workstation(
        [this] {
            // From the commit on no file may grow past 4096 bytes: the main journal's append can't.
            SetFileSwitchHook([](tSwitchPoint at, int) {
                static std::optional<tFileSizeLimit> full;
                if (at == tSwitchPoint::Committed) full.emplace(4096);
            });
            Line(2).Click("Entry3").Key(vkEnter).Key(vkEscape);
        },
        std::nullopt);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FileBytes("uc01.dta"), journal);
    EXPECT_EQ(FileBytes("skuc.dta"), kept);
    EXPECT_EQ(Job("UC01"), "SK");
    ASSERT_EQ(Restart(), 0);
    EXPECT_TRUE(SameBytes(FileBytes("uc01.dta"), journal + kept));
    EXPECT_FALSE(fs::exists(Data / "skuc.dta"));
    EXPECT_EQ(Job("UC01"), "");
    EXPECT_FALSE(SwitchLeftovers(kAttachSwitch));
}

// A posting of generated documents killed after its commit on one workstation, while another
// already works: its creation finishes that posting first, as every taker of the store does,
// and accounts the documents it posted. Otherwise the posting's finish would later put back
// the headers without their marks, and a later creation would account them a second time.
TEST_F(AccountingCrashTest, APostingCutOffAfterItsCommitIsFinishedBeforeTheCreation) {
    InstallGeneratedDocumentRoutines();
    std::map<std::string, std::string> fixture = FolderFiles(Data);
    auto postAndCreate = [this](bool crash) {
        return Workstation(
            [this, crash] {
                Ui().Do([this, crash] {
                    int status = ExitStatusOf(StartWorkstation("02", [this, crash] {
                        std::map<std::string, std::string> files{{"sk01h.dta", ReadBytes(Data / "sk01h.dta")},
                                                                 {"sk02.dta", ReadBytes(Data / "sk02.dta")}};
                        Post(files);
                        if (crash) KillAt(tPoint{tSwitchPoint::Committed, 0});
                        tFileSwitch run("PV");
                        for (const auto& [name, bytes] : files) run.Stage(name).Append(bytes);
                        run.Commit();
                        return true;
                    }));
                    ASSERT_EQ(status, crash ? kCrashedExit : 0);
                });
                Line(1).Key('A').Key(vkF2).Key(vkEscape);
            },
            std::nullopt);
    };
    ASSERT_EQ(postAndCreate(false), 0);
    std::map<std::string, std::string> expected = Compared();
    RestoreFolder(Data, fixture);
    ASSERT_EQ(postAndCreate(true), 0);
    ASSERT_EQ(Restart(), 0);
    EXPECT_EQ(Compared(), expected);
    EXPECT_FALSE(SwitchLeftovers("PV"));
}

// A creation cut off at its very end, after which the period was closed (on a workstation whose
// finish of that creation failed): its finish now meets a new open period. That period's
// documents are not the run's: a document of it that waits keeps its flag and sk02.dta its
// pending mark, even where it sits at a record number and sequence the run marked.
TEST_F(AccountingCrashTest, ACreationFinishedAfterAClosingLeavesTheNewPeriodAlone) {
    ASSERT_EQ(Workstation([this] { Line(1).Key('A').Key(vkF2).Key(vkEscape); }, tPoint{tSwitchPoint::TailDone, 0}),
              kCrashedExit);
    std::string batch = FileBytes("skuc.dta");
    WriteBytes(Data / "sk01h.dta", Headers({{"101", "PR0001", "Nákup"_cp, 30, 0}}));
    WritePending("U ");
    std::string sk02 = FileBytes("sk02.dta");
    tWarehouseState state = Records<tWarehouseState>(sk02).at(0);
    state.ClosingNo.Set("008");
    WriteBytes(Data / "sk02.dta", Bytes(std::vector<tWarehouseState>{state}));
    std::map<std::string, std::string> period = Compared();

    ASSERT_EQ(Restart(), 0);
    EXPECT_FALSE(SwitchLeftovers(kCreationSwitch));
    std::map<std::string, std::string> after = Compared();
    EXPECT_EQ(after["sk01h.dta"], period["sk01h.dta"]);
    EXPECT_EQ(after["sk02.dta"], period["sk02.dta"]);
    EXPECT_EQ(FileBytes("skuc.dta"), batch);
}
