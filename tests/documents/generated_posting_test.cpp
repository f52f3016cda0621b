// Posting the waiting set of generated documents: the rebuilding postings ("PPV", "ROZP") and
// the posting in place, their refusals, the source consumed through the set's origin.
#include "documents/generated_report.h"
#include "documents/issue_line.h"
#include "documents/pipeline_keys.h"
#include "documents/waiting_set_origin.h"
#include "generated_posting_fixture.h"
#include "reports/report_files.h"
#include "tests/wrong_length.h"

namespace {

// The same waiting set through each posting: the numbering of headers and rows, the dates, the
// items and the state.
TEST_F(GeneratedPostingTest, EachPostingAppendsTheSetBehindThePostedDocuments) {
    struct Case {
        std::string name, waitingSet;
        std::function<void()> post;
        std::vector<std::string> dates;  // of the three new headers
    };
    std::vector<Case> cases = {
        {"PPV", "PPV", AddGeneratedIssuesToStock, {"200124", "200124", "140124"}},
        {"ROZP", "RM", [] { PostGeneratedDocuments("ROZP"); }, {"200124", "200124", "140124"}},
        {"in place", "SK", AddGeneratedIssuesToStock, {"140124", "140124", "140124"}},
    };
    std::map<std::string, std::string> before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore(before);
        SetJob("VYDEJKY", c.waitingSet);
        SetJob("PLNORM", "P1");
        if (c.name == "ROZP") {
            tReceiptMark mark;
            mark.Plan.Set("PLAN01");
            mark.RecNo = 3;
            std::ofstream(folder / "rmukpr.wrk", std::ios::binary).write(reinterpret_cast<const char*>(&mark), sizeof mark);
        }
        ui.Key(vkEnter);  // the offered date, 20.01.24
        c.post();
        EXPECT_TRUE(Logged("warning: " + "P-V jsou přidány ke skladům"_cp));

        std::vector<tDocHeader> headers = Headers();
        std::vector<tDocRow> rows = Rows();
        ASSERT_EQ(headers.size(), 13u);
        ASSERT_EQ(rows.size(), 47u);
        for (int i = 0; i < 3; ++i) {
            const tDocHeader& h = headers[10 + i];
            int32_t firstRow = h.FirstRow;
            uint16_t seq = h.Seq;
            EXPECT_EQ(firstRow, (std::vector<int32_t>{40, 42, 42})[i]);
            EXPECT_EQ(seq, 11 + i);
            EXPECT_EQ(h.DocDate.Get(), c.dates[i]);
        }
        for (int r = 40; r < 47; ++r) {
            uint16_t seq = rows[r].HeaderSeq;
            EXPECT_EQ(seq, r < 42 ? 11 : 13) << r;
        }
        tWarehouseState state = ReadState();
        EXPECT_EQ(state.RowCount, 47);
        EXPECT_EQ(state.DocCount, 13);
        EXPECT_EQ(state.LastIssueNo.Get(), "VY0002");
        EXPECT_EQ(state.AccountingPending.Get(), c.name == "in place" ? "  " : "U ");
        std::vector<tStockItem> items = ReadItems();
        EXPECT_EQ(double(items[1].Quantity), 12.0);
        EXPECT_EQ(double(items[1].Value), 150.0);
        EXPECT_EQ(items[1].LastReceipt.Get(), "200124");
        EXPECT_EQ(double(items[2].Quantity), 15.0);
        EXPECT_EQ(double(items[2].Value), 30.0);
        EXPECT_EQ(Job("VYDEJKY"), "");
        EXPECT_EQ(Job("PLNORM"), "");
        EXPECT_FALSE(std::filesystem::exists(Data(kWaitingHeaderFile)));
        EXPECT_FALSE(std::filesystem::exists(Data(kWaitingRowFile)));
        EXPECT_EQ(gDataEntryMask.substr(4, 2), "--");
        EXPECT_FALSE(SwitchLeftovers("PV"));
        if (c.name == "ROZP") {
            EXPECT_EQ(headers[2].OutsideDocNo.Get(), "    PLAN01");
            EXPECT_EQ(headers[2].Indicator.Get().substr(1, 1), "R");
            EXPECT_FALSE(std::filesystem::exists(folder / "rmukpr.wrk"));
        } else {
            EXPECT_EQ(headers[2].OutsideDocNo.Get(), TestHeader("101", "", "").OutsideDocNo.Get());
        }
        if (c.name == "in place") {
            std::filesystem::path backup = folder / "DATA240120-080000";
            for (const char* name : {"sk03.dta", "sk01h.dta", "sk01r.dta"})
                EXPECT_TRUE(SameBytes(FileBytes(backup / name), before.at(name))) << name;
        }
        gDataEntryMask = std::string(21, ' ');
    }
}

// A set dated before the items' and the state's last receipt and issue leaves those dates; the
// issue series still goes on from the set's last issue.
TEST_F(GeneratedPostingTest, ABackDatedSetLeavesTheLatestDates) {
    std::vector<tStockItem> items = ReadItems();
    items[1].LastReceipt.Set("250124");
    items[2].LastIssue.Set("250124");
    WriteItems(items);
    tWarehouseState state = ReadState();
    state.LastReceiptDate.Set("250124");
    state.LastIssueDate.Set("250124");
    WriteState(state);
    SetJob("VYDEJKY", "PPV");
    SetJob("PLNORM", "P1");
    ui.Key(vkEnter);  // the offered date, 20.01.24
    AddGeneratedIssuesToStock();
    items = ReadItems();
    EXPECT_EQ(double(items[1].Quantity), 12.0);
    EXPECT_EQ(items[1].LastReceipt.Get() + "/" + items[2].LastIssue.Get(), "250124/250124");
    state = ReadState();
    EXPECT_EQ(state.LastIssueNo.Get(), "VY0002");
    EXPECT_EQ(state.LastReceiptDate.Get() + "/" + state.LastIssueDate.Get(), "250124/250124");
}

