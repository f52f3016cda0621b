// Postings on a data folder where one file may not be written: a workstation's posting is
// killed at a write point, a second user posts before the first one's recovery, the file is
// made writable again and both users enter once more. Whatever failed or was cut off, the
// stock then matches the rows, each document is posted once and no row belongs to two headers.
#include "documents/entry_recovery.h"
#include "documents/posting.h"
#include "documents/posting_journal.h"
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"

#include "documents_fixture.h"
#include "tests/runtime/folder_syncs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <set>

namespace {

constexpr int kItems = 10;
constexpr int kRows = 6;
constexpr double kStart = 100.0;

std::string ItemNo(int i) {
    char number[12];  // any int fits, sign and ten digits
    std::snprintf(number, sizeof number, "%09d", i);
    return number;
}

// User 01 issues items 1 to 6, user 02 items 5 to 10; row r of user u takes 10 * u + r pieces.
std::vector<tEditRow> IssueRows(int user) {
    std::vector<tEditRow> rows;
    int first = user == 1 ? 1 : 5;
    for (int r = 0; r < kRows; ++r) rows.push_back(TestEditRow(ItemNo(first + r), 10 * user + r, 1, 10 * user + r));
    return rows;
}

// Posts the user's document, begun when the last issue was VY0010, renumbered as often as the
// series moved since.
void PostOwnDocument() {
    tNumberSnapshot snapshot{"", "VY0010"};
    while (PostDocument(snapshot).Outcome == tPostOutcome::Renumbered) {
    }
}

// The user's document entry: what a crash left is completed first, a document still in the
// work files is posted.
void EnterAndPost() {
    tEntryRecovery recovery = RecoverAtEntry();
    if (recovery != tEntryRecovery::Nothing && recovery != tEntryRecovery::Completed) return;
    if (FileLength(DataPath(HeaderWorkFile(gUserCode))) > 0) PostOwnDocument();
}

struct tKillPoint {
    tPostingPoint Point;
    int Row;
};

class PostingFaultsTest : public tPostingTest {
protected:
    void WriteFixture() {
        std::filesystem::remove_all(folder / "DATA");
        std::filesystem::create_directories(folder / "DATA");
        tWarehouseState state = NewWarehouseState();
        state.LastIssueNo.Set("VY0010");
        WriteState(state);
        std::vector<tStockItem> items;
        for (int i = 1; i <= kItems; ++i) {
            tStockItem item = TestItem("00001", ItemNo(i), "Položka"_cp, kStart);
            item.Price = 1.0;
            item.Value = kStart;
            items.push_back(item);
        }
        WriteItems(items);
        WriteSlots({});
        WriteBytes(kDocHeaderFile, "");
        WriteBytes(kDocRowFile, "");
        SetJob("SKPRUM", "");
        for (int user : {1, 2}) {
            tDocHeader header = TestHeader("201", "VY0011", "150124");
            header.RowCount = kRows;
            WriteDocument(header, IssueRows(user), "0" + std::to_string(user));
        }
    }
    void SetWritable(const std::string& name, bool writable) {
        std::filesystem::permissions(Data(name), std::filesystem::perms::owner_write,
                                     writable ? std::filesystem::perm_options::add : std::filesystem::perm_options::remove);
    }
    int Run(const std::string& user, std::function<void()> body) {
        return ExitStatusOf(StartWorkstation(user, [body] {
            ObeyFileModes();
            body();
        }));
    }

