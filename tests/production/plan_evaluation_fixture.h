#pragma once
// The plan evaluation's data folder on top of the registers' one: the bread 00001/100 made of
// flour from warehouse 00002 and the semi-product 00002/1…50 (its summer variant 2…50 holds
// salt and the semi-product 1…90), the dough 00001/60 that is itself a semi-product, plan 000001
// (50 bread, 4 dough for cost centre 00100, job ZAK1) and the empty plan 000004.
#include "documents/issue_line.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "runtime/dates.h"
#include "tests/production/register_fixture.h"
#include "tests/stream_bytes.h"

#include <fstream>

class PlanEvaluationTest : public PlanningRegisterTest {
protected:
    void SetUp() override {
        PlanningRegisterTest::SetUp();
        InstallReportFiles();
        gPageLines = 60;
        WriteBytes("rm01h.dta",
                   Bytes(std::vector{NormHeader("000000060", "Těsto"_cp, 2, 0, "P"), NormHeader("000000100", "Chléb"_cp, 2, 2),
                                     Norm("00002", "200000050", 2, 4, "P")}));
        WriteBytes("rm01r.dta", Bytes(std::vector{NormRow(" ", "000000002", 200), NormRow("P", "100000080", 10),
                                                  Row(" ", "00002", "000000001", 200), Row("P", "00002", "100000050", 10),
                                                  Row(" ", "00002", "000000002", 300), NormRow("P", "100000090", 5)}));
        WriteBytes("pl01h.dta", Bytes(std::vector{Plan("000001", "Týden 1"_cp, 2, 0), Plan("000004", "Prázdný"_cp)}));
        WriteBytes("pl01r.dta", Bytes(std::vector{PlanRow("00001", "000000100", 50), PlanRow("00001", "000000060", 4)}));
    }

    void TearDown() override {
        SetReportOutput(nullptr);
        PlanningRegisterTest::TearDown();
    }

    // A plan header with its name as given. (Two fixtures of the production tests define a
    // PlanHeader of the same signature, one padding the name: which one a test links is not sure.)
    static tPlanHeader Plan(const std::string& number, const std::string& name, uint16_t count = 0, int32_t first = 0) {
        tPlanHeader header{};
        header.PlanNo.Set(number);
        header.Name.Set(name);
        header.RowCount = count;
        header.FirstRow = first;
        return header;
    }
    static tNormHeader Norm(const std::string& warehouse, const std::string& product, uint16_t count, int32_t first,
                            const std::string& type = " ") {
        tNormHeader header = NormHeader(product, "", count, first, type);
        header.Warehouse.Set(warehouse);
        return header;
    }
    static tNormRow Row(const std::string& type, const std::string& warehouse, const std::string& item, double quantity) {
        tNormRow row = NormRow(type, item, quantity);
        row.Warehouse.Set(warehouse);
        return row;
    }
    static tPlanRow PlanRow(const std::string& warehouse, const std::string& product, double quantity) {
        tPlanRow row{};
        row.Warehouse.Set(warehouse);
        row.Product.Set(product);
        row.Quantity = quantity;
        row.CostCentre.Set("00100");
        row.Job.Set("ZAK1");
        return row;
    }
    // A breakdown line as the breakdown writes it.
    static tIssueLine Line(const std::string& plan, const std::string& warehouse, const std::string& item,
                           const std::string& product, const std::string& semi, double quantity) {
        tIssueLine line;
        line.Warehouse.Set(warehouse);
        line.ItemNo.Set(item);
        line.CostCentre.Set("00100");
        line.Job.Set("ZAK1");
        line.OutsideDocNo.Set("    " + plan);
        line.Text.Set(std::string(20, ' '));
        line.Date.Set(UnformatDate(WorkDate()));
        line.Indicator.Set("R");
        line.Quantity = quantity;
        line.ReferenceItem.Set(product);
        line.KindOverride.Set(semi);
        line.Reference.Set(plan);
        return line;
    }

    // The files of the start folder, where the "=" work files lie.
    std::string ReadLocal(const std::string& name) const {
        return ::ReadBytes(folder / name);
    }
    void WriteLocal(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    bool LocalExists(const std::string& name) const { return std::filesystem::exists(folder / name); }
};
