// The consignment store's window: received delivery notes, issues from the partner's list and
// the invoicing list, the files they refuse with everything left as it was, names and links
// from outside left alone, a run killed at every step, and the view of a listed file.
#include "documents/consignment.h"
#include "documents/exchange_run.h"
#include "runtime/file_switch.h"
#include "documents_fixture.h"
#include "exchange_kill_hooks.h"
#include "framework/report_output.h"
#include "platform/host_path.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "tests/golden_file.h"
#include "tests/runtime/other_holder.h"
#include "tests/runtime/power_cut.h"
#include "tests/stream_bytes.h"
#include "tests/wrong_length.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// A delivery-note line: number 1-7, date 8-15, item 16-19, quantity 56-61, price 65-70,
// vehicle 94-101, text 110-122 (code page 852); trailing blanks cut.
std::string Note(const std::string& no, const std::string& date, const std::string& item, const std::string& quantity,
                 const std::string& vehicle = "1AB 2345", const std::string& text = "") {
    // Positions are counted from 1, as in the table above, hence the at - 1 below. Each
    // replacement is as long as what it covers, so the other columns stay in place as long as a
    // value fits its field.
    std::string line(122, ' ');
    auto put = [&](std::size_t at, const std::string& s) { line.replace(at - 1, s.size(), s); };
    put(1, no);
    put(8, date);
    put(16, item);
    put(56, quantity);
    // The price is the same in each note and differs from the stock prices; the expected rows
    // carry the stock item's price, which shows that the note's price is not used.
    put(65, "012550");
    put(94, vehicle);
    put(110, text);
    // With no text the line ends after the vehicle at column 101, so the reader also meets lines
    // shorter than the full 122.
    return line.erase(line.find_last_not_of(' ') + 1);
}

// Value is kept equal to quantity times price, so expected stock after a run can be worked out by
// hand: 5 at 100 is 500.
tStockItem StoreItem(const std::string& number, double quantity, double price) {
    tStockItem item = TestItem("00111", number, "Uhli", quantity);
    item.Price = price;
    item.Value = quantity * price;
    return item;
}

