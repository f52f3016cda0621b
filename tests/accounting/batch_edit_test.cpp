// The correction of the batch over a stand-in of the journal editor that works on opr.wrk as
// the editor does: the copy it is given, and what is written back.
#include "tests/accounting/accounting_fixture.h"

#include "accounting/batch_edit.h"
#include "runtime/params.h"
#include "tests/wrong_length.h"

namespace {

class BatchEditTest : public AccountingTest {
protected:
    void TearDown() override {
        InstallBatchEditor({});
        AccountingTest::TearDown();
    }
    // The editor: shows opr.wrk to the test, which may change it, and answers balanced or not.
    void FakeEditor(std::function<bool(std::vector<tJournalEntry>&)> edit) {
        InstallBatchEditor([this, edit](const std::string& workFile) {
            EXPECT_EQ(workFile, "=opr.wrk");
            ++Shown;
            std::vector<tJournalEntry> entries = Records<tJournalEntry>(ReadBytes(Start / "opr.wrk"));
            bool balanced = edit(entries);
            WriteBytes(Start / "opr.wrk", Bytes(entries));
            return balanced;
        });
    }
    int Shown = 0;
};

tJournalEntry Shaped(const std::string& agenda, const std::string& text, const std::string& credit, bool jobs = true) {
    tJournalEntry e = Entry("SK0101", "01", "131000", credit, 1, agenda);
    e.Text.Set(text);
    if (!jobs) {
        e.DebitJob.Set("");
        e.CreditJob.Set("");
    }
    return e;
}

}  // namespace

TEST_F(BatchEditTest, TheEditorGetsTheEntriesInTheShapeItTakes) {
    std::string text28(28, 'x');
    struct Case {
        tJournalEntry In;
        std::string Agenda, Text;
    };
    std::vector<Case> cases = {
        {Shaped("  ", "první"_cp, "321000"), "  ", "první"_cp},        // nothing before: stays blank
        {Shaped("SK", "DP 101", "321000"), "SK", "DP 101"},
        {Shaped("DL", "dodací list"_cp, "321000"), "SK", "dodací list"_cp},
        {Shaped("", "bez agendy", "321000", false), "SK", "bez agendy"},
        {Shaped("UC", text28, "321000"), "PO", text28 + "  "},
        {Shaped("DP", "DPH 21", "343100"), "PO", "DPH 21"},             // the text's start on a VAT account
        {Shaped("DP", "DPH 21", "321000"), "DP", "DPH 21"},
    };
    std::vector<tJournalEntry> batch;
    for (const Case& c : cases) batch.push_back(c.In);
    WriteBytes(Data / "skuc.dta", Bytes(batch));
    std::vector<tJournalEntry> seen;
    FakeEditor([&](std::vector<tJournalEntry>& entries) {
        seen = entries;
        return true;
    });
    EditUnattachedEntries("SKuc.dta");
    ASSERT_EQ(seen.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].Agenda.Get(), cases[k].Agenda);
        EXPECT_EQ(seen[k].Text.Get(), cases[k].Text);
        EXPECT_EQ(seen[k].DebitJob.Get(), std::string(20, ' '));
        EXPECT_EQ(seen[k].CreditJob.Get(), std::string(20, ' '));
    }
    // Balanced as it is: the batch takes the shape too.
    EXPECT_TRUE(SameBytes(FileBytes("skuc.dta"), Bytes(seen)));
    EXPECT_EQ(GetReg("par\\dphint.par", "Agenda"), "SKuc.dta");
}

TEST_F(BatchEditTest, EntriesZeroedInTheEditorLeaveTheBatch) {
    std::vector<tJournalEntry> batch = {Entry("SK0101", "01", "131000", "321000", 10), Entry("SK0101", "02", "131000", "321000", 20),
                                        Entry("SK0101", "03", "131000", "321000", 30), Entry("SK0101", "04", "131000", "321000", 40)};
    WriteBytes(Data / "skuc.dta", Bytes(batch));
    FakeEditor([](std::vector<tJournalEntry>& entries) {
        entries[1].Amount = 0;
        entries[3].Amount = 0;
        return true;
    });
    EditUnattachedEntries("SKuc.dta");
    EXPECT_TRUE(SameBytes(FileBytes("skuc.dta"), Bytes(std::vector<tJournalEntry>{batch[0], batch[2]})));
    EXPECT_EQ(Shown, 1);
}

TEST_F(BatchEditTest, SidesLeftApartKeepTheBatchOrGoBackToTheEditor) {
    std::vector<tJournalEntry> batch = {Entry("SK0101", "01", "131000", "000000", 10)};
    WriteBytes(Data / "skuc.dta", Bytes(batch));
    std::string before = FileBytes("skuc.dta");
    FakeEditor([this](std::vector<tJournalEntry>& entries) {
        entries[0].Amount = 99;
        return Shown == 3;
    });
    // "Ne" at once: the batch as it was.
    Ui().Key('N');
    EditUnattachedEntries("SKuc.dta");
    EXPECT_EQ(FileBytes("skuc.dta"), before);
    EXPECT_EQ(Shown, 1);
    // "Ano" twice: the editor again, until it agrees.
    Shown = 0;
    Ui().Key('A').Key('A');
    EditUnattachedEntries("SKuc.dta");
    EXPECT_EQ(Shown, 3);
    EXPECT_EQ(Records<tJournalEntry>(FileBytes("skuc.dta")).at(0).Amount, 99);
}

TEST_F(BatchEditTest, RefusalsAndTheStandIn) {
    WriteBytes(Data / "skuc.dta", Bytes(std::vector<tJournalEntry>{Entry("SK0101", "01", "131000", "321000", 10)}));
    std::string before = FileBytes("skuc.dta");
    // Without an editor the correction is not available.
    InstallBatchEditor({});
    EditUnattachedEntries("SKuc.dta");
    EXPECT_TRUE(Logged("message: "s + "Opravy nepřipojených účetních předpisů není k dispozici"_cp));
    FakeEditor([](std::vector<tJournalEntry>&) { return true; });
    SetJob("CTENI", "A");
    gJobCacheMode = -1;
    EditUnattachedEntries("SKuc.dta");
    EXPECT_TRUE(Logged("warning: "s + "Nemáte práva na opravy dat"_cp));
    SetJob("CTENI", "");
    gJobCacheMode = -1;
    WriteBytes(Data / "skuc.dta", "xx");
    EditUnattachedEntries("SKuc.dta");
    EXPECT_TRUE(Logged("warning: "s + "Dávka je prázdná -> není co opravovat"_cp));
    EXPECT_EQ(Shown, 0);
    EXPECT_EQ(FileBytes("skuc.dta"), "xx");
    // A batch of a wrong length is named; the editor gets no copy of it.
    WriteBytes(Data / "skuc.dta", ByteAdded(before));
    EditUnattachedEntries("SKuc.dta");
    EXPECT_TRUE(Logged("warning: "s + "Chybná délka souboru SKuc.dta"_cp));
    EXPECT_EQ(Shown, 0);
    EXPECT_EQ(FileBytes("skuc.dta"), ByteAdded(before));
    EXPECT_FALSE(fs::exists(Start / "opr.wrk"));
}
