#pragma once
// A warehouse for entering documents on 15.01.24 as user 01: warehouses 00001 (stock account
// 131000), 00002 (kept without accounts, "000000") and 00003 (a cost centre, no warehouse); the
// movement keys 101, 111 (own products), 150, 201, 250, 301; sk02.dta with PR0041, VY0010 and
// P1 5; the items 123 "Šroub M8" (10 ks worth 125.00 at 12.50, group "  1"), 456 (none on
// stock, price 5.00) and the cancelled 789.
#include "codebooks/chart_of_accounts.h"
#include "codebooks/cost_centres.h"
#include "codebooks/movement_keys.h"
#include "documents/document_entry.h"
#include "documents/document_register.h"
#include "documents/header_editor.h"
#include "documents/rows_editor.h"
#include "documents_fixture.h"
#include "framework/report_output.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "stock/item_register.h"
#include "tests/stream_bytes.h"
#include "tests/typed_text.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <tuple>

struct tKeyRow {
    const char *Stock, *Account, *Deviation, *Flag;
};

inline tMovementKey EntryKey(const std::string& code, std::initializer_list<tKeyRow> rows) {
    tMovementKey key{};
    key.Code.Set(code);
    key.Name.Set("Pohyb " + code);
    for (tMovementAccounts& row : key.Rows) {
        row.StockAccount.Set("      ");
        row.Account.Set("      ");
        row.DeviationAccount.Set("      ");
        row.CentreFlag.Set(" ");
    }
    int i = 0;
    for (const tKeyRow& row : rows) {
        key.Rows[i].StockAccount.Set(row.Stock);
        key.Rows[i].Account.Set(row.Account);
        key.Rows[i].DeviationAccount.Set(row.Deviation);
        key.Rows[i].CentreFlag.Set(row.Flag);
        ++i;
    }
    key.ChangeDate.Set("240101");
    return key;
}

inline tStockItem EntryItem(const std::string& number, const std::string& name, double quantity, double price,
                            double value, const std::string& group = "   ", const std::string& flag = " ") {
    tStockItem item = TestItem("00001", number, name, quantity, flag);
    item.Unit.Set("ks  ");
    item.Price = price;
    item.Value = value;
    item.Group.Set(group);
    return item;
}

inline std::vector<tStockItem> EntryItems() {
    return {EntryItem("000000123", "Šroub M8"_cp, 10, 12.5, 125, "  1"), EntryItem("000000456", "Matice", 0, 5, 0),
            EntryItem("000000789", "Zrušená"_cp, 0, 1, 0, "   ", "Z")};
}

inline tWarehouseState EntryState(bool averagePrices) {
    tWarehouseState state = NewWarehouseState();
    state.LastReceiptNo.Set("PR0041");
    state.LastIssueNo.Set("VY0010");
    state.ReceiptCounter[0] = 5.0;
    state.Valuation.Set(averagePrices ? "A" : " ");
    return state;
}

// The data folder's files, name and bytes, at fixed prices.
inline std::vector<std::pair<std::string, std::string>> EntryFiles() {
    std::string centres;
    for (auto [code, name, account] : {std::tuple{"00001", "Sklad materiálu", "131000"},
                                       std::tuple{"00002", "Sklad bez účtů", "000000"},
                                       std::tuple{"00003", "Dílna", "      "}}) {
        tCostCentre centre{};
        centre.Code.Set(code);
        centre.Name.Set(Utf8ToCp1250(name));
        centre.Name2.Set("");
        centre.Heading.Set(" ");
        centre.Type.Set(" ");
        centre.Account.Set(account);
        centre.Activity.Set("   ");
        centre.ItemFrom.Set("000000");
        centre.ItemTo.Set("000000");
        centre.ChangeDate.Set("240101");
        centres += BytesOf(centre);
    }
    std::string accounts;
    for (const char* number : {"111000", "131000", "388000", "501000", "611000"}) {
        tAccount account{};
        account.Account.Set(number);
        account.Name.Set("Účet"_cp);
        account.ChangeDate.Set("240101");
        accounts += BytesOf(account);
    }
    std::string keys;
    keys += BytesOf(EntryKey("101", {{"131000", "111000", "388000", " "}, {"000000", "111000", "      ", " "}}));
    keys += BytesOf(EntryKey("111", {{"131000", "611000", "      ", "1"}}));
    keys += BytesOf(EntryKey("150", {{"131000", "111000", "388000", " "}}));
    keys += BytesOf(EntryKey("201", {{"131000", "501000", "      ", " "}, {"000000", "501000", "      ", " "}}));
    keys += BytesOf(EntryKey("250", {{"131000", "131000", "      ", " "}}));
    keys += BytesOf(EntryKey("301", {{"131000", "388000", "      ", " "}}));
    return {{"CI30.DTA", centres}, {"CI10.DTA", accounts}, {"CI15.DTA", keys},
            {kWarehouseStateFile, BytesOf(EntryState(false))}, {"sk03.dta", ItemsBytes(EntryItems())}};
}