// Sets up a warehouse with two stock items and one earlier document, and the exchange folders
// beside it. A test puts files into those folders with Outside, drives the window with Run, and
// compares documents, stock and the whole set of files with what it expects. Files and Restore let
// one test go through many cases from the same start.
class ConsignmentTest : public tDocumentsTest {
protected:
    void SetUp() override {
        tDocumentsTest::SetUp();
        for (const char* sub : {"PRIJ", "KONS", "VYDEJ", "FAKT", "d2"}) fs::create_directories(folder / sub);
        SetDriveRoot('\\', folder.string());
        // The settings hold the folders as drive paths, and the refusal messages quote them in
        // that form; the tests reach the same files under the fixture's folder.
        SetReg("par\\sklad.par", "Prijate", "D:\\PRIJ\\");
        SetReg("par\\sklad.par", "Konsig", "D:\\KONS\\");
        SetReg("par\\sklad.par", "Vydej", "D:\\VYDEJ\\");
        SetReg("par\\sklad.par", "kFakturaci", "D:\\FAKT\\");
        tWarehouseState state = NewWarehouseState();
        // Receipts and issues are numbered apart. An issue run that takes the proposal starts at
        // 210004, and a receipt run must leave 210003 as it is.
        state.LastReceiptNo.Set("110007");
        state.LastIssueNo.Set("210003");
        state.DocCount = 1;
        WriteState(state);
        items = {StoreItem("000001234", 5, 100), StoreItem("000005678", 20, 50)};
        WriteItems(items);
        // The earlier document has sequence 7 and two rows, so the next one must get sequence 8
        // and first row 2, rows being counted from 0.
        tDocHeader earlier = TestHeader("101", "PR0001", "020126", 20);
        earlier.RowCount = 2;
        earlier.Seq = 7;
        WriteBytes(kDocHeaderFile, BytesOf(earlier));
        WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{TestDocRow(7, "101", "000000001", 1, 10, 10),
                                                             TestDocRow(7, "101", "000000001", 1, 10, 10)}));
        // The invoicing file already has a line, so a test can tell appending from overwriting.
        Outside("d2/sorfa.txt", "earlier\r\n");
        savedPageLines = gPageLines;
    }
    // The page length, the two hooks and the report output outlive the fixture object, so they are
    // put back here; otherwise a small page or a hook would carry over into the next test.
    void TearDown() override {
        gPageLines = savedPageLines;
        SetExchangeHook({});
        SetFileSwitchHook({});
        SetReportOutput(nullptr);
        tDocumentsTest::TearDown();
    }
    void Outside(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string OutsideBytes(const std::string& name) {
        return ::ReadBytes(folder / name);
    }
    // Every file of the data and exchange folders but the locks, the logs and the dated copies.
    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> files;
        for (const char* sub : {"DATA", "PRIJ", "KONS", "VYDEJ", "FAKT", "d2"})
            for (const auto& entry : fs::directory_iterator(folder / sub)) {
                std::string leaf = entry.path().filename().string();
                // is_regular_file follows links, so links need their own check, or the target's
                // bytes would be listed under the link's name. Dated folders fall out here too, as
                // the walk does not go into subfolders.
                if (!entry.is_regular_file() || entry.is_symlink() || leaf.starts_with("FOT.") ||
                    leaf == "master.job" || leaf == "PROTOKOL.PRT" || leaf == "JMENA.tab")
                    continue;
                std::ifstream in(entry.path(), std::ios::binary);
                files[std::string(sub) + "/" + leaf] = StreamBytes(in);
            }
        return files;
    }
    // Clears the folders first, so files, links and dated copies a run has added go as well;
    // writing the saved bytes alone would leave them. Entries starting with "FOT." stay, and Files
    // does not list them either.
    void Restore(const std::map<std::string, std::string>& files) {
        for (const char* sub : {"DATA", "PRIJ", "KONS", "VYDEJ", "FAKT", "d2"})
            for (const auto& entry : fs::directory_iterator(folder / sub))
                if (!entry.path().filename().string().starts_with("FOT.")) fs::remove_all(entry.path());
        for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // The dated copies of a folder: file name -> bytes.
    std::map<std::string, std::string> Copies(const std::string& sub) {
        std::map<std::string, std::string> copies;
        for (const auto& dated : fs::directory_iterator(folder / sub))
            if (dated.is_directory())
                for (const auto& entry : fs::directory_iterator(dated.path())) {
                    std::ifstream in(entry.path(), std::ios::binary);
                    copies[entry.path().filename().string()] = StreamBytes(in);
                }
        return copies;
    }
    // The run button, then the first number: typed over the proposal, or taken with Enter.
    void Run(const std::string& button, const std::vector<std::string>& numbers) {
        tHeadless ui;
        SetMessageSink(&log);
        // The whole input is queued before the window opens, because ShowModal does not return
        // until the window closes. With no numbers, only the click and the final Escape are sent.
        ui.Click(button);
        for (const std::string& number : numbers) {
            // Six backspaces clear a six-digit proposal. "12" typed in its place makes the run
            // start at 120000; an empty string leaves the proposal and just confirms it.
            if (!number.empty())
                for (int i = 0; i < 6; ++i) ui.Key(vkBack);
            ui.Text(number).Key(vkEnter);
        }
        ui.Key(vkEscape);
        TfKonsig konsig;
        konsig.ShowModal();
    }
    // Builds the header a run is expected to write, for comparison byte by byte. The text must be
    // at most 20 characters, since the padding length is an unsigned difference.
    tDocHeader Document(const std::string& kind, const std::string& number, const std::string& date,
                        const std::string& outside, const std::string& text, int32_t firstRow, uint16_t seq,
                        double amount) {
        tDocHeader header = NewDocHeader();
        header.Warehouse.Set("00111");
        header.CostCentre.Set("00111");
        header.MovementKind.Set(kind);
        header.DocNo.Set(number);
        header.DocDate.Set(date);
        header.Text.Set(text + std::string(20 - text.size(), ' '));
        header.OutsideDocNo.Set("   " + outside);
        header.Amount = amount;
        // Kind 100 is a receipt and kind 200 an issue; an issue books the same two accounts the
        // other way round.
        header.DebitAccount.Set(kind == "100" ? "132000" : "131000");
        header.CreditAccount.Set(kind == "100" ? "131000" : "132000");
        header.FirstRow = firstRow;
        header.RowCount = 1;
        header.Seq = seq;
        return header;
    }
    tDocRow Row(uint16_t seq, const std::string& kind, const std::string& item, double quantity, double price) {
        tDocRow row = TestDocRow(seq, kind, item, quantity, price, quantity * price);
        row.Warehouse.Set("00111");
        return row;
    }

    // The stock as SetUp wrote it; tests work out the expected stock from this and not from the
    // file.
    std::vector<tStockItem> items;
    int savedPageLines = 0;
};

