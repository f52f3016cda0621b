// The import of an external warehouse's documents through its window: the files it writes, the
// inputs it refuses with everything left as it was, and a run killed at every step.
#include "documents/document_entry.h"
#include "documents/document_register.h"
#include "documents/exchange_run.h"
#include "documents/external_import.h"
#include "runtime/file_switch.h"
#include "documents_fixture.h"
#include "exchange_kill_hooks.h"
#include "second_workstation_writes.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "runtime/params.h"
#include "runtime/wait_window.h"
#include "stock/item_archive.h"
#include "tests/runtime/other_holder.h"
#include "tests/stream_bytes.h"
#include "tests/wrong_length.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

tStockItem Item(const std::string& number, const std::string& name, double quantity, double price) {
    tStockItem item = TestItem("00001", number, name, quantity);
    item.Price = price;
    item.Value = quantity * price;
    return item;
}

tDocHeader Header(const std::string& kind, const std::string& number, int32_t firstRow, uint16_t rows, uint16_t seq) {
    tDocHeader header = TestHeader(kind, number, "010224");
    header.FirstRow = firstRow;
    header.RowCount = rows;
    header.Seq = seq;
    return header;
}

class ExternalImportTest : public tDocumentsTest {
protected:
    void SetUp() override {
        tDocumentsTest::SetUp();
        fs::create_directories(folder / "EXCH");
        SetReg("SK.par", "ImpDlVarl", "D:\\EXCH\\");
        // Own: items A and B, sorted; a receipt of three rows and an issue of two.
        ownItems = {Item("000000001", "Alfa", 10, 2), Item("000000002", "Beta", 5, 3)};
        WriteItems(ownItems);
        ownHeaders = {Header("101", "PR0001", 0, 3, 1), Header("201", "VY0001", 3, 2, 2)};
        WriteBytes(kDocHeaderFile, BytesOf(ownHeaders));
        ownRows = {TestDocRow(1, "101", "000000001", 1, 2, 2), TestDocRow(1, "101", "000000002", 1, 3, 3),
                   TestDocRow(1, "101", "000000001", 1, 2, 2), TestDocRow(2, "201", "000000001", 1, 2, 2),
                   TestDocRow(2, "201", "000000002", 1, 3, 3)};
        WriteBytes(kDocRowFile, BytesOf(ownRows));
        for (char k : std::string("1234")) {
            WriteBytes(std::string("sk03.dt") + k, "index");
            Outside(std::string("sk03.dt") + k, "index");
        }
        // External: A under another name and C; a receipt of A and C, an issue of the unknown D,
        // a header without rows and a revaluation of B.
        extItems = {Item("000000001", "Jiny nazev", 99, 9), Item("000000003", "Gama", 7, 4)};
        Outside("sk03.dta", BytesOf(extItems));
        extHeaders = {Header("101", "PR0100", 0, 2, 11), Header("201", "VY0100", 2, 1, 12),
                      Header("101", "PR0101", 3, 0, 13), Header("301", "PC0100", 3, 1, 14)};
        Outside("sk01h.dta", BytesOf(extHeaders));
        extRows = {TestDocRow(11, "101", "000000001", 4, 2, 8), TestDocRow(11, "101", "000000003", 6, 4, 24),
                   TestDocRow(12, "201", "000000004", 1, 5, 5), TestDocRow(14, "301", "000000002", 0, 3, 0)};
        Outside("sk01r.dta", BytesOf(extRows));
    }
    void TearDown() override {
        SetExchangeHook({});
        SetFileSwitchHook({});
        tDocumentsTest::TearDown();
    }
    void Outside(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / "EXCH" / name, std::ios::binary) << bytes;
    }
    // Every file of the data and exchange folders.
    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> files;
        for (const char* sub : {"DATA", "EXCH"})
            for (const auto& entry : fs::directory_iterator(folder / sub)) {
                std::string name = entry.path().filename().string();
                if (name.starts_with("FOT.") || name == "master.job" || name == "PROTOKOL.PRT") continue;
                std::ifstream in(entry.path(), std::ios::binary);
                files[std::string(sub) + "/" + name] = StreamBytes(in);
            }
        return files;
    }
    // The folders as in files (keys as Files gives them), the lock table kept.
    void Restore(const std::map<std::string, std::string>& files) {
        fs::remove_all(folder / "SKXXX");
        for (const char* sub : {"DATA", "EXCH"})
            for (const auto& entry : fs::directory_iterator(folder / sub))
                if (!entry.path().filename().string().starts_with("FOT.")) fs::remove(entry.path());
        for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // The window's import button, then Esc.
    void Import() {
        tHeadless ui;
        SetMessageSink(&log);
        ui.Click("bPrijmi").Key(vkEscape);
        fImpDl().ShowModal();
    }
    std::vector<tStockItem> ownItems, extItems;
    std::vector<tDocHeader> ownHeaders, extHeaders;
    std::vector<tDocRow> ownRows, extRows;
};

