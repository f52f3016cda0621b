// The sort on leaving replaces the whole list: a workstation that dies in the middle of it must
// leave the old file or the new one, never a mixture.
#include "code_list_fixture.h"

#include "platform/ui/application.h"
#include "framework/data_file.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"
#include "tests/codebooks/account_records.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace {

class TfCrashingCis30 : public TfCis30 {
public:
    int CrashAt = 0;

protected:
    void SortProgress(int written) override {
        if (written == CrashAt) ::_exit(0);
    }
};

class CodeListFaultsTest : public tCodeListTest {};

TEST_F(CodeListFaultsTest, ACrashInsideTheSortLeavesTheOldListWhole) {
    std::vector<tCostCentre> centres = {Centre("     ", ""), Centre("00030", "C"), Centre("00010", "A"),
                                        Centre("00020", "B")};
    WriteList("CI30.DTA", centres);
    std::string before = ReadBytes("CI30.DTA");
    // Each crash leaves its exclusive lock behind, which only another user may clear.
    for (int crashAt : {1, 2, 3}) {
        pid_t pid = StartWorkstation("0" + std::to_string(crashAt + 1), [&] {
            TfCrashingCis30 list;
            list.CrashAt = crashAt;
            list.OpenList();
            list.CloseForGood();
            return false;  // the crash ends the process with 0 before this
        });
        EXPECT_TRUE(Finished(pid));
        EXPECT_BYTES(ReadBytes("CI30.DTA"), before) << "crash at record " << crashAt;
    }
    OpenCostCentres();
    CloseCodeLists();
    EXPECT_BYTES(ReadBytes("CI30.DTA"), Bytes<tCostCentre>({centres[2], centres[3], centres[1]}));
}

// A change whose stretch a test stops: before its record is in place, after it (the list then
// torn in the stretch's first record, as a write cut off by a crash leaves it), or after the
// list was written.
enum class tKill { BeforeRecord, RecordedAndTorn, Written };

class TfStretchKilledCis30 : public TfCis30 {
public:
    tKill KillAt = tKill::Written;

protected:
    void StretchProgress(tStretchStep step) override {
        if (KillAt == tKill::Written && step == tStretchStep::Written) ::_exit(kCrashedExit);
        if (KillAt != tKill::RecordedAndTorn || step != tStretchStep::Recorded) return;
        std::string record = ::ReadBytes(std::filesystem::path("DATA") / "~CI30.DTA.shf");
        std::fstream list(std::filesystem::path("DATA") / "CI30.DTA", std::ios::in | std::ios::out | std::ios::binary);
        list.seekp(GetLe<int64_t>(record.data() + 4));
        list << std::string(sizeof(tCostCentre), 'X') << std::flush;
        ::_exit(kCrashedExit);
    }
};

std::vector<std::string> Temporaries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".ravoro-", 0) == 0 || entry.path().extension() == ".shf")
            names.push_back(entry.path().filename().string());
    return names;
}

