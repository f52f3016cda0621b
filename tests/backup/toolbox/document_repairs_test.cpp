// The repairs of posted documents field by field, the removal of a warehouse's documents, and
// the copies of documents from data root A to data root B, killed at every step of the switch.
#include "tests/backup/toolbox/document_repairs_fixture.h"

#include "runtime/file_switch.h"
#include "tests/runtime/workstations.h"

namespace {

// Header i gets FirstRow i * 10 and amount i, so its position can be read back from the file:
// header 749, at index 748, starts at 7490. The others share kind 201 and number V03000, which
// lets a test change one header and see it stand out.
std::vector<tDocHeader> NumberedHeaders(int count) {
    std::vector<tDocHeader> headers;
    for (int i = 1; i <= count; ++i) {
        tDocHeader header = RepairHeader("201", "V03000", i * 10, 1, i);
        headers.push_back(header);
    }
    return headers;
}

}  // namespace

// The repair picks headers by their position in the file, not by content. With 749 headers there
// is nothing to shift and the file stays byte for byte the same. With 751, headers 750 and 751
// move by 1019 rows (7500 becomes 8519) and the returned count is 2.
TEST_F(tDocumentRepairsTest, RowShiftStartsAtHeader750) {
    WriteBytes(kDocHeaderFile, BytesOf(NumberedHeaders(749)));
    std::string before = ReadBytes(kDocHeaderFile);
    EXPECT_EQ(ShiftFirstRows(kDocHeaderFile), 0);
    EXPECT_EQ(ReadBytes(kDocHeaderFile), before);

    WriteBytes(kDocHeaderFile, BytesOf(NumberedHeaders(751)));
    EXPECT_EQ(ShiftFirstRows(kDocHeaderFile), 2);
    std::vector<tDocHeader> headers = Headers();
    EXPECT_EQ(int32_t(headers[748].FirstRow), 7490);
    EXPECT_EQ(int32_t(headers[749].FirstRow), 7500 + 1019);
    EXPECT_EQ(int32_t(headers[750].FirstRow), 7510 + 1019);
}

// Positions 37 to 178 are 142 headers. Header 38 carries a P number and is passed over, hence the
// count 141. V03000 becomes V00743, which is 2257 lower. Indexes 35 and 178 are the neighbours
// just outside the range and must keep their number.
TEST_F(tDocumentRepairsTest, IssueNumbersAreLoweredOnlyInHeaders37To178) {
    std::vector<tDocHeader> headers = NumberedHeaders(180);
    headers[37].DocNo.Set("P03000");  // header 38: not an issue number
    WriteBytes(kDocHeaderFile, BytesOf(headers));
    EXPECT_EQ(LowerIssueNumbers(kDocHeaderFile), 141);
    headers = Headers();
    EXPECT_EQ(headers[35].DocNo.Get(), "V03000");
    EXPECT_EQ(headers[36].DocNo.Get(), "V00743");
    EXPECT_EQ(headers[37].DocNo.Get(), "P03000");
    EXPECT_EQ(headers[177].DocNo.Get(), "V00743");
    EXPECT_EQ(headers[178].DocNo.Get(), "V03000");
}

