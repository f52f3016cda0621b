#pragma once
// A period to close, for the month-end closing from the data-entry menu: closing 004 with seven
// documents (PR0041 " ", PR0042 "V", VY0012 "U", VY0013 "X", the revaluation PC0005, PR0043 of
// five rows, VY0014; the others of one row each), six items, a pending sales line of item Q, one
// generated document waiting in skn1h.000, and the report routines, the archive listing SK15
// among them. The clock stands at 31.01.24.
#include "tests/shell/shell_fixture.h"

#include "closing/period_files.h"
#include "closing/stock_closing.h"
#include "closing/warehouse_closing.h"
#include "codebooks/code_list_pickers.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "documents/document_records.h"
#include "runtime/file_switch.h"
#include "documents/issue_line.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "shell/closing_routines.h"
#include "shell/stock_report_routines.h"
#include "stock/stock_item.h"
#include "tests/record_bytes.h"

#include <map>

using namespace std::string_literals;

struct tClosingDoc {
    std::string Kind, Number, Flag, Item;
    double Quantity, Price;
    int Rows = 1;  // row i (from 0) holds Quantity + i of the item
};

inline const std::vector<tClosingDoc>& ClosingDocs() {
    static const std::vector<tClosingDoc> docs = {
        {"100", "PR0041", " ", "000000001", 10, 2}, {"100", "PR0042", "V", "000000002", 5, 3},
        {"200", "VY0012", "U", "000000001", 2, 2},  {"200", "VY0013", "X", "000000003", 1, 4},
        {"300", "PC0005", " ", "000000001", 0, 0},  {"100", "PR0043", " ", "000000004", 3, 1, 5},
        {"200", "VY0014", " ", "000000004", 1, 1},
    };
    return docs;
}

inline double ClosingAmount(const tClosingDoc& doc, int row) {
    return doc.Kind == "300" ? 1.0 : (doc.Quantity + row) * doc.Price;
}

inline tDocHeader ClosingHeader(const tClosingDoc& doc, int32_t firstRow, uint16_t seq) {
    tDocHeader h = NewDocHeader();
    h.Warehouse.Set("00001");
    h.CostCentre.Set("00090");
    h.MovementKind.Set(doc.Kind);
    h.DocNo.Set(doc.Number);
    h.DocDate.Set("200124");
    double amount = 0;
    for (int row = 0; row < doc.Rows; ++row) amount += ClosingAmount(doc, row);
    h.Amount = amount;
    h.Indicator.Set(doc.Flag + "  ");
    h.FirstRow = firstRow;
    h.RowCount = static_cast<uint16_t>(doc.Rows);
    h.Seq = seq;
    return h;
}

inline tDocRow ClosingRow(const tClosingDoc& doc, uint16_t seq, int index = 0) {
    tDocRow row;
    row.HeaderSeq = seq;
    row.Warehouse.Set("00001");
    row.MovementKind.Set(doc.Kind);
    row.ItemNo.Set(doc.Item);
    row.Quantity = doc.Quantity + index;
    row.Price = doc.Price;
    row.Amount = ClosingAmount(doc, index);
    return row;
}

inline tStockItem ClosingItem(const std::string& number, double quantity) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set("00001");
    item.ItemNo.Set(number);
    item.Name1.Set(Padded("Položka " + number, 20));
    item.Unit.Set("ks  ");
    item.Quantity = quantity;
    item.Price = 1.0;
    item.Value = quantity;
    item.MovedFlag.Set("A");
    return item;
}

class StockClosingTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        Ui().Clock.SetNow({2024, 1, 31, 10, 0, 0, 0});
        gPageLines = 60;
        WriteClosing("004");
        WriteBytes(Data / "sk03.dta",
                   Bytes(std::vector<tStockItem>{ClosingItem("000000001", 8), ClosingItem("000000002", 5),
                                                 ClosingItem("000000003", 9), ClosingItem("000000004", 24),
                                                 ClosingItem("000000005", 4), ClosingItem("000000009", 1)}));
        std::vector<tDocHeader> headers;
        std::vector<tDocRow> rows;
        for (const tClosingDoc& doc : ClosingDocs()) {
            uint16_t seq = static_cast<uint16_t>(headers.size() + 1);
            headers.push_back(ClosingHeader(doc, static_cast<int32_t>(rows.size()), seq));
            for (int row = 0; row < doc.Rows; ++row) rows.push_back(ClosingRow(doc, seq, row));
        }
        WriteBytes(Data / "sk01h.dta", Bytes(headers));
        WriteBytes(Data / "sk01r.dta", Bytes(rows));
        tIssueLine line{};
        line.Warehouse.Set("00001");
        line.ItemNo.Set("000000009");
        line.Quantity = 1.0;
        WriteBytes(Data / "skvy.dta", Bytes(std::vector<tIssueLine>{line}));
        WriteBytes(Data / "skn1h.000", Bytes(std::vector<tDocHeader>{ClosingHeader(ClosingDocs()[0], 0, 0)}));
        WriteBytes(Data / "skn1r.000", Bytes(std::vector<tDocRow>{ClosingRow(ClosingDocs()[0], 0)}));
        WriteBytes(Data / "CI30.DTA", "");  // the reports would make the cost-centre list
        InstallReportFiles();
        InstallClosingRoutines();
        InstallStockReportRoutines();
    }
    void TearDown() override {
        SetFileSwitchHook({});
        ClearStoreLockChecks();
        CloseCodeLists();
        SetReportOutput(nullptr);
        ShellTest::TearDown();
    }

    // sk02.dta of the open period and SKCUZ: closing number, last receipt PR0043 and issue VY0014.
    void WriteClosing(const std::string& closing) {
        tWarehouseState state = NewWarehouseState();
        state.RowCount = 11;
        state.DocCount = 7;
        state.LastReceiptNo.Set("PR0043");
        state.LastReceiptDate.Set("200124");
        state.LastIssueNo.Set("VY0014");
        state.LastIssueDate.Set("200124");
        state.ClosingNo.Set(closing);
        WriteBytes(Data / "sk02.dta", Bytes(std::vector<tWarehouseState>{state}));
        SetJobParamIn(DataPath(""), "SKCUZ", closing);
    }
    std::string Job(const std::string& key) { return GetJobParamIn(DataPath(""), key); }

    // The data folder's files, master.job as the two closing keys, without the protocol.
    std::map<std::string, std::string> DataFiles() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(Data)) {
            std::string name = entry.path().filename().string();
            if (name == "master.job" || name == "PROTOKOL.PRT" || name.rfind("FOT.", 0) == 0 || name == "JMENA.tab") continue;
            files[name] = ReadBytes(entry.path());
        }
        files["SKUZ"] = Job("SKUZ");
        files["SKCUZ"] = Job("SKCUZ");
        return files;
    }
    std::string Protocol() { return fs::exists(Data / "PROTOKOL.PRT") ? ReadBytes(Data / "PROTOKOL.PRT") : ""; }
    // True when another user finds neither lock of the closing held.
    bool NoLockLeft() {
        std::string own = gUserCode;
        gUserCode = "09";
        bool free = LockHolder(DataPath("SKxxx.DTA")).empty() && LockHolder(DataPath("ZAPIS P-V")).empty() &&
                    LockHolder(DataPath("sk01h.dta")).empty() && LockHolder(DataPath("sk03.dta")).empty();
        gUserCode = own;
        return free;
    }

    // The closing from the data-entry menu: "Ano", the pending sales lines kept, and the answer
    // to taking the excluded documents back in.
    void CloseFromMenu(bool takeBack) {
        Ui().Click("SKDATA");
        for (int k = 1; k < 4; ++k) Ui().Key(vkDown);
        Ui().Key(vkEnter).Key('A');
        Ui().Key(vkDown).Key(vkEnter);
        Ui().Key(takeBack ? 'A' : 'N');
    }
};