// Each change of the list killed at each step of its stretch: the next open finds the list as
// it was, or as the change made it, never a record lost, doubled or torn, and nothing of the
// stretch left beside it. Equal names keep their order in the sort by name.
TEST_F(CodeListFaultsTest, AChangeKilledAtAnyStepLeavesTheListBeforeOrAfterIt) {
    std::vector<tCostCentre> six = {Centre("00010", "Deset"), Centre("00020", "Dvacet"), Centre("00030", "Třicet"_cp),
                                    Centre("00040", "Čtyřicet"_cp), Centre("00050", "Padesát"_cp), Centre("00060", "Deset")};
    tCostCentre stamped99 = Centre("00099", "Deset", " ", "      ", "260315");
    tCostCentre added = Centre("00042", "Sklad Jih", " ", "      ", "260315");
    tCostCentre deleted = Centre("     ", "", " ", "      ", "260315");
    struct Case {
        const char* what;
        std::function<void(TfStretchKilledCis30&, tHeadless&)> change;
        std::vector<tCostCentre> after;
    };
    auto keys = [](int row, std::function<void(tHeadless&)> typed) {
        return [row, typed](TfStretchKilledCis30& list, tHeadless& ui) {
            list.GoToRecord(row, 1);
            typed(ui);
            ui.Key(vkEscape);
            list.ShowModal();
        };
    };
    const std::vector<Case> cases = {
        {"record 1's key to the largest", keys(1, [](tHeadless& ui) { Type(ui.Key(vkSpace), "99").Key(vkF2); }),
         {six[1], six[2], six[3], six[4], six[5], stamped99}},
        {"a new key between two", keys(2, [](tHeadless& ui) { Type(Type(ui.Key(vkF4), "42").Key(vkEnter), "Sklad Jih").Key(vkF2); }),
         {six[0], six[1], six[2], six[3], added, six[4], six[5]}},
        {"a deletion", keys(3, [](tHeadless& ui) { ui.Key(vkF8); }), {deleted, six[0], six[1], six[3], six[4], six[5]}},
        {"the sort by name", [](TfStretchKilledCis30& list, tHeadless&) { list.SortByColumn(2); },
         {six[0], six[5], six[1], six[4], six[2], six[3]}},
    };
    int user = 10;
    // The open finishes the stretch; another workstation holds the list meanwhile, so that the
    // open leaves a list in name order as the stretch made it.
    auto restartFinds = [&] {
        tOtherHolder other("CI30.DTA");
        EXPECT_TRUE(other.Held);
        EXPECT_EQ(ExitStatusOf(StartWorkstation(std::to_string(user++), [] {
                      TfCis30 list;
                      list.OpenList();
                  })),
                  0);
        return Records<tCostCentre>(ReadBytes("CI30.DTA"));
    };
    for (const Case& c : cases) {
        for (tKill kill : {tKill::BeforeRecord, tKill::RecordedAndTorn, tKill::Written}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(static_cast<int>(kill)));
            std::filesystem::remove_all(folder / "DATA");
            std::filesystem::create_directories(folder / "DATA");
            WriteList("CI30.DTA", six);
            int status = ExitStatusOf(StartWorkstation(std::to_string(user++), [&] {
                tHeadless child;
                child.Clock.SetNow({2026, 3, 15, 9, 0, 0, 0});
                if (kill == tKill::BeforeRecord)
                    SetReplacementHook([](const std::string& target) {
                        if (target.ends_with("~CI30.DTA.shf")) ::_exit(kCrashedExit);
                    });
                TfStretchKilledCis30 list;
                list.KillAt = kill;
                list.OpenList();
                c.change(list, child);
            }));
            ASSERT_EQ(status, kCrashedExit);
            EXPECT_BYTES(Bytes(restartFinds()), Bytes(kill == tKill::BeforeRecord ? six : c.after));
            EXPECT_EQ(Temporaries(folder / "DATA"), std::vector<std::string>{});
        }
    }
}

// The codes of a list's file in file order.
template <class T, class Key>
std::vector<std::string> CodesOnFile(const std::string& bytes, Key key) {
    std::vector<std::string> codes;
    for (const T& record : Records<T>(bytes)) codes.push_back(key(record));
    return codes;
}

std::vector<std::string> CentreCodes(const std::string& bytes) {
    return CodesOnFile<tCostCentre>(bytes, [](const tCostCentre& c) { return c.Code.Get(); });
}

std::vector<std::string> AccountNumbers(const std::string& bytes) {
    return CodesOnFile<tAccount>(bytes, [](const tAccount& a) { return a.Account.Get(); });
}

// Both lists in name order, as a sort by name leaves them.
std::vector<tCostCentre> CentresByName() {
    return {Centre("00030", "Alfa"), Centre("00002", "Beta"), Centre("00010", "Cyril"), Centre("00001", "Dana"),
            Centre("00020", "Ema")};
}

std::vector<tAccount> AccountsByName() {
    return {Account("311000", "Odběratelé"_cp), Account("211000", "Pokladna"), Account("131000", "Pořízení materiálu"_cp),
            Account("504000", "Prodané zboží"_cp)};
}