TEST_F(ExternalImportTest, DocumentsAndNewItemsAreTakenOverOnce) {
    std::map<std::string, std::string> before = Files();
    Import();
    EXPECT_TRUE(Logged("OK"));
    // Items: A keeps its own data and receives 4; C comes at 0 and receives 6; B is revalued
    // from its own price; D is not created.
    tStockItem a = ownItems[0], b = ownItems[1], c = extItems[1];
    a.Quantity = 14.0;
    a.Value = 28.0;
    a.LastReceipt.Set("010224");
    b.Value = 15.0;
    c.Quantity = 6.0;
    c.Value = 24.0;
    c.LastReceipt.Set("010224");
    EXPECT_EQ(ReadBytes("sk03.dta"), BytesOf(std::vector<tStockItem>{a, b, c}));
    std::vector<tDocHeader> headers = ownHeaders;
    for (auto [n, first] : std::vector<std::pair<int, int32_t>>{{0, 5}, {1, 7}, {3, 8}}) {
        tDocHeader header = extHeaders[static_cast<std::size_t>(n)];
        header.FirstRow = first;
        headers.push_back(header);
    }
    EXPECT_EQ(ReadBytes(kDocHeaderFile), BytesOf(headers));
    std::vector<tDocRow> rows = ownRows;
    rows.insert(rows.end(), extRows.begin(), extRows.end());
    EXPECT_EQ(ReadBytes(kDocRowFile), BytesOf(rows));
    // The other side gets the own items; no sort index and no external document is left.
    std::map<std::string, std::string> after = Files();
    EXPECT_EQ(after["EXCH/sk03.dta"], ReadBytes("sk03.dta"));
    for (const auto& [name, bytes] : after) {
        if (name.starts_with("EXCH/")) {
            EXPECT_EQ(name, "EXCH/sk03.dta");
        }
        EXPECT_FALSE(name.find("sk03.dt") != std::string::npos && !name.ends_with(".dta")) << name;
        EXPECT_EQ(name.find(".sw"), std::string::npos) << name;
    }
    // The backup holds the files before.
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(folder / "SKXXX")) backups.push_back(entry.path());
    ASSERT_EQ(backups.size(), 1u);
    auto bytesOf = [](const fs::path& path) {
        return ::ReadBytes(path);
    };
    EXPECT_EQ(bytesOf(backups[0] / "sk03.dta"), before["DATA/sk03.dta"]);
    EXPECT_EQ(bytesOf(backups[0] / "sk01H.DTA"), before["DATA/sk01h.dta"]);
    EXPECT_EQ(bytesOf(backups[0] / "sk01R.DTA"), before["DATA/sk01r.dta"]);
    EXPECT_EQ(bytesOf(backups[0] / "sk01hHx.DTA"), before["EXCH/sk01h.dta"]);
    EXPECT_EQ(bytesOf(backups[0] / "sk01rRx.DTA"), before["EXCH/sk01r.dta"]);
    EXPECT_EQ(gImportItemLookups, 2 + 4) << "one look-up per external item and row";

    log.Log.clear();
    Import();
    EXPECT_TRUE(Logged("Nejsou žádné doklady ke zpracování"_cp));
    EXPECT_EQ(ReadBytes(kDocHeaderFile), BytesOf(headers));
}