TEST_F(ConsignmentTest, ReceivedNotesBecomeReceiptsTheStoreFileAndInvoicingLines) {
    // One file with three partners. Only the rudex section makes documents, and its heading is in
    // small letters on purpose of the test data: the name must match regardless of case. Two of
    // its four notes make no document but still have to reach the store file.
    std::vector<std::string> lines{
        "*QUARN",
        Note("0000001", "15012026", "1234", "000100"),
        "*rudex",
        Note("0000002", "16012026", "1234", "000000"),
        Note("0000003", "16012026", "9999", "000200"),
        Note("0000004", "17012026", "1234", "000250", "1AB 2345", "\xAC" "erven\xA0 uhli"),
        Note("0000005", "18012026", "5678", "001000", "2CD 6789", "kr"),
        "*XYZ",
        Note("0000006", "19012026", "1234", "000300"),
    };
    std::string received;
    // Line ends alternate between CR LF and LF; both must be read, and the files written out must
    // have CR LF throughout.
    for (std::size_t i = 0; i < lines.size(); ++i) received += lines[i] + (i % 2 ? "\n" : "\r\n");
    Outside("PRIJ/dl0117.txt", received);
    Run("bPrijRun", {"12"});

    // Two documents of one row each, numbered from 120000; the unknown item and the line of
    // quantity 0 make none.
    std::vector<tDocHeader> headers = Headers();
    ASSERT_EQ(headers.size(), 3u) << ::testing::PrintToString(log.Log);
    // The quantity "000250" has two decimals, so 2.5 at the stock price of 100 gives 250. The
    // vehicle loses its blank and the text follows it directly, converted from code page 852 to
    // 1250: 0xAC becomes 0xC8 and 0xA0 becomes 0xE1.
    EXPECT_EQ(BytesOf(headers[1]), BytesOf(Document("100", "120000", "170126", "0000004",
                                                    "1AB2345\xC8" "erven\xE1 uhli", 2, 8, 250)));
    EXPECT_EQ(BytesOf(headers[2]), BytesOf(Document("100", "120001", "180126", "0000005", "2CD6789kr", 3, 9, 500)));
    std::vector<tDocRow> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(BytesOf(rows[2]), BytesOf(Row(8, "100", "000001234", 2.5, 100)));
    EXPECT_EQ(BytesOf(rows[3]), BytesOf(Row(9, "100", "000005678", 10, 50)));
    // 5 + 2.5 = 7.5 worth 750, and 20 + 10 = 30 worth 1500. Comparing the whole file also shows
    // that no other field of the items has changed.
    tStockItem a = items[0], b = items[1];
    a.Quantity = 7.5;
    a.Value = 750.0;
    b.Quantity = 30.0;
    b.Value = 1500.0;
    EXPECT_EQ(ReadBytes("sk03.dta"), BytesOf(std::vector<tStockItem>{a, b}));
    tWarehouseState state = ReadState();
    EXPECT_EQ(state.LastReceiptNo.Get(), "120001");
    EXPECT_EQ(state.LastIssueNo.Get(), "210003");
    EXPECT_EQ(state.AccountingPending.Get(), "U ");
    EXPECT_EQ(state.DocCount, 1) << "no counts";

    // The RUDEX lines in the store file of the received file's name, the XYZ lines added to
    // invoicing, the QUARN lines dropped; the received file copied, then consumed.
    std::string store = "*rudex\r\n";
    // Indexes 3 to 6 are the notes under the rudex heading, passed on byte for byte, still in code
    // page 852.
    for (int i = 3; i <= 6; ++i) store += lines[static_cast<std::size_t>(i)] + "\r\n";
    EXPECT_EQ(OutsideBytes("KONS/dl0117.txt"), store);
    EXPECT_EQ(OutsideBytes("d2/sorfa.txt"), "earlier\r\n*XYZ\r\n" + lines[8] + "\r\n");
    EXPECT_FALSE(fs::exists(folder / "PRIJ" / "dl0117.txt"));
    EXPECT_EQ(Copies("PRIJ"), (std::map<std::string, std::string>{{"dl0117.txt", received}}));
    for (const auto& [name, bytes] : Files()) EXPECT_EQ(name.find(".sw"), std::string::npos) << name;
}