// The repairs run one after another on the same header file, so each step starts from what the one
// before it wrote. Moving a step changes the expected values of the later ones.
TEST_F(tDocumentRepairsTest, HeaderFieldRepairs) {
    // FirstRow counts the rows before the document: 0 with two rows means rows 1 and 2, and 2 with
    // one row means row 3. The second header has no rows at all.
    std::vector<tDocHeader> headers{RepairHeader("101", "PR0001", 0, 2, 99), RepairHeader("201", "VY0001", 2, 0, 7),
                                    RepairHeader("201", "VY0002", 2, 1, 1)};
    headers[1].DebitAccount.Set("501000");
    headers[2].Warehouse.Set("15000");
    WriteBytes(kDocHeaderFile, BytesOf(headers));
    WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{TestDocRow(1, "101", "000000001", 1, 1, 10.25),
                                                         TestDocRow(1, "101", "000000002", 1, 1, 0.5),
                                                         TestDocRow(3, "201", "000000003", 1, 1, 4)}));

    // The header amount is replaced by the sum of its rows: 10.25 + 0.5 = 10.75 instead of 99, and
    // 4 instead of 1.
    RecountHeaderAmounts(kDocHeaderFile, kDocRowFile);
    std::vector<tDocHeader> after = Headers();
    EXPECT_DOUBLE_EQ(after[0].Amount, 10.75);
    EXPECT_DOUBLE_EQ(after[1].Amount, 7);  // no rows: kept
    EXPECT_DOUBLE_EQ(after[2].Amount, 4);

    // A header with debit account 501000 moves to 504000 and its kind turns from 201 to 202. The
    // third header is also of kind 201 but was not given that account, so the count is 1.
    EXPECT_EQ(MoveCostAccount(kDocHeaderFile), 1);
    after = Headers();
    EXPECT_EQ(after[1].DebitAccount.Get(), "504000");
    EXPECT_EQ(after[1].MovementKind.Get(), "202");
    EXPECT_EQ(after[0].MovementKind.Get(), "101");

    // The list holds header numbers counted from 1, so 2 means the header at index 1. The flags
    // become three blanks and the first header keeps its own.
    ClearUsedFlags(kDocHeaderFile, {2});
    after = Headers();
    EXPECT_EQ(after[0].Indicator.Get(), "U  ");
    EXPECT_EQ(after[1].Indicator.Get(), "   ");

    // The last header belongs to warehouse 15000: only the kept ones stay, in their order.
    EXPECT_EQ(RemoveWarehouseDocuments(kDocHeaderFile), 1);
    after = Headers();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].DocNo.Get(), "PR0001");
    EXPECT_EQ(after[1].DocNo.Get(), "VY0001");
    // A second removal finds nothing more to take out, returns 0 and must leave the file byte for
    // byte as it was.
    std::string kept = ReadBytes(kDocHeaderFile);
    EXPECT_EQ(RemoveWarehouseDocuments(kDocHeaderFile), 0);
    EXPECT_EQ(ReadBytes(kDocHeaderFile), kept);
}

// Kinds 101 and 201 go to the receipts and issues, while kind 301 adds to neither sum and is
// reported in OtherKinds.
TEST_F(tDocumentRepairsTest, WarehouseTotalsByKind) {
    std::vector<tDocHeader> headers{RepairHeader("101", "PR0001", 0, 0, 1500.5), RepairHeader("201", "VY0001", 0, 0, 500),
                                    RepairHeader("301", "PC0001", 0, 0, 3), RepairHeader("101", "PR0002", 0, 0, 8)};
    // The fourth header keeps warehouse 00001, so its 8 must stay out of the receipts, which would
    // otherwise be 1508.5.
    for (int i = 0; i < 3; ++i) headers[i].Warehouse.Set("10293");
    tWarehouseTotals totals = WarehouseTotals(headers);
    EXPECT_DOUBLE_EQ(totals.Receipts, 1500.5);
    EXPECT_DOUBLE_EQ(totals.Issues, 500);
    EXPECT_EQ(totals.OtherKinds, std::vector<int32_t>{3});
    // The last figure is receipts less issues, 1500.50 - 500.00 = 1000.50. For no headers the
    // amounts print as blanks of the same width, not as zeros.
    EXPECT_EQ(WarehouseTotalsText(totals), "P:      1 500.50    V:         500.00       1 000.50 ");
    EXPECT_EQ(WarehouseTotalsText(WarehouseTotals({})), "P:" + std::string(15, ' ') + "   V: " + std::string(30, ' '));
}

