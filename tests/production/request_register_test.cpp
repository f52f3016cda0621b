// The register of production requests: its close sort, the checks of its editor and the ban
// on changes.
#include "codebooks/calendar.h"
#include "production/pair_editing.h"
#include "production/request_register.h"
#include "runtime/params.h"
#include "tests/codebooks/cost_centre_records.h"
#include "tests/production/register_fixture.h"
#include "tests/production/request_fixture.h"
#include "tests/runtime/other_holder.h"

namespace {

class RequestRegisterTest : public PlanningRegisterTest {
protected:
    void SetUp() override {
        PlanningRegisterTest::SetUp();
        tNormHeader bread = NormHeader("000000100", "Chléb"_cp, 1, 2);
        bread.ProductionDays = 3;
        WriteBytes("rm01h.dta", Bytes(std::vector{bread, NormHeader("000000200", "Těsto"_cp, 2, 0, "P")}));
        WriteBytes("rm01r.dta", Bytes(std::vector{NormRow(" ", "000000002", 50), NormRow(" ", "000000077", 30),
                                                  NormRow(" ", "000000001", 100)}));
        WriteBytes("CI30.DTA", Bytes(std::vector{Centre("00700", "Pekárna"_cp)}));
        LoadCalendar();  // no calendar file: the weekends are the days off
        // Unsorted: two requests of one key, a deleted one (0.005) and two to delete.
        requests = {Request({.Delivery = "250120", .Order = "Z2"}), Request({.Delivery = "250110"}),
                    Request({.Quantity = 0.005, .Delivery = "250112"}), Request({.Quantity = 2, .Delivery = "250110"}),
                    Request({.Product = "000000200", .Delivery = "250111"}), Request({.Delivery = "250113", .Order = "Z5"})};
        WriteBytes(kRequestFile, Bytes(requests));
        SetJob(kRequestAppendKey, "    2");
    }
    void Run() {
        fPNV().OpenRequestRegister();
        fPNV().EditMode = true;
        ShowAndClose(fPNV());
    }
    std::vector<tProductionRequest> Stored() const { return Records<tProductionRequest>(ReadBytes(kRequestFile)); }
    // F4 and the fields typed up to the date into production, which has the focus then.
    void TypeNewRequest(const std::string& received, const std::string& delivery) {
        ui->Key(vkF4);
        Type(*ui, received).Key(vkTab);
        Type(*ui, delivery).Key(vkTab);
        Type(*ui, "00001").Key(vkTab);
        Type(*ui, "000000100").Key(vkTab);
        Type(*ui, "5").Key(vkTab);
        Type(*ui, "00700").Key(vkTab);
        ui->Key(vkTab).Key(vkTab);
        Type(*ui, "Z7").Key(vkTab).Key(vkTab);
    }

    std::vector<tProductionRequest> requests;
};

// Every text of a row fills its column, also one counted shorter by another program (the sales
// program's customer name): the columns after it stand where a typed request's do.
TEST_F(RequestRegisterTest, ARowOfAnotherProgramsRequestKeepsItsColumns) {
    tProductionRequest typed = Request({.Delivery = "250110"}), imported = typed;
    typed.CustomerName.Set(Padded("Pekárna Novák"_cp, 30));
    imported.CustomerName.Set("Firma Tri");
    for (tProductionRequest* request : {&typed, &imported}) {
        request->Note.Set(Padded("Pozn", 30));
        request->Plan.Set("P00001");
    }
    WriteBytes(kRequestFile, Bytes(std::vector{typed, imported}));
    std::string typedRow, importedRow;
    ui->Do([&] {
        typedRow = fPNV().RowText(1);
        importedRow = fPNV().RowText(2);
    }).Key(vkEscape);
    Run();

    EXPECT_EQ(importedRow.size(), typedRow.size()) << importedRow;
    for (const char* value : {"Pozn", "P00001", "01.01.25"}) EXPECT_EQ(importedRow.find(value), typedRow.find(value)) << value;
}

// Right moves the rows and their heading a character at a time, out to the columns past the
// screen's edge (order, note, plan), and Left brings them back; nothing goes blank on the way.
TEST_F(RequestRegisterTest, RightAndLeftMoveTheRowsWithTheirHeading) {
    requests[0].Note.Set(Padded("Pozn", 30));
    requests[0].Plan.Set("P00001");
    WriteBytes(kRequestFile, Bytes(std::vector{requests[0]}));
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        SCOPED_TRACE(columns);
        ui = std::make_unique<tHeadless>(columns, rows);
        std::string row, heading;
        ui->Do([&] {
            row = fPNV().RowText(1);
            heading = fPNV().ColumnHeads[0];
        });
        // From character `from` on, the row and the heading stand on the screen.
        auto showsFrom = [&](std::size_t from) {
            ui->Do([&, from] {
                for (const std::string& text : {heading.substr(from, 40), row.substr(from, 40)})
                    EXPECT_TRUE(ui->ScreenContains(text)) << from << " " << text << "\n" << ui->Dump();
            });
        };
        ui->Key(vkRight);
        showsFrom(1);
        for (int k = 1; k < 120; ++k) ui->Key(vkRight);
        showsFrom(120);
        ui->Do([&] {
            EXPECT_EQ(heading.find("Zakázka Poznámka"_cp), 115u);
            for (const char* text : {"Pozn ", "P00001"}) EXPECT_TRUE(ui->ScreenContains(text)) << text << "\n" << ui->Dump();
        });
        for (int k = 0; k < 120; ++k) ui->Key(vkLeft);
        showsFrom(0);
        ui->Key(vkEscape);
        Run();
        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    }
}