// Lists left in name order while another workstation holds them, so that neither their open nor
// their leave may sort them: every code they hold is found, with its record and its name.
TEST_F(CodeListFaultsTest, EveryCodeIsFoundWhateverOrderTheFileIsIn) {
    WriteList("CI30.DTA", CentresByName());
    WriteList("CI10.DTA", AccountsByName());
    std::string centres = ReadBytes("CI30.DTA"), accounts = ReadBytes("CI10.DTA");
    tSignal held, release;
    pid_t holder = StartWorkstation("02", [&] {
        LockFile(DataPath("CI30.DTA"), "");
        LockFile(DataPath("CI10.DTA"), "");
        held.Raise();
        release.Wait(20000);
    });
    ASSERT_TRUE(held.Wait(20000));
    OpenCostCentres();
    OpenChartOfAccounts();
    struct Case {
        std::string code;
        int record;  // 0: absent
        std::string name;
    };
    const std::vector<Case> centreCases = {{"00030", 1, "Alfa"}, {"00002", 2, "Beta"}, {"00010", 3, "Cyril"},
                                           {"00001", 4, "Dana"}, {"00020", 5, "Ema"},  {"00005", 0, ""}};
    for (const Case& c : centreCases) {
        SCOPED_TRACE(c.code);
        int found = FindCostCentre(c.code);
        EXPECT_EQ(std::max(found, 0), c.record);
        if (found >= 1) {
            EXPECT_EQ(fCis30().Record.Code.Get(), c.code);
        }
        std::string name;
        CostCentreName(c.code, name);
        EXPECT_EQ(name, Padded(c.name, 30));
    }
    const std::vector<Case> accountCases = {{"311000", 1, "Odběratelé"_cp}, {"211000", 2, "Pokladna"},
                                            {"131000", 3, "Pořízení materiálu"_cp}, {"504000", 4, "Prodané zboží"_cp},
                                            {"999000", 0, ""}};
    for (const Case& c : accountCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(std::max(FindAccount(c.code), 0), c.record);
        std::string name;
        AccountName(c.code, name);
        EXPECT_EQ(name, Padded(c.name, 30));
    }
    CloseCodeLists();
    EXPECT_BYTES(ReadBytes("CI30.DTA"), centres) << "held by another workstation: left in its order";
    EXPECT_BYTES(ReadBytes("CI10.DTA"), accounts);
    release.Raise();
    EXPECT_TRUE(Finished(holder));
}

const std::vector<std::string> kCentresInKeyOrder = {"00001", "00002", "00010", "00020", "00030"};

// A list that a sort by name left in name order: a workstation killed before it left the list,
// or one that left it while another workstation held it. The next open or leave by anyone
// while nobody else holds the file puts it back in key order.
TEST_F(CodeListFaultsTest, AListLeftOutOfKeyOrderIsSortedBackAtTheNextOpenOrLeave) {
    std::vector<tCostCentre> byKey = CentresByName();
    std::stable_sort(byKey.begin(), byKey.end(), [](const tCostCentre& a, const tCostCentre& b) { return a.Code.Get() < b.Code.Get(); });
    WriteList("CI10.DTA", AccountsByName());

    // Killed after the sort by name, before any leave: the next open sorts both lists back.
    WriteList("CI30.DTA", byKey);
    ASSERT_EQ(ExitStatusOf(StartWorkstation("02", [] {
                  OpenCostCentres();
                  fCis30().SortByColumn(2);
                  ::_exit(kCrashedExit);
              })),
              kCrashedExit);
    ASSERT_NE(CentreCodes(ReadBytes("CI30.DTA")), kCentresInKeyOrder);
    EXPECT_EQ(ExitStatusOf(StartWorkstation("03", [] {
                  OpenCostCentres();
                  OpenChartOfAccounts();
              })),
              0);
    EXPECT_EQ(CentreCodes(ReadBytes("CI30.DTA")), kCentresInKeyOrder);
    EXPECT_EQ(AccountNumbers(ReadBytes("CI10.DTA")), (std::vector<std::string>{"131000", "211000", "311000", "504000"}));

    // Left while workstation 04 held the list: 04's own leave sorts it back.
    tSignal opened, leave;
    pid_t other = StartWorkstation("04", [&] {
        OpenCostCentres();
        opened.Raise();
        leave.Wait(20000);
        fCis30().CloseList();
    });
    ASSERT_TRUE(opened.Wait(20000));
    OpenCostCentres();
    fCis30().SortByColumn(2);
    fCis30().CloseList();
    CloseCodeLists();
    ASSERT_NE(CentreCodes(ReadBytes("CI30.DTA")), kCentresInKeyOrder);
    leave.Raise();
    EXPECT_TRUE(Finished(other));
    EXPECT_EQ(CentreCodes(ReadBytes("CI30.DTA")), kCentresInKeyOrder);
    EXPECT_EQ(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{});
}