class tEntryTest : public tDocumentsTest {
protected:
    void SetUp() override {
        tDocumentsTest::SetUp();
        for (const auto& [name, bytes] : EntryFiles()) WriteBytes(name, bytes);
    }
    void TearDown() override {
        fCis30().CloseForGood();
        fCis10().CloseForGood();
        fCis15().CloseForGood();
        tDocumentsTest::TearDown();
    }

    void WriteState(bool averagePrices) { tDocumentsTest::WriteState(EntryState(averagePrices)); }
    static tStockItem Item(const std::string& number, const std::string& name, double quantity, double price,
                           double value, const std::string& group = "   ", const std::string& flag = " ") {
        return EntryItem(number, name, quantity, price, value, group, flag);
    }
    static std::vector<tStockItem> Items() { return EntryItems(); }
    tStockItem ReadItem(const std::string& number) {
        for (const tStockItem& item : ReadItems())
            if (item.ItemNo.Get() == number) return item;
        return BlankStockItem(false);
    }
    // A header that passes every check: a receipt 101 (or the kind given) into 00001.
    static tDocHeader Receipt(const std::string& kind = "101", const std::string& centre = "00001") {
        tDocHeader header = NewDocHeader();
        header.Warehouse.Set("00001");
        header.CostCentre.Set(centre);
        header.MovementKind.Set(kind);
        return header;
    }
    // The same with its number: a revaluation's is typed, and no number is proposed.
    static tDocHeader Document(const std::string& kind = "101", const std::string& centre = "00001") {
        tDocHeader header = Receipt(kind, centre);
        header.DocNo.Set(kind == "301" ? "PC0001" : "PR0042");
        return header;
    }
    static void StartAt15January(tHeadless& ui) { ui.Clock.SetNow({2024, 1, 15, 8, 0, 0, 0}); }
    // From field 1 of the header editor down through its eight fields into the rows.
    static tHeadless& IntoRows(tHeadless& ui) {
        for (int i = 0; i < 8; ++i) ui.Key(vkDown);
        return ui;
    }
    // A row entered on the current row of the list: the item, then each value with Down.
    static tHeadless& EnterRow(tHeadless& ui, const std::string& item, const std::vector<std::string>& values) {
        ui.Key(vkEnter);
        Type(ui, item).Key(vkDown);
        for (const std::string& value : values) Type(ui, value).Key(vkDown);
        return ui;
    }
    // The document entered from the launcher while the script runs; the header file afterwards.
    tDocHeader Enter(tHeadless& ui, const tDocHeader& header) {
        EnterNewDocument(header);
        EXPECT_TRUE(ui.ScriptDone());
        return RecordsOf<tDocHeader>(ReadBytes(HeaderWorkFile(gUserCode))).at(0);
    }
    std::string Warnings() const {
        std::string all;
        for (const std::string& line : log.Log) all += line + "\n";
        return all;
    }
};

// The same with the reports written as files and shown in the report viewer.
class tReportingEntryTest : public tEntryTest {
protected:
    void SetUp() override {
        tEntryTest::SetUp();
        InstallReportFiles();
        InstallReportViewer();
    }
    void TearDown() override {
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        tEntryTest::TearDown();
    }
    std::string Report(const std::string& name) {
        return ::ReadBytes(folder / (name + ".TXT"));
    }
};

// The state, header and rows of one posted receipt PR0041 of three rows: the series PR0041 /
// VY0010, P1 5.
inline tWarehouseState OnePostedState() {
    tWarehouseState state = EntryState(false);
    state.RowCount = 3;
    state.DocCount = 1;
    state.LastReceiptDate.Set("100124");
    state.LastIssueDate.Set("050124");
    return state;
}
inline tDocHeader OnePostedHeader() {
    tDocHeader posted = TestHeader("101", "PR0041", "100124", 30);
    posted.CostCentre.Set("00001");
    posted.RowCount = 3;
    posted.Seq = 1;
    return posted;
}
inline std::vector<tDocRow> OnePostedRows() {
    return {TestDocRow(1, "101", "000000123", 1, 10, 10), TestDocRow(1, "101", "000000123", 1, 10, 10),
            TestDocRow(1, "101", "000000456", 2, 5, 10)};
}

// The data folder's files with that receipt posted, name and bytes.
inline std::vector<std::pair<std::string, std::string>> OnePostedFiles() {
    std::vector<std::pair<std::string, std::string>> files = EntryFiles();
    for (auto& [name, bytes] : files)
        if (name == kWarehouseStateFile) bytes = BytesOf(OnePostedState());
    files.emplace_back(kDocHeaderFile, BytesOf(OnePostedHeader()));
    files.emplace_back(kDocRowFile, BytesOf(OnePostedRows()));
    return files;
}