// Space sets one request's quantity to 0, F8 deletes another; leaving sorts by the request
// key, keeping both requests of one key in file order, and empties both counters.
TEST_F(RequestRegisterTest, LeavingSortsTheRequestsAndDropsTheDeletedOnes) {
    ui->Key(vkSpace).Key(vkTab).Key(vkTab).Key(vkTab).Key(vkTab);
    Type(*ui, "0").Key(vkTab).Key(vkTab).Key(vkF2);
    ui->Key(vkUp).Key(vkF8).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    // F2 leaves the fields after the quantity as Tab would: the edited request's own dates warn.
    EXPECT_EQ(Warnings(),
              std::vector<std::string>{"Datum zadání do výroby 01.01.25 je menší než datum příjmu 02.01.25"_cp});
    EXPECT_EQ(ReadBytes(kRequestFile), Bytes(std::vector{requests[1], requests[3], requests[0]}));
    EXPECT_EQ(Job(kRequestCountKey), "");
    EXPECT_EQ(Job(kRequestAppendKey), "");
}

TEST_F(RequestRegisterTest, WhileAnotherWorkstationHoldsTheFileItStaysUnsorted) {
    SetJob(kRequestCountKey, "   2");
    tOtherHolder other(kRequestFile);
    ASSERT_TRUE(other.Held);
    ui->Key(vkEscape);
    Run();

    EXPECT_EQ(ReadBytes(kRequestFile), Bytes(requests));
    EXPECT_EQ(Job(kRequestCountKey), "   2");
}

// The delivery before the date received sends the user back; a date into production is
// proposed from the delivery, moved back over the weekend by the norm's three working days,
// and one before 2001 is refused.
TEST_F(RequestRegisterTest, TheEditorChecksAndProposesTheDates) {
    TypeNewRequest("10.01.25", "05.01.25");
    ui->Key(vkEscape);
    TypeNewRequest("02.01.25", "27.01.25");
    ui->Key(vkF2);
    TypeNewRequest("02.01.25", "28.01.25");
    Type(*ui, "31.12.00").Key(vkF2);
    ui->Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    std::vector<std::string> warnings = Warnings();
    ASSERT_GE(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "Datum požadovaného dodání 05.01.25 je menší než datum příjmu 10.01.25"_cp);
    EXPECT_EQ(warnings.back(), "Chybný datum zadání do výroby 31.12.00 (DD.MM.RR)"_cp);
    std::vector<tProductionRequest> stored = Stored();
    ASSERT_EQ(stored.size(), 7u);  // the two new ones sorted in, the request of 0.005 gone
    auto added = [&](const std::string& delivery) {
        for (const tProductionRequest& r : stored)
            if (r.Delivery.Get() == delivery) return r;
        return tProductionRequest{};
    };
    EXPECT_EQ(added("250127").IntoProduction.Get(), "250122");
    EXPECT_EQ(added("250127").Order.Get(), "        Z7");
    EXPECT_EQ(static_cast<double>(added("250127").Quantity), 5.0);
    EXPECT_EQ(added("250128").IntoProduction.Get(), "      ");
}

// With the ban in par\zakakt.par neither F4, F8 nor Space changes anything.
TEST_F(RequestRegisterTest, TheBanStopsEveryChange) {
    SetReg("par\\zakakt.par", kRequestFile, "1");
    SetJob(kRequestAppendKey, "");
    ui->Key(vkF4).Key(vkF8).Key(vkSpace).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(ReadBytes(kRequestFile), Bytes(requests));
    EXPECT_EQ(Job(kRequestCountKey), "");
}

}  // namespace