// Refused: a set that does not fit the posting, a set with errors (VYDEJKY empty), an item
// that is gone. Nothing changes, and no temporary stays.
TEST_F(GeneratedPostingTest, ARefusedOrFailedPostingChangesNoFile) {
    struct Case {
        std::string name, waitingSet;
        std::function<void()> post;
        std::string warning;
    };
    std::string nothing = "Žádný bezchybný příjem-výdej pro zapsání do skladů -> nelze provést"_cp;
    std::vector<Case> cases = {
        {"SK in mode PPV", "SK", [] { PostGeneratedDocuments("PPV"); }, nothing},
        {"set with errors", "", AddGeneratedIssuesToStock, nothing},
        {"RM in place", "RM", AddGeneratedIssuesToStock, nothing},
        {"absent item", "PPV", AddGeneratedIssuesToStock, "Položka 000000456 ze skladu 00001 nenalezena HAVARIE !!!"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetJob("VYDEJKY", c.waitingSet);
        if (c.name == "absent item") {
            std::vector<tStockItem> items = ReadItems();
            items.pop_back();
            WriteItems(items);
        }
        std::map<std::string, std::string> before = Files();
        log.Log.clear();
        if (c.name == "absent item") ui.Key(vkEnter);  // the date: the others stop before it
        c.post();
        EXPECT_TRUE(Logged("warning: " + c.warning));
        EXPECT_EQ(Files(), before);
    }
}

// A posted or a waiting document file of a wrong length is named; the posting stops before it
// writes or backs up anything, and the report of the waiting set keeps the previous report and
// its mark for a print after the file is mended.
TEST_F(GeneratedPostingTest, ADocumentFileOfAWrongLengthIsNamedAndNothingIsPostedOrPrinted) {
    struct Case {
        std::string waitingSet, file;
        std::string (*spoil)(std::string);
        std::function<void()> run;
    };
    std::vector<Case> cases = {
        {"PPV", kDocHeaderFile, LastByteCut, AddGeneratedIssuesToStock},
        {"PPV", kWaitingRowFile, BytesInserted, AddGeneratedIssuesToStock},
        {"SK", kDocRowFile, ByteAdded, AddGeneratedIssuesToStock},
        {"SK", "sk03.dta", BytesInserted, AddGeneratedIssuesToStock},
        {"SK", kWaitingHeaderFile, BytesInserted, AddGeneratedIssuesToStock},
        {"SK", kWaitingHeaderFile, LastByteCut, PrintGeneratedDocuments},
        {"SK", kWaitingRowFile, ByteAdded, PrintGeneratedDocuments},
    };
    InstallReportFiles();
    std::map<std::string, std::string> fixture = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitingSet + " " + c.file);
        SetJob("VYDEJKY", c.waitingSet);
        SetPipelineKey(tPipelineKey::PrintPending, "A");
        WriteBytes(c.file, c.spoil(ReadBytes(c.file)));
        std::ofstream(folder / "RM19.TXT", std::ios::binary) << "previous report";
        std::map<std::string, std::string> before = Files();
        log.Log.clear();
        ui.Key(vkEnter);  // the date, were it asked
        c.run();
        EXPECT_TRUE(Logged("warning: " + "Chybná délka souboru "_cp + c.file)) << ::testing::PrintToString(log.Log);
        EXPECT_TRUE(Files() == before);
        EXPECT_EQ(::ReadBytes(folder / "RM19.TXT"), "previous report");
        EXPECT_FALSE(SwitchLeftovers("PV"));
        EXPECT_FALSE(std::filesystem::exists(folder / "DATA240120-080000"));
        Restore(fixture);
    }
    SetReportOutput(nullptr);
}

// Only the lines the waiting set was made of leave their source: the sales of the collection's
// window; a sale outside it and one appended meanwhile stay.
TEST_F(GeneratedPostingTest, ThePostingConsumesOnlyTheLinesOfTheSetsOrigin) {
    auto sale = [](const std::string& date) {
        tIssueLine line{};
        line.Warehouse.Set("00001");
        line.ItemNo.Set("000000456");
        line.Date.Set(date);
        line.Quantity = 1.0;
        return line;
    };
    std::vector<tIssueLine> sales = {sale("150124"), sale("010224"), sale("200124"), sale("030224")};
    WriteBytes("skvy.dta", BytesOf(sales));
    StoreWaitingSetOrigin({"skvy.dta", 3, "240101", "240131"});
    SetJob("VYDEJKY", "SK");
    ui.Key(vkEnter);
    AddGeneratedIssuesToStock();
    EXPECT_EQ(ReadBytes("skvy.dta"), BytesOf(std::vector<tIssueLine>{sales[1], sales[3]}));
    EXPECT_FALSE(std::filesystem::exists(Data(kWaitingOriginFile)));

    // Without a window every line read goes; nothing left deletes the source.
    EXPECT_EQ(RemainingSourceBytes({"ob09.wrk", 2, "", ""}, BytesOf(std::vector<tIssueLine>{sales[0], sales[1]})), "");
    // A partial record written meanwhile stays behind the records read.
    std::string torn = BytesOf(sales[2]).substr(0, 50);
    EXPECT_EQ(RemainingSourceBytes({"skvy.dta", 1, "", ""}, BytesOf(sales[0]) + torn), torn);
}

}  // namespace