TEST_F(ConsignmentTest, NotesInThePartnersListAreIssuedAndTheStoreKeepsTheRest) {
    // Four notes for 1, 2, 0.5 and 3 units. The partner's list names the first three, so the last
    // one has to stay in the store.
    std::vector<std::string> store{"*RUDEX", Note("0000011", "05012026", "1234", "000100"),
                                   Note("0000012", "06012026", "5678", "000200"),
                                   Note("0000013", "07012026", "1234", "000050"),
                                   Note("0000014", "08012026", "1234", "000300")};
    std::string storeBytes;
    for (const std::string& line : store) storeBytes += line + "\r\n";
    Outside("KONS/dl0105.txt", storeBytes);
    // Four heading lines; 0000012 stands in field 7 only, 0000013 in the second of two fields; empty
    // lines are skipped.
    Outside("VYDEJ/vydej.csv", "h1\r\nh2\r\nh3\r\nh4\r\n\r\n;;\r\n\"x\";\"0000011\";\"\";\"\";\"\";\"\";\"\"\r\n"
                               "\"x\";\"\";\"\";\"\";\"\";\"\";\" 0000012 \"\r\n\"x\";\"0000013\"\r\n");
    // The empty string takes the proposed number, one above the last issue.
    Run("bVydejRun", {""});

    std::vector<tDocHeader> headers = Headers();
    ASSERT_EQ(headers.size(), 4u) << ::testing::PrintToString(log.Log);
    EXPECT_EQ(BytesOf(headers[1]), BytesOf(Document("200", "210004", "050126", "0000011", "1AB2345", 2, 8, 100)));
    EXPECT_EQ(headers[2].DocNo.Get(), "210005");
    EXPECT_EQ(headers[3].DocNo.Get(), "210006");
    // Two rows were there before and each issue adds one, so the three documents start at rows 2,
    // 3 and 4.
    EXPECT_EQ(headers[3].FirstRow, 4);
    std::vector<tDocRow> rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(BytesOf(rows[3]), BytesOf(Row(9, "200", "000005678", 2, 50)));
    std::vector<tStockItem> now = ReadItems();
    // 5 - 1 - 0.5 = 3.5, worth 350 at 100 each; the other item goes from 20 to 18.
    EXPECT_DOUBLE_EQ(double(now[0].Quantity), 3.5);
    EXPECT_DOUBLE_EQ(double(now[0].Value), 350);
    EXPECT_DOUBLE_EQ(double(now[1].Quantity), 18);
    EXPECT_EQ(ReadState().LastIssueNo.Get(), "210006");

    // The file is split in two under the same name: the note left over stays in the store, the
    // issued ones move to the invoicing folder, and each part keeps the partner's heading.
    EXPECT_EQ(OutsideBytes("KONS/dl0105.txt"), "*RUDEX\r\n" + store[4] + "\r\n");
    EXPECT_EQ(OutsideBytes("FAKT/dl0105.txt"),
              "*RUDEX\r\n" + store[1] + "\r\n" + store[2] + "\r\n" + store[3] + "\r\n");
    EXPECT_FALSE(fs::exists(folder / "VYDEJ" / "vydej.csv"));
    // The copy holds the store file as it was before the split, so the run can be traced back.
    EXPECT_EQ(Copies("KONS").at("dl0105.txt"), storeBytes);
    EXPECT_EQ(Copies("VYDEJ").size(), 1u);
}

// A list saved with another separator is one field a line: refused by its line rather than
// issuing nothing unsaid.
TEST_F(ConsignmentTest, AnIssueListLineWithoutItsNoteFieldRefusesTheRun) {
    Outside("KONS/dl0105.txt", "*RUDEX\r\n" + Note("0000011", "05012026", "1234", "000100") + "\r\n");
    Outside("VYDEJ/vydej.csv", "h1\r\nh2\r\nh3\r\nh4\r\n\r\n\"x\",\"0000011\",\"\"\r\n");
    std::map<std::string, std::string> before = Files();
    Run("bVydejRun", {});
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(Logged("Soubor vydej.csv, řádek 6: chybí pole"_cp)) << ::testing::PrintToString(log.Log);
}