// The other installation's receipt is older than the own one of A: A's last receipt stays.
TEST_F(ExternalImportTest, AnOlderDocumentLeavesTheItemsLatestReceipt) {
    ownItems[0].LastReceipt.Set("150224");
    WriteItems(ownItems);
    Import();
    EXPECT_TRUE(Logged("OK"));
    std::vector<tStockItem> items = ReadItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].LastReceipt.Get(), "150224");
    EXPECT_EQ(double(items[0].Quantity), 14.0);
    EXPECT_EQ(items[2].LastReceipt.Get(), "010224");
}

TEST_F(ExternalImportTest, RefusedInputsChangeNothing) {
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::string message;
    };
    std::map<std::string, std::string> fixture = Files();
    std::unique_ptr<tOtherHolder> other;
    std::vector<Case> cases{
        {"stray bytes", [&] { Outside("sk01r.dta", BytesOf(extRows) + std::string(39, 'x')); },
         "Soubor sk01r.dta, věta 5: neúplná věta"},
        {"rows beyond the rows file",
         [&] {
             std::vector<tDocHeader> headers = extHeaders;
             headers[3].RowCount = 2;
             Outside("sk01h.dta", BytesOf(headers));
         },
         "Soubor sk01h.dta, věta 4: řádky mimo soubor řádků"},
        {"a quantity the program cannot hold",
         [&] {
             std::vector<tDocRow> rows = extRows;
             rows[1].Quantity = 1e16;  // its value would not even round
             Outside("sk01r.dta", BytesOf(rows));
         },
         "Soubor sk01r.dta, věta 2: chybné množství"},
        {"a text longer than its field",
         [&] {
             std::string bytes = BytesOf(extItems);
             bytes[sizeof(tStockItem) + 16] = 40;  // Name1's length byte of the second item
             Outside("sk03.dta", bytes);
         },
         "Soubor sk03.dta, věta 2: chybná délka textu"},
        {"a link in place of the headers",
         [&] {
             fs::remove(folder / "EXCH" / "sk01h.dta");
             fs::create_symlink(folder / "DATA" / "sk01h.dta", folder / "EXCH" / "sk01h.dta");
         },
         "Soubor D:\\EXCH\\sk01h.dta není obyčejný soubor -> nelze provést"},
        {"another user in document entry", [&] { other = std::make_unique<tOtherHolder>("SKxxx.DTA"); },
         "Ve skladech pracuje "},
        {"a crashed posting", [&] { SetJob("PV-ZAPIS", "A02"); }, "Zápis dokladu uživatelem 02"},
        {"own headers cut short", [&] { WriteBytes(kDocHeaderFile, LastByteCut(BytesOf(ownHeaders))); },
         "Chybná délka souboru sk01h.dta"},
        {"own rows with a byte inserted", [&] { WriteBytes(kDocRowFile, BytesInserted(BytesOf(ownRows))); },
         "Chybná délka souboru sk01r.dta"},
        {"no folder", [&] { SetReg("SK.par", "ImpDlVarl", " "); }, "Složka pro import dod.listů není nastavena"},
        {"the data folder", [&] { SetReg("SK.par", "ImpDlVarl", "D:\\DATA\\"); },
         "Složka pro import dod.listů není nastavena"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        std::map<std::string, std::string> before = Files();
        log.Log.clear();
        Import();
        EXPECT_EQ(Files(), before);
        EXPECT_FALSE(Logged("OK"));
        if (!c.message.empty()) {
            EXPECT_TRUE(Logged(Utf8ToCp1250(c.message)));
        }
        other.reset();
        SetJob("PV-ZAPIS", "");
        SetReg("SK.par", "ImpDlVarl", "D:\\EXCH\\");
        Restore(fixture);
    }
}

// The import button pressed in a workstation; true when the import said only "OK".
bool ImportSaysOk() {
    tRecordingMessages messages;
    SetMessageSink(&messages);
    fImpDl().bPrijmiClick();
    return messages.Log.size() == 1 && messages.Log[0] == "message: OK";
}