// The row amount is quantity times stock price, rounded to two places: 1.2 * 10.005 = 12.006 gives
// 12.01. The header then takes the sum of its rows, 12.01 + 6 = 18.01, so a row whose item is
// missing still counts with its old amount. The expected values pass through Real6 because that
// type cannot hold such decimals exactly.
TEST_F(tDocumentRepairsTest, RepricedRowsTakeTheStockPriceRounded) {
    tStockItem item = TestItem("00001", "000000001", "Hřebík"_cp, 0);
    item.Price = 10.005;
    WriteItems({item});
    WriteBytes(kDocHeaderFile, BytesOf(std::vector<tDocHeader>{RepairHeader("101", "PR0001", 0, 2, 99)}));
    WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{TestDocRow(1, "101", "000000001", 1.2, 1, 1),
                                                         TestDocRow(1, "101", "000000009", 2, 3, 6)}));
    std::vector<std::string> missing = RepriceDocumentRows(kDocHeaderFile, kDocRowFile, "sk03.dta");
    EXPECT_EQ(missing, std::vector<std::string>{"není pol. 00001 000000009"_cp});
    std::vector<tDocRow> rows = Rows();
    EXPECT_DOUBLE_EQ(rows[0].Price, double(Real6(10.005)));
    EXPECT_EQ(double(rows[0].Amount), double(Real6(12.01)));
    EXPECT_DOUBLE_EQ(rows[1].Amount, 6);  // the missing item's row keeps its price and amount
    EXPECT_EQ(double(Headers()[0].Amount), double(Real6(18.01)));
}

// Blank lines, zero and negative numbers are skipped without an error. More than 100 numbers
// refuse the list with a message in error, whereas a file that is not there throws tIoError.
TEST_F(tDocumentRepairsTest, ReturnListOfPositiveNumbers) {
    std::ofstream(Root("SKA", "ztorna.txt")) << "12\r\n\r\n-3\r\n0\r\n15\r\n";
    std::vector<int32_t> numbers;
    std::string error;
    ASSERT_TRUE(ReadReturnList(ProgPath("SKA\\ztorna.txt"), numbers, error));
    EXPECT_EQ(numbers, (std::vector<int32_t>{12, 15}));

    std::ofstream list(Root("SKA", "ztorna.txt"));
    for (int i = 1; i <= 101; ++i) list << i << "\r\n";
    // The stream must be closed before the list is read, or its last lines could still sit in the
    // buffer and the count would fall short of 101.
    list.close();
    EXPECT_FALSE(ReadReturnList(ProgPath("SKA\\ztorna.txt"), numbers, error));
    EXPECT_EQ(error, "Soubor ztorna.txt obsahuje 101 čísel dokladů, víc než 100 - nic se nepřeneslo"_cp);
    EXPECT_THROW(ReadReturnList(ProgPath("SKA\\chybi.txt"), numbers, error), tIoError);

    std::vector<tDocHeader> headers{RepairHeader("100", "000012", 0, 0, 1), RepairHeader("101", "000012", 0, 0, 1),
                                    RepairHeader("100", "000013", 0, 0, 1), RepairHeader("100", "000015", 0, 0, 1)};
    // The result holds header positions counted from 1. Header 2 has the listed number 12 but kind
    // 101, and header 3 has number 13, which is not listed, so 1 and 4 remain. Numbers compare by
    // value: 000012 matches 12.
    EXPECT_EQ(ListedReceipts(headers, {12, 15}), (std::vector<int32_t>{1, 4}));
}

