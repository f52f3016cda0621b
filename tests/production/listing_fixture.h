#pragma once
// The data folder of the planning listings: a warehouse 00001 at fixed prices with
//   000000001 Mouka   12.50 kg, sales 1 24.20 at VAT code 2 (21 %), loss 1.50 % ("0150")
//   000000002 Sůl      4.00 kg, no sales price
//   000000003 Droždí   2.00 kg, sales 1 3.63 at VAT code 2
// the product 120000100 Chléb (60 of flour, 5 of the missing item 77, 40 of the dough
// 000000200 as a semi-product), the dough 000000200 Těsto (50 of salt, 25 of yeast) and the
// product 000000100 Rohlík (10 of flour). The report files are written into the test's folder;
// no viewer, so a shown report only logs that it is not available.
#include "framework/shell_state.h"
#include "platform/ui/headless.h"
#include "production/norm_records.h"
#include "production/plan_records.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "tests/production/register_fixture.h"
#include "tests/record_bytes.h"
#include "tests/stock/price_list_fixture.h"
#include "tests/stream_bytes.h"

#include <memory>
#include <string>
#include <vector>

inline tNormHeader ListedNorm(const std::string& product, const std::string& name, uint16_t count, int32_t first,
                              const std::string& type = " ") {
    tNormHeader header = NormHeader(product, name, count, first, type);
    header.Nomenclature.Set("008421390");
    header.ProductionDays = 3;
    return header;
}

inline tPlanRow PlanRow(const std::string& product, double quantity, const std::string& job = "ZAK0000001") {
    tPlanRow row{};
    row.Warehouse.Set("00001");
    row.Product.Set(product);
    row.Quantity = quantity;
    row.CostCentre.Set("00700");
    row.Job.Set(job);
    return row;
}

inline tPriceListRow ListRow(const std::string& item, double price) {
    tPriceListRow row{};
    row.Warehouse.Set("00001");
    row.ItemNo.Set(item);
    row.FromQuantity = 0.0;
    row.Price = price;
    return row;
}

class tListingTest : public tStockTest {
protected:
    void SetUp() override {
        tStockTest::SetUp();
        ui = std::make_unique<tHeadless>(132, 43);
        SetMessageSink(&log);
        InstallReportFiles();
        ui->Clock.SetNow({2025, 1, 15, 8, 0, 0, 0});
        gCurrency = "CZK";
        gFirmName = "Ravoro test s.r.o.      ";
        gPageLines = 60;
        gVatRate2 = 21;
        WriteItems({Item("000000001", "Mouka", 12.5, 24.2, "0150"), Item("000000002", "Sůl"_cp, 4, 0, "0000"),
                    Item("000000003", "Droždí"_cp, 2, 3.63, "")});
        WriteNorms();
    }
    void TearDown() override {
        SetReportOutput(nullptr);
        ui.reset();
        tStockTest::TearDown();
    }
    static tStockItem Item(const std::string& number, const std::string& name, double price, double sales,
                           const std::string& designation) {
        tStockItem item = TestItem("00001", number, name, 10);
        item.Unit.Set("kg  ");
        item.Nomenclature.Set("001234567");
        item.Price = price;
        item.SalesPrice1 = sales;
        item.VatRateNo.Set(" 2");
        item.Designation.Set(Padded(designation, 15));
        return item;
    }
    void WriteNorms() {
        WriteBytes("rm01h.dta", Bytes(std::vector{ListedNorm("000000100", "Rohlík"_cp, 1, 5),
                                                  ListedNorm("000000200", "Těsto"_cp, 2, 3, "P"),
                                                  ListedNorm("120000100", "Chléb"_cp, 3, 0)}));
        WriteBytes("rm01r.dta", Bytes(std::vector{NormRow(" ", "000000001", 60), NormRow(" ", "000000077", 5),
                                                  NormRow("P", "000000200", 40), NormRow(" ", "000000002", 50),
                                                  NormRow(" ", "000000003", 25), NormRow(" ", "000000001", 10)}));
    }
    // The answer typed into the prompt over its default and accepted.
    tHeadless& Answer(const std::string& text) { return Type(*ui, text).Key(vkEnter); }
    tHeadless& Yes() { return ui->Key('A', ssShift); }
    tHeadless& No() { return ui->Key('N'); }
    std::string Report(const std::string& code) const { return ReadFile(folder / (code + ".TXT")); }
    std::string Csv(const std::string& code) const { return ReadFile(folder / "XLS" / (code + ".CSV")); }
    static std::string ReadFile(const std::filesystem::path& path) {
        return ::ReadBytes(path);
    }
    // The report's lines without their CR LF and trailing blanks.
    std::vector<std::string> Lines(const std::string& code) const {
        std::vector<std::string> lines;
        std::string text = Report(code);
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            lines.push_back(TrimRightBlanks(text.substr(at, end - at)));
            at = end + 2;
        }
        return lines;
    }
    // The first line that begins with start, "" when none does.
    std::string LineStarting(const std::string& code, const std::string& start) const {
        for (const std::string& line : Lines(code))
            if (line.rfind(start, 0) == 0) return line;
        return "";
    }
    bool Said(const std::string& text) const { return Logged(text); }

    std::unique_ptr<tHeadless> ui;
};