// The sort that replaces a list on its leave, killed while it writes its temporary or just
// before the rename: the next open by anyone removes what it left.
TEST_F(CodeListFaultsTest, ASortKilledOnLeaveLeavesNoTemporaryPastTheNextOpen) {
    std::vector<tCostCentre> withDeleted = {Centre("     ", ""), Centre("00001", "Dana"), Centre("00002", "Beta"),
                                            Centre("00010", "Cyril")};
    std::vector<tAccount> accounts = AccountsByName();
    std::stable_sort(accounts.begin(), accounts.end(), [](const tAccount& a, const tAccount& b) { return a.Account.Get() < b.Account.Get(); });
    auto renameOf = [](const char* file) {
        return [file] { KillBeforeRename(0, [file](const std::string& target) { return target.ends_with(file); }); };
    };
    struct Case {
        const char* what;
        std::function<void()> kill;
        std::function<void()> leave;
    };
    const std::vector<Case> cases = {
        {"a deletion's sort, killed at its first record", [] {},
         [] {
             TfCrashingCis30 list;
             list.CrashAt = 1;
             list.OpenList();
             list.CloseList();
         }},
        {"a deletion's sort, killed before its rename", renameOf("/CI30.DTA"),
         [] {
             OpenCostCentres();
             fCis30().CloseList();
         }},
        {"the chart sorted by name, killed before the rename back", renameOf("/CI10.DTA"),
         [] {
             OpenChartOfAccounts();
             fCis10().SortByColumn(2);
             fCis10().CloseList();
         }},
    };
    int user = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteList("CI30.DTA", withDeleted);
        WriteList("CI10.DTA", accounts);
        std::string centres = ReadBytes("CI30.DTA");
        int status = ExitStatusOf(StartWorkstation(std::to_string(user++), [&] {
            c.kill();
            c.leave();
            ::_exit(kCrashedExit);  // the kill comes first
        }));
        ASSERT_TRUE(status == 0 || status == kCrashedExit) << status;
        ASSERT_NE(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{});
        EXPECT_EQ(ExitStatusOf(StartWorkstation(std::to_string(user++), [] {
                      OpenCostCentres();
                      OpenChartOfAccounts();
                  })),
                  0);
        EXPECT_EQ(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{});
        EXPECT_BYTES(ReadBytes("CI30.DTA"), centres) << "the deleted record still first, until a leave";
        EXPECT_EQ(AccountNumbers(ReadBytes("CI10.DTA")), (std::vector<std::string>{"131000", "211000", "311000", "504000"}));
    }
}

// At start-up the temporaries of the lists and the partner register go wherever nobody holds the
// file; a held file keeps them, as its rewrite may be under way.
TEST_F(CodeListFaultsTest, TheStartUpRemovesTheTemporariesOfFreeListsAndPartners) {
    std::vector<std::string> files = {"CI10.DTA", "CI15.DTA", "CI30.DTA", "CI36.DTA", "obce.dta", "zakmuv.dta", "org.dta"};
    for (const std::string& file : files) WriteBytes(".ravoro-" + file + "-4711-0.tmp", "half");
    tOtherHolder other("CI30.DTA");
    ASSERT_TRUE(other.Held);
    RemoveCodebookRewriteLeftovers();
    EXPECT_EQ(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{".ravoro-CI30.DTA-4711-0.tmp"});
    ASSERT_TRUE(other.Let());
    RemoveCodebookRewriteLeftovers();
    EXPECT_EQ(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{});
}

}  // namespace