// Both roots are written anew for each test. Root B already holds one header and one row, so
// copied documents start at header 2 and row 2 there.
class tRootCopyTest : public tDocumentRepairsTest {
protected:
    void SetUp() override {
        tDocumentRepairsTest::SetUp();
        // Root A: three documents; root B: one of its own.
        tDocHeader first = RepairHeader("100", "000012", 0, 1, 100);
        tDocHeader second = RepairHeader("100", "000013", 1, 2, 30);
        tDocHeader third = RepairHeader("201", "000014", 3, 1, 4);
        WriteRoot("SKA", "SK01H.dta", BytesOf(std::vector<tDocHeader>{first, second, third}));
        WriteRoot("SKA", "SK01R.dta",
                  BytesOf(std::vector<tDocRow>{TestDocRow(1, "100", "000000001", 5, 20, 100),
                                               TestDocRow(2, "100", "000000001", 1, 10, 10),
                                               TestDocRow(2, "100", "000000002", 2, 10, 20),
                                               TestDocRow(3, "201", "000000001", 1, 4, 4)}));
        WriteRoot("SKB", "SK01H.dta", BytesOf(RepairHeader("101", "PR0001", 0, 1, 1)));
        WriteRoot("SKB", "SK01R.dta", BytesOf(TestDocRow(1, "101", "000000001", 1, 1, 1)));
        // Root B knows item 000000001 but not 000000002. Repricing document 2 therefore meets one
        // row with a price and one without.
        tStockItem item = TestItem("00001", "000000001", "Cihla", 0);
        item.Price = 3.333;
        WriteRoot("SKB", "SK03.dta", ItemsBytes({item}));
    }
    std::vector<tDocHeader> HeadersB() { return RecordsOf<tDocHeader>(ReadRoot("SKB", "SK01H.dta")); }
    std::vector<tDocRow> RowsB() { return RecordsOf<tDocRow>(ReadRoot("SKB", "SK01R.dta")); }
};

// The marks are given as 3, 2 but the documents arrive in the order of root A. FirstRow is counted
// in root B: one row is there already, so document 2 gets 1, and its two rows put document 3 at 3.
TEST_F(tRootCopyTest, MarkedDocumentsAreAppendedAsTheyAre) {
    EXPECT_TRUE(CopyDocuments(DocumentRoot("SKA"), DocumentRoot("SKB"), {3, 2}, tRootCopy::AsIs).empty());
    std::vector<tDocHeader> headers = HeadersB();
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[1].DocNo.Get(), "000013");
    EXPECT_EQ(int32_t(headers[1].FirstRow), 1);
    EXPECT_EQ(headers[1].Indicator.Get(), "U  ");
    EXPECT_EQ(headers[1].DocDate.Get(), "150124");
    EXPECT_EQ(headers[2].DocNo.Get(), "000014");
    EXPECT_EQ(int32_t(headers[2].FirstRow), 3);
    std::string rowsA = ReadRoot("SKA", "SK01R.dta");
    // The first 40 bytes are the one row that was in root B before. The rest must equal the rows
    // of root A after its first document, byte for byte.
    EXPECT_EQ(ReadRoot("SKB", "SK01R.dta").substr(40), rowsA.substr(40));
}

// Both modes give the copy the date 280612 and clear its flags, unlike a copy as it is. Negating
// turns quantity and amounts but leaves the price: -5 * 20 = -100.
TEST_F(tRootCopyTest, ListedReceiptsAreNegatedOrRepriced) {
    ASSERT_TRUE(CopyDocuments(DocumentRoot("SKA"), DocumentRoot("SKB"), {1}, tRootCopy::Negated).empty());
    tDocHeader negated = HeadersB().at(1);
    EXPECT_DOUBLE_EQ(negated.Amount, -100);
    EXPECT_EQ(negated.DocDate.Get(), "280612");
    EXPECT_EQ(negated.Indicator.Get(), "   ");
    tDocRow row = RowsB().at(1);
    EXPECT_DOUBLE_EQ(row.Quantity, -5);
    EXPECT_DOUBLE_EQ(row.Amount, -100);
    EXPECT_DOUBLE_EQ(row.Price, 20);

    // This copy lands behind the negated one, so its header is at index 2 and its FirstRow is 2.
    // Row one becomes 1 * 3.333 = 3.33. The item missing in root B is reported, yet its row is
    // still copied with price and amount 0, leaving 3.33 for the header.
    std::vector<std::string> missing = CopyDocuments(DocumentRoot("SKA"), DocumentRoot("SKB"), {2}, tRootCopy::Repriced);
    EXPECT_EQ(missing, std::vector<std::string>{"neni polozka 00001 000000002"});
    tDocHeader repriced = HeadersB().at(2);
    EXPECT_EQ(int32_t(repriced.FirstRow), 2);
    EXPECT_EQ(double(repriced.Amount), double(Real6(3.33)));
    EXPECT_EQ(repriced.DocDate.Get(), "280612");
    std::vector<tDocRow> rows = RowsB();
    EXPECT_EQ(double(rows.at(2).Amount), double(Real6(3.33)));
    EXPECT_DOUBLE_EQ(rows.at(3).Price, 0);
    EXPECT_DOUBLE_EQ(rows.at(3).Amount, 0);
}