TEST_F(ConsignmentTest, TheInvoicingListHasItsHeadingOnEveryPageAndConsumesItsFiles) {
    InstallReportFiles();
    // Short pages make even four notes run over a page break, so the repeated heading shows in the
    // golden file.
    gPageLines = 8;
    Outside("FAKT/dl0105.txt", "*RUDEX\r\n" + Note("0000011", "05012026", "1234", "000100") + "\r\n" +
                                   Note("0000012", "06012026", "5678", "002000", "2CD 6789") + "\n");
    Outside("FAKT/dl0106.txt", "*XYZ\r\n" + Note("0000013", "07012026", "1234", "000050") + "\r\n" +
                                   Note("0000014", "08012026", "1234", "012345") + "\r\n");
    Run("bFaktRun", {});
    std::ifstream in(folder / "Rudex.TXT", std::ios::binary);
    ExpectGolden(StreamBytes(in), "documents/rudex.txt");
    EXPECT_FALSE(fs::exists(folder / "FAKT" / "dl0105.txt"));
    EXPECT_FALSE(fs::exists(folder / "FAKT" / "dl0106.txt"));
    EXPECT_EQ(Copies("FAKT").size(), 2u);
}

// A power cut anywhere in the invoicing run, also with the folder's removals written back early,
// leaves each note in its file or in the report on the disk.
TEST_F(ConsignmentTest, APowerCutInTheInvoicingLeavesEachNoteInItsFileOrInTheReport) {
    InstallReportFiles();
    Outside("FAKT/dl0105.txt", "*RUDEX\r\n" + Note("0000011", "05012026", "1234", "000100") + "\r\n");
    Outside("FAKT/dl0106.txt", "*RUDEX\r\n" + Note("0000013", "07012026", "1234", "000050") + "\r\n");
    const std::vector<std::pair<std::string, std::string>> notes = {{"dl0105.txt", "0000011"},
                                                                     {"dl0106.txt", "0000013"}};
    int trials = 0;
    for (const fs::path& kept : {fs::path(), folder / "FAKT"}) {
        SCOPED_TRACE(kept.empty() ? "nothing written back early" : "the removals written back early");
        // The first function runs the invoicing with the power cut at the given point, the second
        // looks at what is left in the folder after it. The sweep returns how many trials it made.
        trials += SweepPowerCuts(
            folder, {},
            [&](int cut) { return RunWithPowerCut("01", {{folder}, cut, kept, {}}, [&] { Run("bFaktRun", {}); }); },
            [&](int) {
                // A cut before the report exists counts as an empty report, so each note must then
                // still be in its file.
                std::string report = fs::exists(folder / "Rudex.TXT") ? OutsideBytes("Rudex.TXT") : "";
                for (const auto& [file, note] : notes)
                    EXPECT_TRUE(fs::exists(folder / "FAKT" / file) || report.find("   " + note + "  ") != std::string::npos)
                        << note << " in neither place";
            });
    }
    RecordProperty("trials", trials);
}