namespace {

// A workstation entering movement keys in the list: ten new keys, then four of them given
// another code, each step waiting out the other workstation's write lock. The steps are put
// in one by one, so a refusal's message (another workstation changed the record meanwhile)
// is answered before the next step, and a step comes only once the waiting window of a lock
// is gone: the script's virtual time runs far ahead of the other workstation's real one, and
// keys typed into the waiting window would be lost, and the record with them.
bool EnterMovementKeys(char series) {
    tHeadless ui;
    ui.Clock.SetNow({2026, 3, 15, 9, 0, 0, 0});
    auto active = [] {
        tForm* top = Application().ActiveForm();
        return top ? top->Name : std::string();
    };
    // The opening and the closing of the list may wait for a lock too (a share table that
    // another workstation holds a moment too long): the script lasts while any window is shown,
    // up to a bound, so that a window nobody closes still ends the run.
    int rounds = 0;
    std::function<void()> waitOut = [&] {
        if (!active().empty() && ++rounds < 100000) ui.Wait(1000).Do(waitOut);
    };
    ui.Do(waitOut);
    OpenMovementKeys();
    TfCis15& list = fCis15();
    int step = 0;
    std::function<void()> next = [&] {
        if (active() == "fErr") {
            ui.Wait(1000).Do(next);
            return;
        }
        tForm* top = Application().ActiveForm();
        if (top && top->Name == "fMessage") ui.Key(vkEnter);
        std::string name = std::string(1, series) + " " + std::to_string(step);
        if (step < 10) {
            Type(Type(ui.Key(vkF4), std::string(1, series) + std::to_string(step)).Key(vkEnter), name).Key(vkF2);
        } else if (step < 14) {
            std::string code = "0" + std::string(1, series) + std::to_string(step - 10);
            list.GoToRecord(std::abs(list.FindCode(code)), 0);
            Type(ui.Key(vkSpace), std::string(1, static_cast<char>(series + 1)) + std::to_string(step)).Key(vkF2);
        } else {
            ui.Key(vkEscape);
            return;
        }
        ++step;
        ui.Wait(600000).Do(next);
    };
    ui.Do(next);
    list.ShowModal();
    CloseCodeLists();
    return true;
}

// The names of the keys in CI15.DTA, and whether their codes are in order.
std::multiset<std::string> KeyNamesOnFile(const std::string& bytes, bool& sorted) {
    std::multiset<std::string> names;
    std::vector<std::string> codes;
    for (const tMovementKey& key : Records<tMovementKey>(bytes)) {
        names.insert(TrimRightBlanks(key.Name.Get()));
        codes.push_back(key.Code.Get());
    }
    sorted = std::is_sorted(codes.begin(), codes.end());
    return names;
}

std::multiset<std::string> EnteredNames(const std::string& series) {
    std::multiset<std::string> names = {"start", "end"};
    for (char s : series)
        for (int i = 0; i < 10; ++i) names.insert(std::string(1, s) + " " + std::to_string(i));
    return names;
}

TEST_F(CodeListFaultsTest, TwoWorkstationsEnteringMovementKeysKeepEveryRecordOnce) {
    WriteList("CI15.DTA", std::vector<tMovementKey>{MovementKey("500", "start"), MovementKey("900", "end")});
    pid_t first = StartWorkstation("02", [] { return EnterMovementKeys('1'); });
    pid_t second = StartWorkstation("03", [] { return EnterMovementKeys('3'); });
    EXPECT_TRUE(Finished(first));
    EXPECT_TRUE(Finished(second));
    bool sorted = false;
    EXPECT_EQ(KeyNamesOnFile(ReadBytes("CI15.DTA"), sorted), EnteredNames("13")) << "every record once";
    EXPECT_TRUE(sorted);
}

// The other workstation holds the list's write lock for a second and a half of real time, in
// which the script's virtual time would run through many steps: the steps wait until the
// waiting window is gone, and every key is entered.
TEST_F(CodeListFaultsTest, AStepWaitsOutTheOtherWorkstationsWriteLock) {
    WriteList("CI15.DTA", std::vector<tMovementKey>{MovementKey("500", "start"), MovementKey("900", "end")});
    tSignal held;
    pid_t holder = StartWorkstation("03", [&] {
        tRecordWriteLock lock(DataPath("CI15.DTA"));
        held.Raise();
        ::usleep(1500 * 1000);
    });
    ASSERT_TRUE(held.Wait(10000));
    pid_t entering = StartWorkstation("02", [] { return EnterMovementKeys('1'); });
    EXPECT_TRUE(Finished(holder));
    EXPECT_TRUE(Finished(entering));
    bool sorted = false;
    EXPECT_EQ(KeyNamesOnFile(ReadBytes("CI15.DTA"), sorted), EnteredNames("1"));
    EXPECT_TRUE(sorted);
}

// A stretch record that cannot be one of this list's (damaged, cut short, or a foreign file of
// its name) is not put into the list: the open names it and leaves the list as it was, and the
// record where it lies, named once however often the run opens the list.
TEST_F(CodeListFaultsTest, AStretchRecordThatDoesNotFitItsListIsNamedAndNotApplied) {
    std::vector<tCostCentre> centres = {Centre("00010", "Deset"), Centre("00020", "Dvacet"), Centre("00030", "Třicet"_cp),
                                        Centre("00040", "Čtyřicet"_cp)};
    const int64_t length = sizeof(tCostCentre);
    std::string one = Bytes<tCostCentre>({Centre("00015", "Patnact")});
    auto stretch = [](int64_t offset, int64_t newSize, const std::string& bytes) {
        std::string record = "SHF1" + std::string(16, '\0');
        PutLe<int64_t>(record.data() + 4, offset);
        PutLe<int64_t>(record.data() + 12, newSize);
        return record + bytes;
    };
    struct Case {
        const char* What;
        std::string Record;
    };
    const std::vector<Case> cases = {
        {"offset past the end", stretch(100 * length, -1, one)},
        {"offset beside a record's start", stretch(3, -1, one)},
        {"negative offset", stretch(-length, -1, one)},
        {"stretch past the list", stretch(0, -1, Bytes<tCostCentre>(std::vector<tCostCentre>(6, centres[0])))},
        {"cut to nothing", stretch(0, 0, one)},
        {"cut short of its stretch", stretch(0, length, Bytes<tCostCentre>({centres[1], centres[0]}))},
        {"cut after a stretch inside", stretch(length, 2 * length, one)},
        {"foreign bytes", std::string("MZ\x90\0\3\0\0\0", 8) + std::string(200, 'x')},
        {"truncated head", std::string("SHF1\0\0\0", 7)},
        {"truncated record", stretch(length, -1, one.substr(0, one.size() / 2))},
        {"empty stretch", stretch(length, -1, "")},
    };
    tRecordingMessages messages;
    SetMessageSink(&messages);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteList("CI30.DTA", centres);
        WriteBytes("~CI30.DTA.shf", c.Record);
        messages.Log.clear();
        for (int open = 1; open <= 2; ++open) {
            OpenCostCentres();
            CloseCodeLists();
        }
        EXPECT_EQ(messages.Log, std::vector<std::string>{"message: Soubor D:\\DATA\\~CI30.DTA.shf nepatří k souboru "
                                                          "CI30.DTA, nepoužit"_cp});
        EXPECT_BYTES(ReadBytes("CI30.DTA"), Bytes(centres));
        EXPECT_EQ(ReadBytes("~CI30.DTA.shf"), c.Record);
    }
    SetMessageSink(nullptr);
}

// A record of size 0 (its name made, its bytes never written) is no stretch either, and is
// named once as the others, also by a run that has refused no other record before.
TEST_F(CodeListFaultsTest, AnEmptyStretchRecordIsNamedOnce) {
    WriteList("CI30.DTA", std::vector<tCostCentre>{Centre("00010", "Deset"), Centre("00020", "Dvacet")});
    WriteBytes("~CI30.DTA.shf", "");
    int status = ExitStatusOf(StartWorkstation("02", [] {
        tRecordingMessages messages;
        SetMessageSink(&messages);
        for (int open = 1; open <= 2; ++open) {
            OpenCostCentres();
            CloseCodeLists();
        }
        SetMessageSink(nullptr);
        for (const std::string& line : messages.Log) std::fprintf(stderr, "%s\n", line.c_str());
        return messages.Log ==
               std::vector<std::string>{"message: Soubor D:\\DATA\\~CI30.DTA.shf nepatří k souboru CI30.DTA, nepoužit"_cp};
    }));
    EXPECT_EQ(status, 0) << "the empty record named once";
    EXPECT_EQ(ReadBytes("~CI30.DTA.shf"), "");
}

}  // namespace