// The import in a workstation of its own (the test process joins no lock session, so the locks
// of a killed one count as gone), killed at the step or switch point when given.
int ImportIn(std::optional<tExchangeStep> step, std::optional<std::pair<tSwitchPoint, int>> switchPoint) {
    return ExitStatusOf(StartWorkstation("01", [&] {
        KillExchangeAt(step, switchPoint);
        return ImportSaysOk();
    }));
}

TEST_F(ExternalImportTest, AKilledImportLeavesTheDataBeforeOrAfterAndImportsOnce) {
    std::map<std::string, std::string> fixture = Files();
    ASSERT_EQ(ImportIn({}, {}), 0);
    std::map<std::string, std::string> after = Files();
    struct Point {
        std::optional<tExchangeStep> step;
        std::optional<std::pair<tSwitchPoint, int>> switchPoint;
        bool committed;
    };
    std::vector<Point> points{{tExchangeStep::Locked, {}, false},   {tExchangeStep::Claimed, {}, false},
                              {tExchangeStep::Checked, {}, false},  {tExchangeStep::BackedUp, {}, false},
                              {{}, {{tSwitchPoint::Staged, 0}}, false}, {{}, {{tSwitchPoint::Committed, 0}}, true},
                              {{}, {{tSwitchPoint::Renamed, 0}}, true}, {{}, {{tSwitchPoint::Renamed, 3}}, true},
                              {{}, {{tSwitchPoint::TailDone, 0}}, true}};
    for (const Point& p : points) {
        SCOPED_TRACE(p.step ? static_cast<int>(*p.step) : 100 + static_cast<int>(p.switchPoint->first));
        Restore(fixture);
        ASSERT_EQ(ImportIn(p.step, p.switchPoint), kCrashedExit);
        // The next document entry recovers first.
        ASSERT_EQ(ExitStatusOf(StartWorkstation("01", [] { RecoverExchangeRun(); })), 0);
        std::map<std::string, std::string> now = Files();
        if (p.committed) {
            EXPECT_EQ(now, after);
            continue;
        }
        EXPECT_EQ(now["DATA/sk01h.dta"], fixture["DATA/sk01h.dta"]);
        EXPECT_EQ(now["DATA/sk03.dta"], fixture["DATA/sk03.dta"]);
        ASSERT_EQ(ImportIn({}, {}), 0);
        EXPECT_EQ(Files(), after) << "the claimed documents are imported by the next run, once";
    }
}

// A claim cut between its two renames, or with one of them lost in a power cut, is finished by
// the next import, which takes the documents over as a whole claim would.
TEST_F(ExternalImportTest, AHalfClaimIsFinishedByTheNextImport) {
    std::map<std::string, std::string> fixture = Files();
    ASSERT_EQ(ImportIn({}, {}), 0);
    std::map<std::string, std::string> after = Files();
    for (const char* claimed : {"h", "r"}) {
        SCOPED_TRACE(std::string("sk01") + claimed + " claimed alone");
        Restore(fixture);
        std::string name = std::string("sk01") + claimed;
        fs::rename(folder / "EXCH" / (name + ".dta"), folder / "EXCH" / (name + ".imp"));
        EXPECT_EQ(ImportIn({}, {}), 0) << "the import refused";
        EXPECT_EQ(Files(), after);
    }
}