TEST_F(ConsignmentTest, RefusedFilesChangeNothing) {
    std::string good = "*RUDEX\r\n" + Note("0000004", "17012026", "1234", "000250") + "\r\n";
    Outside("PRIJ/dl0117.txt", good);
    // Taken with the good file in place, so each case starts from a folder that would be received
    // without its change.
    std::map<std::string, std::string> fixture = Files();
    std::unique_ptr<tOtherHolder> other;
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::vector<std::string> numbers;
        std::string message;
    };
    // The bad line mostly follows a good note, so a refusal must hold back the good one too.
    // 29022027 fails because 2027 is not a leap year. The bad quantity stands on an unknown item,
    // which shows it is checked even where no document would come of it.
    std::vector<Case> cases{
        {"a bad date", [&] { Outside("PRIJ/dl0117.txt", good + Note("0000005", "32012026", "5678", "000100") + "\r\n"); },
         {"12"}, "Soubor dl0117.txt, řádek 3: chybné datum"},
        {"a zero date", [&] { Outside("PRIJ/dl0117.txt", good + Note("0000005", "00000000", "5678", "000100") + "\r\n"); },
         {"12"}, "Soubor dl0117.txt, řádek 3: chybné datum"},
        {"a day the month lacks", [&] { Outside("PRIJ/dl0117.txt", good + Note("0000005", "29022027", "5678", "000100") + "\r"); },
         {"12"}, "Soubor dl0117.txt, řádek 3: chybné datum"},
        {"a bad quantity",
         [&] { Outside("PRIJ/dl0117.txt", "*RUDEX\r\n" + Note("0000005", "17012026", "9999", "0001x0") + "\r\n"); },
         {"12"}, "Soubor dl0117.txt, řádek 2: chybné množství"},
        {"Esc at the number", [] {}, {}, ""},
        {"another user in the warehouses", [&] { other = std::make_unique<tOtherHolder>("SKxxx.DTA"); }, {"12"},
         "Ve skladech pracuje "},
        {"own headers with a byte added", [&] { WriteBytes(kDocHeaderFile, ByteAdded(ReadBytes(kDocHeaderFile))); },
         {"12"}, "Chybná délka souboru sk01h.dta"},
        {"own rows cut short", [&] { WriteBytes(kDocRowFile, LastByteCut(ReadBytes(kDocRowFile))); }, {"12"},
         "Chybná délka souboru sk01r.dta"},
        {"a link in place of the store file",
         [&] { fs::create_symlink(folder / "DATA" / "sk01h.dta", folder / "KONS" / "dl0117.txt"); }, {"12"},
         "Soubor D:\\KONS\\dl0117.txt není obyčejný soubor -> nelze provést"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Taken after prepare, since the case's own change must not count as a change by the run.
        std::map<std::string, std::string> before = Files();
        log.Log.clear();
        // The first Escape leaves the number prompt, the second closes the window.
        if (c.numbers.empty()) {
            tHeadless ui;
            ui.Click("bPrijRun").Key(vkEscape).Key(vkEscape);
            TfKonsig konsig;
            konsig.ShowModal();
        } else {
            Run("bPrijRun", c.numbers);
        }
        EXPECT_EQ(Files(), before);
        if (!c.message.empty()) {
            // The expected texts are written in UTF-8 here, while the log holds code page 1250.
            EXPECT_TRUE(Logged(Utf8ToCp1250(c.message))) << ::testing::PrintToString(log.Log);
        }
        // The other user's hold lasts through the run and is given up before the next case;
        // Restore then removes the link itself, not the file it points to.
        other.reset();
        Restore(fixture);
    }
}

// A note in code page 852 whose letters pair as UTF-8 does only by chance ("ěž" reads as U+0627)
// is received; the same note in UTF-8, whose text columns would part its letters, is refused.
TEST_F(ConsignmentTest, ANoteIsTakenForUtf8OnlyByLettersTheCodePageHolds) {
    std::map<std::string, std::string> fixture = Files();
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "852");
        Outside("PRIJ/dl0117.txt", "*RUDEX\r\n" + Note("0000004", "17012026", "1234", "000250", "1AB 2345",
                                                          utf8 ? "b\xC4\x9B\xC5\xBE" : "b\xD8\xA7") + "\r\n");
        std::map<std::string, std::string> before = Files();
        log.Log.clear();
        Run("bPrijRun", {"12"});
        if (utf8) {
            EXPECT_EQ(Files(), before);
            EXPECT_TRUE(Logged("Soubor D:\\PRIJ\\dl0117.txt je v kódování UTF-8, nelze převzít"_cp)) << ::testing::PrintToString(log.Log);
        } else {
            std::vector<tDocHeader> headers = Headers();
            ASSERT_EQ(headers.size(), 2u) << ::testing::PrintToString(log.Log);
            // The two bytes come out as 0xEC 0x9E, the same letters in code page 1250. Vehicle,
            // "b" and both letters make 10 characters, padded to 20.
            EXPECT_EQ(headers[1].Text.Get(), "1AB2345b\xEC\x9E" + std::string(10, ' '));
        }
        Restore(fixture);
    }
}

