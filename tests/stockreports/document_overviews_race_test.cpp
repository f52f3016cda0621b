// The document selection and the archive listing while another workstation posts: a forked
// process of user 02 appends receipts of three rows in a loop through the posting, with the real
// locks, while this one selects and lists the open period on the report fixture.
#include "document_selection_fixture.h"

#include "documents/document_records.h"
#include "documents/numbering.h"
#include "documents/posting.h"
#include "documents/posting_engine.h"
#include "stockreports/document_line.h"
#include "runtime/text_format.h"
#include "runtime/wait_window.h"
#include "tests/record_bytes.h"
#include "tests/runtime/workstations.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace {

constexpr int kRealMs = 60000;

// The rows of every posted receipt: 11, 22 and 44 of three items, 77 in all.
const std::vector<std::pair<const char*, double>> kPostedRows{
    {"000000130", 11}, {"000000120", 22}, {"000000200", 44}};

tEditRow EditRow(const std::string& item, double quantity) {
    tEditRow row = EmptyEditRow();
    row.ItemNo.Set(item);
    row.Quantity = quantity;
    row.Price = 1.0;
    row.Amount = quantity;
    row.Unit.Set("ks  ");
    row.Counter.Set(" ");
    return row;
}

// One receipt of the posted rows through the posting, from the data folder's work files.
tPostOutcome PostReceipt(const fs::path& data, int n) {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00010");
    header.MovementKind.Set("100");
    header.DocNo.Set("PS" + std::string(4 - std::to_string(n).size(), '0') + std::to_string(n));
    header.DocDate.Set("150125");
    header.Amount = 77.0;
    WriteHeaderWork(gUserCode, header);
    std::vector<tEditRow> rows;
    for (const auto& [item, quantity] : kPostedRows) rows.push_back(EditRow(item, quantity));
    rows.resize(kEditRows, EmptyEditRow());
    WriteBytes(data / RowsWorkFile(gUserCode), Bytes(rows));
    tWarehouseState state;
    if (!ReadWarehouseState(state)) return tPostOutcome::Failed;
    tNumberSnapshot snapshot = SnapshotOf(state);
    return PostDocument(snapshot).Outcome;
}

// Receipts PS0001, PS0002, ... posted one after another until stop is raised. No front end: a
// wait for this workstation's locks passes through the messages. False, told on stderr, when a
// posting did not go through.
bool PostReceiptsUntil(const fs::path& data, const tSignal& stop) {
    Application().SetFrontEnd(nullptr);
    tRecordingMessages messages;
    SetMessageSink(&messages);
    for (int n = 1;; ++n) {
        std::string failure;
        try {
            tPostOutcome outcome = PostReceipt(data, n);
            if (outcome != tPostOutcome::Posted) failure = "outcome " + std::to_string(static_cast<int>(outcome));
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!failure.empty()) {
            std::cerr << "poster, receipt " << n << ": " << failure << "\n" << ::testing::PrintToString(messages.Log);
            return false;
        }
        if (stop.Wait(0)) return true;
    }
}

class DocumentOverviewsRaceTest : public DocumentSelectionTest {
protected:
    void SetUp() override {
        DocumentSelectionTest::SetUp();
        // This workstation meets the poster's locks (sk02.dta most often) in the waiting window.
        // Its wait is made real, so the poster goes on meanwhile, and the keys are spaced
        // further apart than the window stays up, so that none of them lands in it.
        Ui().SpacingMs = 1500;
        Ui().Clock.OnAdvance = [](int64_t) {
            if (Application().ActiveForm() == &fErr()) ::usleep(20000);
        };
    }
    // One selection "X1" of the open period, the bounds as offered; its file.
    std::string SelectAll() {
        Ui().Key(vkEnter).Wait(5000);  // room for a wait, else passed later
        return Select("X1");
    }
    // In the listing's register: the stretch from the first document to the last, the criteria
    // as offered, and out of the viewer.
    void ListWholeRegister() {
        Ui().Key(vkHome).Key('Z', ssCtrl).Key(vkEnd).Key('K', ssCtrl).Key(vkEscape).Key(vkEnter).Key(vkEscape);
    }
    // Row counts of the headers of sk01h.dta by document number.
    std::map<std::string, int> RowCounts() {
        std::map<std::string, int> counts;
        for (const tDocHeader& header : Records<tDocHeader>(ReadBytes(Data / "sk01h.dta")))
            counts[header.DocNo.Get()] = header.RowCount;
        return counts;
    }
};

// Every line the selection takes belongs to a whole document: all its rows are there, numbered
// from 1, with the quantities posted. The listing shows each posted receipt with its three rows.
// Nothing is told to the user: no I/O error, no header beyond the rows file. The first
// selection and listing run while the poster is held between the rows and the header of its
// second receipt, the others while it posts on.
TEST_F(DocumentOverviewsRaceTest, ASelectionAndAListingBesideAPostingTakeWholeDocuments) {
    tSignal held, go, stop;
    pid_t poster = StartWorkstation("02", [&] {
        int secondRows = 0;
        SetPostingHook([&](tPostingPoint at, int row) {
            if (at != tPostingPoint::RowAppended || row != 2 || ++secondRows != 2) return;
            held.Raise();
            go.Wait(kRealMs);
        });
        return PostReceiptsUntil(Data, stop);
    });
    ASSERT_TRUE(held.Wait(kRealMs));
    std::vector<std::string> selections{SelectAll()};
    std::vector<std::string> listings;
    TakeLine("PREHLPV", 2);
    ListWholeRegister();
    Ui().Do([&] {
        listings.push_back(ReportText("SK15A"));
        go.Raise();
    });
    Ui().DblClick("Entry2");
    ListWholeRegister();
    LeaveAndRun();
    listings.push_back(ReportText("SK15A"));
    for (int round = 0; round < 3; ++round) selections.push_back(SelectAll());
    stop.Raise();
    EXPECT_EQ(ExitStatusOf(poster, kRealMs), 0);
    EXPECT_TRUE(Log.Log.empty()) << ::testing::PrintToString(Log.Log);

    std::map<std::string, int> rowCounts = RowCounts();
    for (const std::string& bytes : selections) {
        std::map<std::string, std::vector<tDocumentLine>> documents;
        for (const tDocumentLine& line : Records<tDocumentLine>(bytes)) documents[line.DocNo.Get()].push_back(line);
        EXPECT_GT(documents.size(), 7u);
        for (const auto& [number, lines] : documents) {
            SCOPED_TRACE(number);
            ASSERT_EQ(static_cast<int>(lines.size()), rowCounts[number]);
            if (!number.starts_with("PS")) continue;
            std::vector<std::pair<std::string, double>> rows;
            for (const tDocumentLine& line : lines)
                rows.emplace_back(RemoveSpaces(line.RowNo.Get()), double(line.Quantity));
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(rows, (std::vector<std::pair<std::string, double>>{{"1", 11}, {"2", 22}, {"3", 44}}));
        }
    }
    EXPECT_EQ(selections[0].find("PS0002"), std::string::npos);
    EXPECT_EQ(listings[0].find("PS0002"), std::string::npos);
    for (const std::string& listing : listings) {
        std::size_t receipts = 0, whole = 0;
        for (std::size_t at = 0; (at = listing.find("\nPS", at)) != std::string::npos; ++at) ++receipts;
        for (std::size_t at = 0; (at = listing.find("Množ.       77.00"_cp, at)) != std::string::npos; ++at) ++whole;
        EXPECT_GT(receipts, 0u);
        EXPECT_EQ(whole, receipts);
    }
}

}  // namespace