// The data folder of a receipt on 15.01.24: one posted receipt PR0041 of three rows, the
// series PR0041 / VY0010, P1 5, and the code lists and items of the entry fixture.
class DocumentEntryTest : public tReportingEntryTest {
protected:
    void SetUp() override {
        tReportingEntryTest::SetUp();
        for (const auto& [name, bytes] : OnePostedFiles()) WriteBytes(name, bytes);
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(Data(name)); }

    // F4 and the receipt of the issue's walk: 00001 / 00001 / 101 with the number proposed,
    // the date cleared to the working date, text, job and outside number; rows 123: 4 at 13.00
    // and 456: 2 at 5.00; Esc out of the rows; then the choice given (1-based line; 0 none).
    void EnterReceipt(tHeadless& ui, int choice, const std::function<void()>& whileOpen = {}) {
        EnterDocument(ui, {"1", "1", "101"}, {{"123", {"4", "13"}}, {"456", {"2", "5"}}}, choice, whileOpen);
    }
    // The same walk with the warehouse, cost centre and kind given, and the rows given (item, then
    // the values of its editable fields).
    struct tRowKeys {
        std::string Item;
        std::vector<std::string> Values;
    };
    void EnterDocument(tHeadless& ui, const std::vector<std::string>& head, const std::vector<tRowKeys>& rows,
                       int choice, const std::function<void()>& whileOpen = {}) {
        ui.Key(vkF4);
        for (const std::string& value : head) Type(ui, value).Key(vkDown);
        ui.Key(vkDown);
        Type(ui, "00.00.00").Key(vkDown);
        Type(ui, "Dodávka šroubů"_cp).Key(vkDown);
        Type(ui, "ZAK01").Key(vkDown);
        Type(ui, "DL-77").Key(vkDown);
        for (const tRowKeys& row : rows) EnterRow(ui, row.Item, row.Values);
        if (whileOpen) ui.Do(whileOpen);
        ui.Key(vkEscape);
        if (choice == 0) return;
        for (int i = 1; i < choice; ++i) ui.Key(vkDown);
        ui.Key(vkF2);
    }
    // After "Pozor změna čísla …": the header editor on the number alone, whose new number is
    // taken with F2.
    static void ConfirmMovedNumber(tHeadless& ui) {
        ui.Do([&ui] {
            EXPECT_EQ(ui.ActiveFormName(), "fPVHEditor");
            EXPECT_EQ(fPVH().EditorFieldIndex, kHeadNumber);
        });
        ui.Key(vkDown).Key(vkF2);
    }
};

// The register on sk01h.dta as document entry opens it, with the movement key 102 besides the
// fixture's keys.
class DocumentRegisterTest : public DocumentEntryTest {
protected:
    void SetUp() override {
        DocumentEntryTest::SetUp();
        std::string keys = ReadBytes("CI15.DTA");
        keys += BytesOf(EntryKey("102", {{"131000", "321000", "      ", " "}}));
        WriteBytes("CI15.DTA", keys);
        std::string accounts = ReadBytes("CI10.DTA");
        tAccount account{};
        account.Account.Set("321000");
        account.Name.Set("Účet"_cp);
        account.ChangeDate.Set("240101");
        WriteBytes("CI10.DTA", accounts + BytesOf(account));
    }
    void WriteHeaders(const std::vector<tDocHeader>& headers) { WriteBytes(kDocHeaderFile, BytesOf(headers)); }
    static tDocHeader Dated(const std::string& date, const std::string& text = "", const std::string& indicator = "   ") {
        tDocHeader header = TestHeader("101", "PR0001", date, 1);
        header.Text.Set(text);
        header.Indicator.Set(indicator);
        return header;
    }
    // The register opened and left; on the way it shows one excluded document.
    void OpenSeeingOneExcluded() {
        tHeadless ui(132, 43);
        SetMessageSink(&log);
        ui.Do([&] {
              EXPECT_EQ(fPVHS().ExcludedCount, 1);
              EXPECT_NE(fPVHS().StatusLine1.Caption.find("/    1"), std::string::npos);
          })
            .Key(vkEscape);
        RunDocumentEntry();
        EXPECT_TRUE(ui.ScriptDone());
    }
    // Index entries as (record, second) pairs.
    std::vector<std::pair<int32_t, int32_t>> Index() {
        std::string bytes = ReadBytes("sk01h.dt1");
        std::vector<std::pair<int32_t, int32_t>> entries;
        for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
            int32_t record, second;
            std::memcpy(&record, &bytes[at], 4);
            std::memcpy(&second, &bytes[at + 4], 4);
            entries.emplace_back(record, second);
        }
        return entries;
    }
};