TEST_F(ConsignmentTest, NamesAndLinksFromOutsideAreNamedAndLeftAlone) {
    fs::create_directories(folder / "DATA" / "sec");
    // A note that could be received, so following the link would make a document and show up in
    // the comparison.
    Outside("DATA/sec/secret.txt", "*RUDEX\r\n" + Note("0000004", "17012026", "1234", "000250") + "\r\n");
    // On this host a backslash is an ordinary character, so this is one file inside PRIJ. Taken as
    // a path, its name would lead to the stock file, which Files also compares.
    Outside("PRIJ/..\\..\\DATA\\sk03.dta", "*RUDEX\r\n");
    fs::create_symlink(folder / "DATA" / "sec" / "secret.txt", folder / "PRIJ" / "link.txt");
    std::map<std::string, std::string> before = Files();
    Run("bPrijRun", {});
    EXPECT_EQ(Files(), before);
    // Files leaves links out, so the link needs a check of its own.
    EXPECT_TRUE(fs::is_symlink(folder / "PRIJ" / "link.txt"));
    EXPECT_TRUE(Logged("Soubor D:\\PRIJ\\..\\..\\DATA\\sk03.dta není obyčejný soubor"_cp));
    EXPECT_TRUE(Logged("Soubor D:\\PRIJ\\link.txt není obyčejný soubor"_cp));
}

