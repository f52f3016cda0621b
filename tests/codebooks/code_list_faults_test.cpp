// The sort on leaving replaces the whole list: a workstation that dies in the middle of it must
// leave the old file or the new one, never a mixture.
#include "code_list_fixture.h"

#include "platform/ui/application.h"
#include "framework/data_file.h"
#include "runtime/text_format.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
