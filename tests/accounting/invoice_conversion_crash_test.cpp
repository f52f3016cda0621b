// The layout conversions of the invoice files against another workstation and against a crash:
// a file held elsewhere is left for the next run, and a run killed at any step leaves every file
// whole in its old layout or its new one, which the next run finishes.
#include "tests/accounting/invoice_fixture.h"

#include "accounting/invoice_files.h"
#include "runtime/locks.h"
#include "runtime/params.h"
#include "tests/runtime/workstations.h"

namespace {

class InvoiceConversionCrashTest : public InvoiceFilesTest {
protected:
    void SetUp() override {
        InvoiceFilesTest::SetUp();
        DescribeIssued();
        std::vector<tIssuedInvoice> of1501 = {Invoice("1501000001", 1), Invoice("1501000002", 2)};
        std::vector<tIssuedInvoice> of1601 = {Invoice("1601000001"), Invoice("1601000002")};
        Original = {{"OF1501.dta", OldFile(of1501, IssuedLayout(), IssuedLayout2014())},
                    {"OF1601.dta", OldFile(of1601, IssuedLayout(), IssuedLayout2016())},
                    {"OFA1601.dta", Bytes(std::vector<tVatSupplement>{Supplement("1601000002", "CZ12345678")})}};
        for (const auto& [name, bytes] : Original) WriteBytes(Data / name, bytes);
        for (tIssuedInvoice* invoices : {of1501.data(), of1501.data() + 1, of1601.data(), of1601.data() + 1}) {
            invoices->Dic.Set(std::string(16, ' '));
            invoices->TaxDocumentNo.Set(std::string(60, ' '));
        }
        Unfilled = Bytes(of1601);
        of1601[1].Dic.Set("CZ12345678");
        Converted = {{"OF1501.dta", Bytes(of1501)}, {"OF1601.dta", Bytes(of1601)}, {"OFA1601.dta", Original["OFA1601.dta"]}};
    }
    bool MarkersWritten() const {
        return GetReg(DataPath("OFKonv.dta"), "Konverze2015") == "Ano" &&
               GetReg(DataPath("OFKonv16.dta"), "Konverze2016") == "Ano";
    }
    void ExpectConverted() {
        for (const auto& [name, bytes] : Converted) EXPECT_TRUE(SameBytes(ReadBytes(Data / name), bytes)) << name;
        EXPECT_TRUE(MarkersWritten());
    }
    std::map<std::string, std::string> Original, Converted;
    std::string Unfilled;  // OF1601.dta in its new layout before its DIČ is filled in
};

TEST_F(InvoiceConversionCrashTest, AFileHeldByAnotherWorkstationIsLeftForTheNextRun) {
    tSignal locked, done;
    pid_t other = StartWorkstation("02", [&] {
        tFileLock holding(DataPath("OF1501.dta"), "");
        locked.Raise();
        done.Wait(30000);
    });
    ASSERT_TRUE(locked.Wait(30000));
    fRadyOF().EditInvoiceSeries();
    EXPECT_EQ(ReadBytes(Data / "OF1501.dta"), Original["OF1501.dta"]);
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "OF1601.dta"), Converted["OF1601.dta"]));
    EXPECT_NE(Protocol().find("Nepřeveden soubor v užívání OF1501.dta"_cp), std::string::npos);
    EXPECT_FALSE(fs::exists(Data / "OFKonv.dta"));
    EXPECT_FALSE(fs::exists(Data / "OFKonv16.dta"));
    done.Raise();
    ASSERT_TRUE(Finished(other));

    fRadyOF().EditInvoiceSeries();
    ExpectConverted();
}

TEST_F(InvoiceConversionCrashTest, AKilledRunLeavesEachFileInOneLayoutAndTheNextRunFinishes) {
    std::map<std::string, std::string> start = FolderFiles(Data);
    // Each file passes the hook twice in each of the two conversions.
    const int points = 2 * 2 * 2;
    for (int kill = 1; kill <= points; ++kill) {
        RestoreFolder(Data, start);
        pid_t crashed = StartWorkstation("01", [kill] {
            int reached = 0;
            SetFileSwitchHook([&reached, kill](tSwitchPoint point, int) {
                if (point == tSwitchPoint::RunStep && ++reached == kill) ::_exit(kCrashedExit);
            });
            fRadyOF().EditInvoiceSeries();
        });
        ASSERT_EQ(ExitStatusOf(crashed), kCrashedExit) << "kill at " << kill;
        for (const auto& [name, bytes] : Converted) {
            std::string now = ReadBytes(Data / name);
            bool whole = now == Original[name] || now == bytes || (name == "OF1601.dta" && now == Unfilled);
            EXPECT_TRUE(whole) << name << " after a kill at " << kill;
        }
        EXPECT_FALSE(MarkersWritten());
        pid_t fresh = StartWorkstation("01", [] { fRadyOF().EditInvoiceSeries(); });
        ASSERT_TRUE(Finished(fresh)) << "after a kill at " << kill;
        ExpectConverted();
    }
    // A run past every point is not killed.
    RestoreFolder(Data, start);
    pid_t whole = StartWorkstation("01", [] {
        int reached = 0;
        SetFileSwitchHook([&reached](tSwitchPoint point, int) {
            if (point == tSwitchPoint::RunStep && ++reached > points) ::_exit(kCrashedExit);
        });
        fRadyOF().EditInvoiceSeries();
    });
    EXPECT_TRUE(Finished(whole));
    ExpectConverted();
}

// A conversion killed just before a file's new content takes its place: the next run converts
// the file and removes the temporary of the killed one, whose file it holds alone.
TEST_F(InvoiceConversionCrashTest, NoTemporaryOfAKilledConversionOutlivesTheNextRun) {
    std::map<std::string, std::string> start = FolderFiles(Data);
    int kills = 0;
    for (;; ++kills) {
        SCOPED_TRACE(kills);
        RestoreFolder(Data, start);
        int status = ExitStatusOf(StartWorkstation("01", [kills] {
            KillBeforeRename(kills, [](const std::string& target) { return target.find("/OF") != std::string::npos; });
            fRadyOF().EditInvoiceSeries();
        }));
        if (status == 0) break;
        ASSERT_EQ(status, kCrashedExit);
        ASSERT_FALSE(ReplacementTemporaries(Data).empty());
        ASSERT_TRUE(Finished(StartWorkstation("01", [] { fRadyOF().EditInvoiceSeries(); })));
        ExpectConverted();
        EXPECT_EQ(ReplacementTemporaries(Data), std::vector<std::string>{});
    }
    EXPECT_GE(kills, 2) << "each file converted at least once";
}

}  // namespace
