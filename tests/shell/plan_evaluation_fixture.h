/*
 * Builds a data folder in which a plan or a receipt can be evaluated through the planning menu.
 * SetUp writes the stock, norm, plan and receipt files, installs the production routines and then
 * replaces the document steps with stubs. A test queues keys on Ui(), calls MenuROZP() to play
 * them and reads the work files left behind. Items keeps the bytes of sk03.dta for comparison
 * afterwards, so a test that rewrites that file must renew Items too.
 */
#pragma once
// The planning menu's evaluations with the real breakdown, sorts and reports behind them, the
// document steps after them faked: the items flour 00001/1 (10 at 12.50) and salt 00001/2 (4 at
// 4.00), the bread 00001/100 of 2 flour and 0.2 salt a piece, plan 000001 of 50 bread, and the
// receipt PR0001 of 50 bread.
#include "tests/production/register_fixture.h"
#include "tests/shell/shell_fixture.h"

#include "documents/document_records.h"
#include "documents/issue_line.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "shell/menus.h"
#include "shell/production_routines.h"

class PlanEvaluationMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        InstallReportFiles();
        gPageLines = 60;
        gCurrentItemFile = "sk03.dta";
        WriteState("001", " ");
        tStockItem flour = TestItem("00001", "000000001", "Mouka", 10), salt = TestItem("00001", "000000002", "Sůl"_cp, 4);
        flour.Price = 12.5;
        salt.Price = 4;
        Items = ItemsBytes({flour, salt});
        WriteBytes(Data / "sk03.dta", Items);
        WriteBytes(Data / "rm01h.dta", Bytes(std::vector{NormHeader("000000100", "Chléb"_cp, 2, 0)}));
        // Norm quantities are per 100 pieces: 200 of flour for 50 bread is 200 * 50 / 100 = 100,
        // and 20 of salt is 10. Salt is written first, so the sorted breakdown differs from the
        // norm's order.
        WriteBytes(Data / "rm01r.dta", Bytes(std::vector{NormRow(" ", "000000002", 20), NormRow(" ", "000000001", 200)}));
        WriteBytes(Data / "pl01h.dta", Bytes(std::vector{PlanHeader("000001", "Týden"_cp, 1, 0)}));
        tPlanRow row{};
        row.Warehouse.Set("00001");
        row.Product.Set("000000100");
        row.Quantity = 50.0;
        row.CostCentre.Set("00000");
        row.Job.Set("");
        WriteBytes(Data / "pl01r.dta", Bytes(std::vector{row}));
        tDocHeader receipt{};
        receipt.Warehouse.Set("00001");
        receipt.CostCentre.Set("00000");
        receipt.MovementKind.Set("101");
        receipt.DocNo.Set("PR0001");
        receipt.DocDate.Set("150126");
        receipt.Indicator.Set("   ");
        receipt.RowCount = 1;
        receipt.Seq = 1;
        WriteBytes(Data / "sk01h.dta", Bytes(std::vector{receipt}));
        tDocRow made{};
        // Ties the row to the receipt header above, whose Seq is 1.
        made.HeaderSeq = 1;
        made.Warehouse.Set("00001");
        made.MovementKind.Set("101");
        made.ItemNo.Set("000000100");
        made.Quantity = 50.0;
        WriteBytes(Data / "sk01r.dta", Bytes(std::vector{made}));
        // Must come before the stubs below, which would otherwise be overwritten by the real
        // routines.
        InstallProductionRoutines();
        tShellRoutines& r = ShellRoutines();
        r.LaunchDeliveryNotes = r.PrintGeneratedDocuments = [] {};
        r.CreateIssuesFromPlanEvaluation = r.GenerateReceiptIssueDocuments = [] { return true; };
        r.CollectPlanReceiptLines = [] { return true; };
        r.CollectProductionReceiptLines = [](int) { return true; };
    }
    void TearDown() override {
        SetReportOutput(nullptr);
        ShellTest::TearDown();
    }
    std::string Items;
};