// The row file is gone while the header file is there. The error has to come before the headers
// are touched, or root B would list a document without rows.
TEST_F(tRootCopyTest, AMissingRootEndsTheCopyUnchanged) {
    std::filesystem::remove(Root("SKB", "SK01R.dta"));
    std::string headers = ReadRoot("SKB", "SK01H.dta");
    EXPECT_THROW(CopyDocuments(DocumentRoot("SKA"), DocumentRoot("SKB"), {1}, tRootCopy::AsIs), tIoError);
    EXPECT_EQ(ReadRoot("SKB", "SK01H.dta"), headers);
}

// Killed at every step of its switch, the copy leaves root B with its old files or the new
// ones, never a mixture, and the next run clears its temporaries from root B.
TEST_F(tRootCopyTest, AKilledCopyLeavesTheOldOrTheNewRoot) {
    std::map<std::string, std::string> oldB = FolderFiles(folder / "PROG" / "SKB");
    ASSERT_TRUE(CopyDocuments(DocumentRoot("SKA"), DocumentRoot("SKB"), {1, 2}, tRootCopy::AsIs).empty());
    std::map<std::string, std::string> newB = FolderFiles(folder / "PROG" / "SKB");
    // Each pair is a point of the switch and the index reported with it. Renamed comes with 0 and
    // 1, so a kill between the two renames is covered.
    std::vector<std::pair<tSwitchPoint, int>> points{{tSwitchPoint::RunStep, 0}, {tSwitchPoint::RunStep, 1},
                                                     {tSwitchPoint::Staged, 0},  {tSwitchPoint::Committed, 0},
                                                     {tSwitchPoint::Renamed, 0}, {tSwitchPoint::Renamed, 1},
                                                     {tSwitchPoint::TailDone, 0}};
    for (const auto& point : points) {
        SCOPED_TRACE(static_cast<int>(point.first) * 10 + point.second);
        // Every round must start from the old root. Without this a copy would append to an already
        // switched root, and the result would match neither snapshot.
        RestoreFolder(folder / "PROG" / "SKB", oldB);
        pid_t child = StartWorkstation("02", [&] {
            // The hook is set inside the child process, so the test itself survives. _exit ends
            // the child at once, without destructors or flushing, much as a kill would.
            SetFileSwitchHook([point](tSwitchPoint at, int index) {
                if (at == point.first && index == point.second) ::_exit(kCrashedExit);
            });
            CopyDocuments(DocumentRoot("SKA"), DocumentRoot("SKB"), {1, 2}, tRootCopy::AsIs);
            return true;
        });
        // This status shows that the chosen point was reached. A copy that ran to its end would
        // leave the loop testing nothing.
        ASSERT_EQ(ExitStatusOf(child), kCrashedExit);
        RecoverRootCopy();
        std::map<std::string, std::string> found = FolderFiles(folder / "PROG" / "SKB");
        // The maps cover the whole folder, so a temporary left behind fails the comparison just as
        // a mixture of old and new files does.
        EXPECT_TRUE(found == oldB || found == newB);
    }
}
