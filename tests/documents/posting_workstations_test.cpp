// Postings of several workstations at once: forked processes of their own user codes on one
// data folder, with the real locks.
#include "documents/entry_recovery.h"
#include "documents/numbering.h"
#include "documents/posting.h"

#include "documents_fixture.h"
#include "runtime/locks.h"
#include "stock/item_register.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <set>

namespace {

// Waits for the workstation to end and gives its exit code. A process ended by a signal gives -1,
// so it cannot pass for a success, which the tests expect as 0.
int ExitOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Registers the user's edit row in the monitor, as the rows editor does on saving it.
void RegisterRow(int row, const std::string& item, const std::string& kind, double quantity) {
    TfSK& form = fSK();
    form.OpenItemRegister();
    // The slot has to be filled in before UpdateMovementMonitor, which works on the form's own
    // slot.
    form.OwnSlot = TestSlot(gUserCode, row, item, kind, quantity);
    {
        // The monitor is locked just for the update; the inner braces release it before the list
        // is closed.
        tFileLock monitor(DataPath("skmon.dta"), "W");
        form.UpdateMovementMonitor(1);
    }
    form.CloseList();
}

// The snapshot is a copy, so this suits a posting tried once. Code that goes on after Renumbered
// needs PostDocument and a variable of its own, because the new number comes back through it.
tPostOutcome PostWith(tNumberSnapshot snapshot) { return PostDocument(snapshot).Outcome; }

// Blocks the posting at the point until go is raised, after telling held.
void HoldAt(tPostingPoint point, int row, const tSignal& held, const tSignal& go) {
    // The hook keeps references to the two signals, so they must outlive the posting. It is set
    // inside the workstation's own process and so holds up neither the test nor the other
    // workstation.
    SetPostingHook([=, &held, &go](tPostingPoint at, int atRow) {
        // Row 0 means any row, for points that are not tied to one.
        if (at != point || (row != 0 && atRow != row)) return;
        held.Raise();
        // The wait is limited, so a test that fails before raising go does not leave the process
        // blocked for good.
        go.Wait(30000);
    });
}

class PostingWorkstationsTest : public tPostingTest {
protected:
    // User 02's receipt PR0042 of 3 × 000000456 at 5.00, registered in the monitor.
    void WriteSecondReceipt() {
        // The same number as in user 01's receipt from the fixture: whichever posts second has to
        // be renumbered.
        tDocHeader header = TestHeader("101", "PR0042", "160124", 15);
        header.RowCount = 1;
        WriteDocument(header, {TestEditRow("000000456", 3, 5, 15)}, "02");
        std::vector<tMovementSlot> slots = RecordsOf<tMovementSlot>(ReadBytes("skmon.dta"));
        // Slots 0 and 1 belong to the two rows of user 01 in the fixture, so the third is the
        // first one free.
        slots[2] = TestSlot("02", 1, "000000456", "101", 3);
        WriteBytes("skmon.dta", BytesOf(slots));
        std::vector<tStockItem> items = ReadItems();
        // The pending quantity covers both users: 2 from user 01's row and 3 from this one.
        items[1].PendingReceipt = 5.0;
        WriteItems(items);
    }
};

// A's issue of 5 is held just before its item is written: B's row on the same item waits for
// it, and neither change is lost.
TEST_F(PostingWorkstationsTest, ARowRegisteredDuringAPostingWaitsAndKeepsItsQuantity) {
    WriteGoldenFixture();
    tStockItem item = Item123();
    item.PendingReceipt = 0.0;
    // The 5 has to agree in three places, as it would after a real entry: the item's pending
    // issue, the monitor slot and the edit row.
    item.PendingIssue = 5.0;
    WriteItems({item, Item456()});
    WriteSlots({TestSlot("01", 1, "000000123", "201", 5)});
    tDocHeader issue = TestHeader("201", "VY0001", "150124", 62.5);
    issue.RowCount = 1;
    WriteDocument(issue, {TestEditRow("000000123", 5, 12.5, 62.5)});
    // Declared before the workstations are started, because the signals are raised in one process
    // and awaited in another.
    tSignal held, go, registered;
    pid_t a = StartWorkstation("01", [&] {
        HoldAt(tPostingPoint::BeforeItemWrite, 1, held, go);
        if (PostWith({"PR0041", "000000"}) != tPostOutcome::Posted) throw std::runtime_error("not posted");
    });
    ASSERT_TRUE(held.Wait(20000));
    pid_t b = StartWorkstation("02", [&] {
        RegisterRow(1, "000000123", "201", 3);
        registered.Raise();
    });
    // Here the timeout is the expected result. A merely slow B would pass this check as well, so
    // the quantities below are needed to prove that no change was lost.
    EXPECT_FALSE(registered.Wait(500)) << "B registered while A wrote the item";
    go.Raise();
    EXPECT_TRUE(registered.Wait(20000));
    EXPECT_EQ(ExitOf(a), 0);
    EXPECT_EQ(ExitOf(b), 0);
    tStockItem after = ReadItems()[0];
    // Stock 10 less A's 5 leaves 5. Pending was 5, A's posting takes off 5 and B's row adds 3, in
    // whichever order they are written; a lost update would give another number.
    EXPECT_EQ(double(after.Quantity), 5.0);
    EXPECT_EQ(double(after.PendingIssue), 3.0);
    ASSERT_EQ(TakenSlots().size(), 1u);
    EXPECT_EQ(TakenSlots()[0].User.Get(), "02");
}

// The counters come from sk02.dta under the lock, not from what a workstation once read.
TEST_F(PostingWorkstationsTest, AReceiptAndAnIssueKeepBothCounters) {
    WriteGoldenFixture();
    tDocHeader issue = TestHeader("201", "VY0001", "160124", 12.5);
    issue.RowCount = 1;
    // Counter "2" is the second of the four, hence IssueCounter[1] below.
    WriteDocument(issue, {TestEditRow("000000123", 1, 12.5, 12.5, "2")}, "02");
    EXPECT_EQ(ExitOf(StartWorkstation("01", [] {
                  if (PostWith({"PR0041", "000000"}) != tPostOutcome::Posted) throw std::runtime_error("A");
              })),
              0);
    // B starts after A has ended and still passes PR0041 as the last receipt, by now out of date.
    // That does not renumber it, since B posts an issue and its own series has not moved.
    EXPECT_EQ(ExitOf(StartWorkstation("02", [] {
                  if (PostWith({"PR0041", "000000"}) != tPostOutcome::Posted) throw std::runtime_error("B");
              })),
              0);
    tWarehouseState state = ReadState();
    EXPECT_EQ(double(state.ReceiptCounter[0]), 9.0);
    EXPECT_EQ(double(state.IssueCounter[1]), 1.0);
    EXPECT_EQ(state.LastReceiptNo.Get(), "PR0042");
    EXPECT_EQ(state.LastIssueNo.Get(), "VY0001");
    // One document in the fixture and the two posted here.
    EXPECT_EQ(int(state.DocCount), 3);
}

// A is held after appending its first row: B's posting waits for it and then posts. A killed
// there instead: B's document is parked, and B's next entry shows the crash.
TEST_F(PostingWorkstationsTest, APostingThatRunsIsWaitedForAndOneThatCrashedParks) {
    for (bool killed : {false, true}) {
        // The first round posts documents and uses up the work files, so the second needs a fresh
        // data folder.
        std::filesystem::remove_all(folder / "DATA");
        std::filesystem::create_directories(folder / "DATA");
        WriteGoldenFixture();
        WriteSecondReceipt();
        tSignal held, go, finished;
        pid_t a = StartWorkstation("01", [&] {
            // Stops A in the middle of its document: one row is in the file, the second is not.
            HoldAt(tPostingPoint::RowAppended, 1, held, go);
            PostWith({"PR0041", "000000"});
        });
        ASSERT_TRUE(held.Wait(20000));
        if (killed) {
            ::kill(a, SIGKILL);
            // Waits until A is really gone, so that B meets a crashed posting and not one still
            // ending.
            ExitOf(a);
        }
        pid_t b = StartWorkstation("02", [&] {
            tNumberSnapshot snapshot{"PR0041", "000000"};
            tPostOutcome outcome = PostDocument(snapshot).Outcome;
            // If A finished, it took PR0042 and B's first try just renumbers. The same snapshot,
            // updated by that try, is used for the second.
            if (outcome == tPostOutcome::Renumbered) outcome = PostDocument(snapshot).Outcome;
            finished.Raise();
            if (outcome != (killed ? tPostOutcome::Parked : tPostOutcome::Posted)) throw std::runtime_error("B");
            // The crash belongs to user 01, so user 02's entry must report it as another's, and
            // the message has to name 01.
            if (killed && RecoverAtEntry() != tEntryRecovery::OtherCrash) throw std::runtime_error("entry");
            if (killed && !Logged("Zápis dokladu uživatelem 01"_cp)) throw std::runtime_error("messages");
        });
        if (!killed) {
            EXPECT_FALSE(finished.Wait(500)) << "B posted while A was posting";
            go.Raise();
            EXPECT_EQ(ExitOf(a), 0);
        }
        EXPECT_EQ(ExitOf(b), 0) << killed;
        if (killed) {
            // The marker of the crashed posting still stands, with A's user code in it; B's
            // parking must not clear it.
            EXPECT_EQ(Marker(), "A01");
            EXPECT_TRUE(Exists(RowsWorkFile("02")));
            EXPECT_EQ(Rows().size(), 4u);  // A's first row only
        } else {
            EXPECT_EQ(Marker(), "");
            ASSERT_EQ(Headers().size(), 3u);
            EXPECT_EQ(Headers()[1].DocNo.Get(), "PR0042");
            EXPECT_EQ(Headers()[2].DocNo.Get(), "PR0043");
            // Three rows of the fixture, two of A and one of B.
            EXPECT_EQ(Rows().size(), 6u);
        }
    }
}

// Both start receipt PR0042 from the same series: B, posting second, is renumbered before it
// writes anything.
TEST_F(PostingWorkstationsTest, TwoReceiptsOfOneNumberGetTwoNumbers) {
    WriteGoldenFixture();
    WriteSecondReceipt();
    ASSERT_EQ(ExitOf(StartWorkstation("01", [] {
                  if (PostWith({"PR0041", "000000"}) != tPostOutcome::Posted) throw std::runtime_error("A");
              })),
              0);
    // Read after A's posting and before B's, so any difference later would be B's doing.
    std::string rows = ReadBytes(kDocRowFile), items = ReadBytes("sk03.dta");
    ASSERT_EQ(ExitOf(StartWorkstation("02", [] {
                  tNumberSnapshot snapshot{"PR0041", "000000"};
                  if (PostDocument(snapshot).Outcome != tPostOutcome::Renumbered) throw std::runtime_error("B");
              })),
              0);
    EXPECT_EQ(ReadBytes(kDocRowFile), rows);
    EXPECT_EQ(ReadBytes("sk03.dta"), items);
    // The new number is already in B's header work file, which is why the next posting can run in
    // a new process with nothing but a snapshot of PR0042.
    EXPECT_EQ(RecordsOf<tDocHeader>(ReadBytes(HeaderWorkFile("02"))).at(0).DocNo.Get(), "PR0043");
    ASSERT_EQ(ExitOf(StartWorkstation("02", [] {
                  if (PostWith({"PR0042", "000000"}) != tPostOutcome::Posted) throw std::runtime_error("B");
              })),
              0);
    EXPECT_EQ(Headers().at(2).DocNo.Get(), "PR0043");
    EXPECT_EQ(ReadState().LastReceiptNo.Get(), "PR0043");
}

// B's clearing has found no header work file when A starts a document: A's first row waits
// until the clearing is done, and keeps its pending quantity and its slot.
TEST_F(PostingWorkstationsTest, ARowStartedDuringTheClearingKeepsItsPendingQuantity) {
    WriteGoldenFixture();
    // Without its work files the fixture's document is gone, and the pending quantities and slots
    // it left are what the clearing has to remove.
    std::filesystem::remove(Data(HeaderWorkFile("01")));
    std::filesystem::remove(Data(RowsWorkFile("01")));
    tSignal held, go, registered;
    pid_t b = StartWorkstation("02", [&] {
        HoldAt(tPostingPoint::ClearingScanned, 0, held, go);
        ClearOrphanedPending();
    });
    ASSERT_TRUE(held.Wait(20000));
    pid_t a = StartWorkstation("01", [&] {
        // Written while B is held after its scan, so B's decision rests on a folder where this
        // file did not exist yet.
        WriteBytes(HeaderWorkFile("01"), BytesOf(TestHeader("101", "PR0042", "150124")));
        RegisterRow(1, "000000123", "101", 4);
        registered.Raise();
    });
    EXPECT_FALSE(registered.Wait(500)) << "registered during the clearing";
    go.Raise();
    EXPECT_EQ(ExitOf(b), 0);
    EXPECT_EQ(ExitOf(a), 0);
    // The old pending quantity is cleared first and A's 4 is added after it. Had A's row gone in
    // before the clearing finished, it would have been wiped along with the rest.
    EXPECT_EQ(double(ReadItems()[0].PendingReceipt), 4.0);
    EXPECT_EQ(double(ReadItems()[1].PendingReceipt), 0.0);
    ASSERT_EQ(TakenSlots().size(), 1u);
    EXPECT_EQ(TakenSlots()[0].User.Get(), "01");
}

// One random document of a workstation: a receipt or an issue of one to three rows on the
// three items, with random counters.
struct tRandomDocument {
    bool Receipt = false;
    std::vector<tEditRow> Rows;
};

// The result depends on nothing but the generator. The stress test relies on this: it replays the
// documents from the same seeds to work out the expected counters, so nothing else may draw from
// the generator in between.
tRandomDocument RandomDocument(std::mt19937& random) {
    static const std::vector<std::string> items = {"000000123", "000000456", "000000789"};
    tRandomDocument document;
    document.Receipt = random() % 2 == 0;
    int count = 1 + static_cast<int>(random() % 3);
    for (int r = 1; r <= count; ++r) {
        std::string item = items[random() % 3];
        // Whole quantities from 1 to 9 at price 1.0 keep the sums exact, so the totals can be
        // compared for equality.
        double quantity = 1.0 + static_cast<double>(random() % 9);
        // One of five characters, the blank meaning that the row adds to no counter.
        std::string counter(1, " 1234"[random() % 5]);
        document.Rows.push_back(TestEditRow(item, quantity, 1.0, quantity, counter));
    }
    return document;
}

constexpr int kStations = 4;
// The user code is "0" plus the station's number, so it stays two characters long up to nine
// stations.
constexpr int kDocumentsEach = 25;

void PostRandomDocuments(int station) {
    std::mt19937 random(static_cast<unsigned>(1234 + station));
    for (int d = 0; d < kDocumentsEach; ++d) {
        tRandomDocument document = RandomDocument(random);
        std::string kind = document.Receipt ? "101" : "201";
        tWarehouseState state;
        ReadWarehouseState(state);
        // Read before the posting, so another workstation may take the number meanwhile. The loop
        // around PostDocument deals with that.
        tNumberSnapshot snapshot = SnapshotOf(state);
        std::string last = document.Receipt ? snapshot.LastReceiptNo : snapshot.LastIssueNo;
        tDocHeader header = TestHeader(kind, ZeroFilledNumber(NextDocumentNumber(last)), "170124");
        header.RowCount = static_cast<uint16_t>(document.Rows.size());
        std::vector<tEditRow> rows = document.Rows;
        // The work file has a fixed number of rows; those the document does not use are written as
        // empty ones.
        rows.resize(kEditRows, EmptyEditRow());
        ::WriteBytes(std::filesystem::path("DATA") / HeaderWorkFile(gUserCode), BytesOf(header));
        ::WriteBytes(std::filesystem::path("DATA") / RowsWorkFile(gUserCode), BytesOf(rows));
        // Rows are registered after the header work file exists, as a clearing would take pending
        // quantities without one for orphans. The loop runs over the document's own rows, not the
        // padding.
        for (std::size_t r = 0; r < document.Rows.size(); ++r)
            RegisterRow(static_cast<int>(r) + 1, document.Rows[r].ItemNo.Get(), kind, document.Rows[r].Quantity);
        tPostOutcome outcome;
        // The body is empty because PostDocument itself updates the snapshot and the header work
        // file. Another round is needed if yet another workstation gets in between.
        while ((outcome = PostDocument(snapshot).Outcome) == tPostOutcome::Renumbered) {
        }
        if (outcome != tPostOutcome::Posted) throw std::runtime_error("not posted");
    }
}

// Four workstations post 25 random documents each on three items at once.
TEST_F(PostingWorkstationsTest, StressOfFourWorkstations) {
    WriteGoldenFixture();
    std::vector<tStockItem> start = {Item123(), Item456(), TestItem("00001", "000000789", "Podložka"_cp, 0)};
    for (tStockItem& item : start) {
        item.Quantity = 1000.0;
        // Value equals quantity and the price is 1.0, so both must change by the same amount for
        // every document.
        item.Value = 1000.0;
        item.Price = 1.0;
        item.PendingReceipt = 0.0;
    }
    WriteItems(start);
    WriteSlots({});
    // The fixture's counters need not be zero, so they are kept and added to the expected sums at
    // the end.
    tWarehouseState startState = ReadState();
    std::vector<pid_t> stations;
    for (int w = 1; w <= kStations; ++w)
        stations.push_back(StartWorkstation("0" + std::to_string(w), [w] { PostRandomDocuments(w); }));
    // The waiting starts once all the stations are running; waiting inside the loop above would
    // run them one after another.
    for (pid_t pid : stations) EXPECT_EQ(ExitOf(pid), 0);

    std::array<double, 4> receipts{}, issues{};
    for (int w = 1; w <= kStations; ++w) {
        // The same seeds as in PostRandomDocuments. A change to one of the two must be made in the
        // other.
        std::mt19937 random(static_cast<unsigned>(1234 + w));
        for (int d = 0; d < kDocumentsEach; ++d) {
            tRandomDocument document = RandomDocument(random);
            for (const tEditRow& row : document.Rows) {
                std::string counter = row.Counter.Get();
                if (counter == " ") continue;
                (document.Receipt ? receipts : issues)[static_cast<std::size_t>(counter[0] - '1')] += row.Quantity;
            }
        }
    }
    std::vector<tDocHeader> headers = Headers();
    std::vector<tDocRow> rows = Rows();
    // The fixture's header plus 4 × 25, so 101.
    ASSERT_EQ(headers.size(), 1u + kStations * kDocumentsEach);
    std::map<std::string, double> moved;
    std::set<std::string> numbers;
    for (std::size_t h = 1; h < headers.size(); ++h) {
        const tDocHeader& header = headers[h];
        // A number given out twice makes insert return false. Receipts and issues can share the
        // set because their series have different prefixes.
        EXPECT_TRUE(numbers.insert(header.DocNo.Get()).second) << header.DocNo.Get();
        for (int32_t n = header.FirstRow; n < header.FirstRow + header.RowCount; ++n) {
            const tDocRow& row = rows.at(static_cast<std::size_t>(n));
            // The rows a header points to must carry its own Seq. Rows of two postings mixed in
            // the file would show up here.
            EXPECT_EQ(int(row.HeaderSeq), int(header.Seq));
            // Receipts add and issues subtract: a receipt of 7 and an issue of 3 of one item leave
            // moved at 4 and its stock at 1004.
            moved[row.ItemNo.Get()] += (header.MovementKind.Get() == "101" ? 1 : -1) * double(row.Quantity);
        }
    }
    for (const tStockItem& item : ReadItems()) {
        EXPECT_EQ(double(item.Quantity), 1000.0 + moved[item.ItemNo.Get()]) << item.ItemNo.Get();
        EXPECT_EQ(double(item.Value), 1000.0 + moved[item.ItemNo.Get()]) << item.ItemNo.Get();
        EXPECT_EQ(double(item.PendingReceipt), 0.0) << item.ItemNo.Get();
        EXPECT_EQ(double(item.PendingIssue), 0.0) << item.ItemNo.Get();
    }
    EXPECT_TRUE(TakenSlots().empty());
    tWarehouseState state = ReadState();
    // The state's counts must match the files after all the postings; a count taken from an old
    // read would fall behind.
    EXPECT_EQ(int(state.RowCount), static_cast<int>(rows.size()));
    EXPECT_EQ(int(state.DocCount), static_cast<int>(headers.size()));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(double(state.ReceiptCounter[i]), double(startState.ReceiptCounter[i]) + receipts[i]) << i;
        EXPECT_EQ(double(state.IssueCounter[i]), double(startState.IssueCounter[i]) + issues[i]) << i;
    }
    EXPECT_EQ(Marker(), "");
}

}  // namespace