TEST_F(ConsignmentTest, AListedFileOpensInTheEditorOrInTheBuiltInView) {
    // The editor gets its own arguments and the host path as one argument, through no shell.
    fs::path record = folder / "argv.txt", script = folder / "ed.sh";
    Outside("ed.sh", "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '[%s]' \"$a\"; done > '" + record.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    // The blank and the semicolon would break the name apart if a shell saw it.
    std::string path = (folder / "KONS" / "a b;c.txt").string();
    ::setenv("VISUAL", script.c_str(), 1);
    ::setenv("EDITOR", "false", 1);
    // VISUAL comes before EDITOR: if "false" were started instead, argv.txt would not be written.
    EXPECT_TRUE(StartTextEditor(path));
    EXPECT_EQ(OutsideBytes("argv.txt"), "[" + script.string() + "][" + path + "]");
    ::unsetenv("VISUAL");
    ::setenv("EDITOR", (script.string() + "  -R ").c_str(), 1);
    // EDITOR is split at blanks into program and arguments; the extra blanks must not make empty
    // arguments.
    EXPECT_TRUE(StartTextEditor(path));
    EXPECT_EQ(OutsideBytes("argv.txt"), "[" + script.string() + "][-R][" + path + "]");
    ::unsetenv("EDITOR");
    // With neither variable set there is no editor to start, and the caller is told so.
    EXPECT_FALSE(StartTextEditor(path));

    // Headless, a double click shows the file in the window's own read-only view.
    Outside("KONS/a b;c.txt", "*RUDEX\r\n0000011 zbytek\r\n");
    tHeadless ui;
    ui.DblClick("lbKons").ExpectTop("fKonsigText").Do([&] {
        EXPECT_TRUE(ui.ScreenContains("0000011 zbytek")) << ui.Dump();
    }).Key(vkEscape).ExpectTop("fKonsig").Key(vkEscape);
    TfKonsig konsig;
    konsig.ShowModal();
}

// A receive run in a workstation of its own, killed at the step or switch point when given.
int ReceiveIn(std::optional<tExchangeStep> step, std::optional<std::pair<tSwitchPoint, int>> switchPoint) {
    // The tests take status 0 as a run that ended without a message. The message sink and the kill
    // hook are set inside the workstation, so the kill ends that process and not the test.
    return ExitStatusOf(StartWorkstation("01", [&] {
        tRecordingMessages messages;
        SetMessageSink(&messages);
        KillExchangeAt(step, switchPoint);
        tHeadless ui;
        ui.Click("bPrijRun").Key(vkEnter).Key(vkEscape);
        TfKonsig konsig;
        konsig.ShowModal();
        return messages.Log.empty();
    }));
}

TEST_F(ConsignmentTest, AKilledRunLeavesEverythingBeforeOrAfterAndReceivesOnce) {
    Outside("PRIJ/dl0117.txt", "*RUDEX\r\n" + Note("0000004", "17012026", "1234", "000250") + "\r\n*XYZ\r\n" +
                                   Note("0000006", "19012026", "1234", "000300") + "\r\n");
    std::map<std::string, std::string> fixture = Files();
    // An undisturbed run gives the files each killed run is measured against; the check that they
    // differ from the start keeps "before" and "after" apart.
    ASSERT_EQ(ReceiveIn({}, {}), 0);
    std::map<std::string, std::string> after = Files();
    ASSERT_NE(after, fixture);
    // Each point sets either a step or a switch point, not both. committed says which side the
    // files must be on after recovery.
    struct Point {
        std::optional<tExchangeStep> step;
        std::optional<std::pair<tSwitchPoint, int>> switchPoint;
        bool committed;
    };
    // The line runs between Staged and Committed: killed up to Staged, the run is dropped; killed
    // from Committed on, recovery finishes it.
    std::vector<Point> points{{tExchangeStep::Locked, {}, false},
                              {tExchangeStep::Checked, {}, false},
                              {tExchangeStep::BackedUp, {}, false},
                              {{}, {{tSwitchPoint::Staged, 0}}, false},
                              {{}, {{tSwitchPoint::Committed, 0}}, true},
                              {{}, {{tSwitchPoint::Renamed, 2}}, true},
                              {{}, {{tSwitchPoint::Renamed, 5}}, true},
                              {{}, {{tSwitchPoint::TailDone, 0}}, true}};
    for (const Point& p : points) {
        // Adding 100 keeps switch points apart from steps in the trace, as both are printed as
        // plain numbers.
        SCOPED_TRACE(p.step ? static_cast<int>(*p.step) : 100 + static_cast<int>(p.switchPoint->first));
        Restore(fixture);
        ASSERT_EQ(ReceiveIn(p.step, p.switchPoint), kCrashedExit);
        // The next start or document entry finishes or drops the run.
        ASSERT_EQ(ExitStatusOf(StartWorkstation("01", [] { RecoverExchangeRun(); })), 0);
        // A committed run must be complete after recovery alone. Receiving again is tried only for
        // a dropped run, whose note file is back in place.
        if (p.committed) {
            EXPECT_EQ(Files(), after);
            continue;
        }
        EXPECT_EQ(Files(), fixture);
        ASSERT_EQ(ReceiveIn({}, {}), 0);
        EXPECT_EQ(Files(), after) << "received once";
    }
}

// The receive run cut by a power loss before each of its syncs and after its end, with nothing
// or the received file's folder's names (its removal) written back early: after the next
// start every note is received once (the files as after the run) or not at all (as before it,
// and a new run receives it), and no temporary is left in any folder.
TEST_F(ConsignmentTest, APowerCutLeavesEverythingBeforeOrAfterAndReceivesOnce) {
    Outside("PRIJ/dl0117.txt", "*RUDEX\r\n" + Note("0000004", "17012026", "1234", "000250") + "\r\n*XYZ\r\n" +
                                   Note("0000006", "19012026", "1234", "000300") + "\r\n");
    std::map<std::string, std::string> fixture = Files();
    ASSERT_EQ(ReceiveIn({}, {}), 0);
    std::map<std::string, std::string> after = Files();
    Restore(fixture);
    // Captured by reference below, so the value set at the start of each pass is the one the runs
    // use.
    fs::path kept;
    auto receive = [&](int cut) {
        return RunWithPowerCut("01", {{folder}, cut, kept, {}}, [] {
            tRecordingMessages messages;
            SetMessageSink(&messages);
            tHeadless ui;
            ui.Click("bPrijRun").Key(vkEnter).Key(vkEscape);
            TfKonsig konsig;
            konsig.ShowModal();
        });
    };
    int trials = 0;
    for (const fs::path& early : {fs::path(), folder / "PRIJ"}) {
        SCOPED_TRACE(early);
        kept = early;
        trials += SweepPowerCuts(folder, {}, receive, [&](int) {
            ASSERT_EQ(ExitStatusOf(StartWorkstation("01", [] { RecoverExchangeRun(); })), 0);
            // Fully received is one of the two allowed outcomes; anything else must equal the
            // starting files exactly, and a new run must then lead to the same result. A failed
            // ASSERT here leaves only this function, not the sweep.
            if (Files() == after) return;
            ASSERT_EQ(Files(), fixture);
            ASSERT_EQ(ReceiveIn({}, {}), 0);
            EXPECT_EQ(Files(), after) << "received once";
        });
    }
    RecordProperty("trials", trials);
}

}  // namespace