// Document entry started on another workstation while the import is held, before its switch or
// in the middle of it, waits for the warehouses in the waiting window and then opens the
// register with the imported documents. Its first wait blocks in real time until the import has
// ended, so its script never runs ahead of the import.
TEST_F(ExternalImportTest, DocumentEntryStartedDuringTheImportWaitsAndSeesTheImportedDocuments) {
    constexpr int kRealMs = 60000;
    struct Point {
        const char* name;
        std::optional<tExchangeStep> step;
        std::optional<std::pair<tSwitchPoint, int>> switchPoint;
    };
    std::map<std::string, std::string> fixture = Files();
    for (const Point& p : {Point{"checked", tExchangeStep::Checked, {}},
                           Point{"first rename", {}, {{tSwitchPoint::Renamed, 0}}}}) {
        SCOPED_TRACE(p.name);
        Restore(fixture);
        tSignal held, go, entryWaiting, importGone;
        pid_t import = StartWorkstation("02", [&] {
            HoldExchangeAt(p.step, p.switchPoint, held, go);
            return ImportSaysOk();
        });
        ASSERT_TRUE(held.Wait(kRealMs));
        pid_t entry = StartWorkstation("01", [&] {
            tHeadless ui(132, 43);
            SetMessageSink(&log);
            std::string waitText;  // UTF-8
            ui.Clock.OnAdvance = [&](int64_t) {
                if (!waitText.empty() || Application().ActiveForm() != &fErr()) return;
                waitText = Cp1250ToUtf8(fErr().Label1.Caption);
                entryWaiting.Raise();
                importGone.Wait(kRealMs);
            };
            std::vector<std::string> shown;
            ui.Wait(5000)
                .Do([&] {
                    TfPVHS& form = fPVHS();
                    for (int32_t n = 1; n <= form.RecordCount; ++n) {
                        form.ReadRecord(n);
                        shown.push_back(form.Header.DocNo.Get());
                    }
                })
                .Key(vkEscape);
            RunDocumentEntry();
            bool waited = waitText.starts_with("Soubor SKXXX.DTA ") && waitText.find(" užívá 02") != std::string::npos;
            bool imported = shown == std::vector<std::string>{"PR0001", "VY0001", "PR0100", "VY0100", "PC0100"};
            if (!waited) std::cerr << "waited: " << waitText << "\n";
            if (!imported) std::cerr << "the register shows " << shown.size() << " documents\n";
            return ui.ScriptDone() && waited && imported;
        });
        EXPECT_TRUE(entryWaiting.Wait(kRealMs)) << "document entry did not wait";
        go.Raise();
        EXPECT_EQ(ExitStatusOf(import, kRealMs), 0);
        importGone.Raise();
        EXPECT_EQ(ExitStatusOf(entry, kRealMs), 0);
        EXPECT_EQ(ReadBytes(kDocHeaderFile).size(), 5 * sizeof(tDocHeader));
    }
}

// An import killed after its commit while a workstation that was running before it adds an item
// in the register and moves one to the archive: that workstation finds the import finished, and
// after the import's restart its new item is there and its archived item live only in the
// archive, next to everything the import brought, each once.
TEST_F(ExternalImportTest, AnotherWorkstationsItemsOutliveAKilledImportsRestart) {
    ownItems.push_back(Item("000000007", "Dobrá", 0, 1));
    WriteItems(ownItems);
    std::map<std::string, std::string> fixture = Files();
    // The headers and rows are renamed first, the items third.
    for (int renamed : {-1, 1}) {
        SCOPED_TRACE(renamed);
        Restore(fixture);
        tSignal importCut;
        pid_t second = StartWorkstation("02", [&] {
            if (!importCut.Wait(20000)) return false;
            AppendItemInRegister(Item("000000555", "Nová", 1, 1));
            tHeadless ui;
            for (int key : {vkHome, vkInsert, vkInsert, vkInsert, vkInsert, vkInsert, vkEscape}) ui.Key(key);
            MoveItemsToArchive();
            return ui.ScriptDone();
        });
        std::pair<tSwitchPoint, int> cut{renamed < 0 ? tSwitchPoint::Committed : tSwitchPoint::Renamed, std::max(renamed, 0)};
        ASSERT_EQ(ImportIn({}, cut), kCrashedExit);
        importCut.Raise();
        ASSERT_EQ(ExitStatusOf(second), 0);
        ASSERT_EQ(ExitStatusOf(StartWorkstation("01", [] { RecoverExchangeRun(); })), 0);
        std::multiset<std::string> items, archived;
        for (const tStockItem& item : ReadItems())
            if (item.MovedFlag.Get() != "Z") items.insert(item.ItemNo.Get());
        for (const tStockItem& item : ReadItems("sk04.dta")) archived.insert(item.ItemNo.Get());
        EXPECT_EQ(items, (std::multiset<std::string>{"000000001", "000000002", "000000003", "000000555"}));
        EXPECT_EQ(archived, (std::multiset<std::string>{"000000007"}));
        EXPECT_EQ(Headers().size(), ownHeaders.size() + 3) << "the import's documents, once";
    }
}

}  // namespace