    // Stock as the rows leave it, each user's document once, every row in one header.
    void ExpectConsistent(const std::string& what) {
        std::vector<tDocHeader> headers = Headers();
        std::vector<tDocRow> rows = Rows();
        ASSERT_EQ(headers.size(), 2u) << what;
        EXPECT_EQ(rows.size(), 2u * kRows) << what;
        std::set<std::string> numbers;
        std::set<int> users;
        std::vector<int> owner(rows.size(), 0);
        std::map<std::string, double> issued;
        for (const tDocHeader& header : headers) {
            EXPECT_TRUE(numbers.insert(header.DocNo.Get()).second) << what << ": " << header.DocNo.Get();
            ASSERT_LE(static_cast<std::size_t>(header.FirstRow + header.RowCount), rows.size()) << what;
            int user = static_cast<int>(double(rows.at(static_cast<std::size_t>(header.FirstRow)).Quantity)) / 10;
            users.insert(user);
            for (int r = 0; r < header.RowCount; ++r) {
                std::size_t n = static_cast<std::size_t>(header.FirstRow + r);
                EXPECT_EQ(owner[n]++, 0) << what << ": row " << n << " in two headers";
                const tDocRow& row = rows[n];
                EXPECT_EQ(int(row.HeaderSeq), int(header.Seq)) << what << ": row " << n;
                EXPECT_EQ(double(row.Quantity), 10.0 * user + r) << what << ": row " << n;
                issued[row.ItemNo.Get()] += row.Quantity;
            }
        }
        EXPECT_EQ(users, (std::set<int>{1, 2})) << what;
        for (const tStockItem& item : ReadItems())
            EXPECT_EQ(double(item.Quantity), kStart - issued[item.ItemNo.Get()]) << what << ": " << item.ItemNo.Get();
        tWarehouseState state = ReadState();
        EXPECT_EQ(int(state.RowCount), static_cast<int>(rows.size())) << what;
        EXPECT_EQ(int(state.DocCount), static_cast<int>(headers.size())) << what;
        EXPECT_EQ(Marker(), "") << what;
        EXPECT_TRUE(WorkFilesGone("01") && WorkFilesGone("02")) << what;
    }
};

TEST_F(PostingFaultsTest, AFileThatMayNotBeWrittenNeverLetsASecondPostingOverAKilledOne) {
    const std::vector<tKillPoint> points = {{tPostingPoint::MarkerSet, 0},      {tPostingPoint::JournalWritten, 0},
                                            {tPostingPoint::ItemWritten, 1},    {tPostingPoint::RowAppended, 3},
                                            {tPostingPoint::HeaderAppended, 0}, {tPostingPoint::StateWritten, 0}};
    for (const std::string file : {"master.job", "sk03.dta", "sk01h.dta", "sk01r.dta", "sk02.dta", "skmon.dta"}) {
        for (const tKillPoint& kill : points) {
            std::string what = file + " at point " + std::to_string(static_cast<int>(kill.Point)) + "/" +
                               std::to_string(kill.Row);
            WriteFixture();
            SetWritable(file, false);
            // Killed at the point, or ended by the file it may not write before it got there.
            int first = Run("01", [kill] {
                SetPostingHook([kill](tPostingPoint at, int row) {
                    if (at == kill.Point && (kill.Row == 0 || row == kill.Row)) ::_exit(kCrashedExit);
                });
                PostOwnDocument();
            });
            EXPECT_TRUE(first == 0 || first == kCrashedExit) << what;
            EXPECT_EQ(Run("02", PostOwnDocument), 0) << what;
            SetWritable(file, true);
            for (const std::string user : {"01", "02", "01"}) EXPECT_EQ(Run(user, EnterAndPost), 0) << what;
            ExpectConsistent(what);
        }
    }
}

// A posting killed before each rename of a whole-file replacement it makes (its journal): the
// user's next entry completes it and removes the temporary; another workstation's temporary, in
// progress meanwhile, stays.
TEST_F(PostingFaultsTest, NoTemporaryOfAKilledPostingOutlivesItsRecovery) {
    auto temporaries = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().filename().string().rfind(".ravoro-", 0) == 0) names.push_back(entry.path().filename());
        return names;
    };
    int renames = 0;
    for (;; ++renames) {
        SCOPED_TRACE(renames);
        WriteFixture();
        int status = Run("01", [renames] {
            KillBeforeRename(renames);
            PostOwnDocument();
        });
        if (status == 0) break;  // the posting makes fewer replacements
        ASSERT_EQ(status, kCrashedExit);
        tReplacementFile other;  // user 02's journal, being written
        ASSERT_EQ(other.Create(DataPath(JournalFile("02"))), 0);
        EXPECT_EQ(Run("01", EnterAndPost), 0);
        EXPECT_EQ(Headers().size(), 1u);
        std::vector<std::string> left = temporaries();
        ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
        EXPECT_EQ(left[0].rfind(".ravoro-skj02.dta-", 0), 0u) << left[0];
    }
    EXPECT_GE(renames, 1) << "the journal's at least";
}

// The journal is renamed into place before the first write to stock: a sync of its folder
// follows, or a power cut could take the journal back and keep the stock it let be written.
TEST_F(PostingFaultsTest, TheJournalsRenameIsFollowedByASyncOfItsFolder) {
    WriteFixture();
    tFolderSyncTrace trace = TraceFolderSyncs(PostOwnDocument);
    ASSERT_FALSE(trace.Renamed.empty());
    EXPECT_TRUE(trace.UnsyncedAfter.empty()) << ::testing::PrintToString(trace.Renamed);
    EXPECT_EQ(Headers().size(), 1u);
}

}  // namespace
