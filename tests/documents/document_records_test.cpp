/*
 * Pins the byte layout of document records and the rules that tie a header to its rows. Records
 * are built with the fixture's helpers, then compared as raw bytes or written to the data folder
 * and read through the functions under test. Warnings are read from the fixture's log, which is
 * cleared before a further call whose messages are checked.
 */
#include "documents/document_records.h"

#include "documents_fixture.h"

#include <gtest/gtest.h>

namespace {

class DocumentRecordsTest : public tDocumentsTest {};

TEST_F(DocumentRecordsTest, APostedRowHasTheSuitesBytes) {
    tDocRow row = TestDocRow(2, "101", "000000123", 4, 13, 50);
    // Numbers stand low byte first and texts follow their length byte. Reals take six bytes, led
    // by the exponent plus 129: 4 is 1.0 × 2², giving 83, and 13 is 1.625 × 2³, giving 84 with 50
    // in the last byte.
    EXPECT_TRUE(SameBytes(BytesOf(row), Hex("02 00 05\"00001\" 03\"101\" 09\"000000123\" 83 00 00 00 00 00 "
                                   "84 00 00 00 00 50 86 00 00 00 00 48")));
    tDocHeader header = TestHeader("101", "PR0042", "150124", 60);
    header.FirstRow = 3;
    header.RowCount = 2;
    header.Seq = 2;
    // Only the tail from byte 106 is compared: a text of three blanks, FirstRow in four bytes,
    // then RowCount and Seq, both 2, in two bytes each.
    EXPECT_TRUE(SameBytes(BytesOf(header).substr(106), Hex("03\"   \" 03 00 00 00 02 00 02 00")));
    EXPECT_TRUE(SameBytes(BytesOf(EmptyEditRow()).substr(0, 16), Hex("09\"000000000\" 00 00 00 00 00 00")));
}

TEST_F(DocumentRecordsTest, AHeaderFindsItsRowsAndIsCutAtTheFilesEnd) {
    struct Case {
        int32_t first;
        uint16_t count;
        int32_t rowsInFile;
        int32_t from, to;
        bool clipped;
    };
    // Ranges are 1-based and inclusive: FirstRow 3 with two rows gives 4 to 5. No rows gives 1 to
    // 0, which a loop passes over. Four rows from 4 would reach 7 and are cut to 5, and a start
    // past the end keeps First at 10, above Last.
    for (const Case& c : std::vector<Case>{{3, 2, 5, 4, 5, false},
                                           {0, 0, 5, 1, 0, false},
                                           {3, 4, 5, 4, 5, true},
                                           {9, 2, 5, 10, 5, true}}) {
        tDocHeader header = TestHeader("101", "PR0001", "010124");
        header.FirstRow = c.first;
        header.RowCount = c.count;
        log.Log.clear();
        // The file name and record number given here are the ones the expected warning names.
        tRowRange range = HeaderRows(header, c.rowsInFile, {kDocHeaderFile, 2});
        EXPECT_EQ(range.First, c.from) << c.first;
        EXPECT_EQ(range.Last, c.to) << c.first;
        EXPECT_EQ(range.Clipped, c.clipped) << c.first;
        EXPECT_EQ(log.Log, c.clipped ? std::vector<std::string>{"warning: " + "Soubor sk01h.dta, věta 2: řádky mimo soubor řádků"_cp}
                                     : std::vector<std::string>{})
            << c.first;
    }
}

TEST_F(DocumentRecordsTest, SequencesStartAtOneAndWrapToZero) {
    EXPECT_EQ(NextHeaderSequence(kDocHeaderFile), 1);  // no file
    WriteBytes(kDocHeaderFile, "");
    EXPECT_EQ(NextHeaderSequence(kDocHeaderFile), 1);
    tDocHeader header = TestHeader("201", "VY0001", "010124");
    header.Seq = 7;
    tDocHeader last = header;
    // The next number follows the last record, not the 7 before it, and 65535 + 1 wraps to 0 in
    // sixteen bits.
    last.Seq = 65535;
    WriteBytes(kDocHeaderFile, BytesOf(header) + BytesOf(last));
    EXPECT_EQ(NextHeaderSequence(kDocHeaderFile), 0);
    WriteBytes(kDocRowFile, std::string(3 * sizeof(tDocRow) + 17, 'x'));
    EXPECT_EQ(RecordsIn(kDocRowFile, sizeof(tDocRow)), 3);  // a torn record does not count
}

TEST_F(DocumentRecordsTest, AShortWarehouseStateIsReportedAndLeftAlone) {
    tWarehouseState state;
    EXPECT_FALSE(ReadWarehouseState(state));
    EXPECT_TRUE(Logged("sk02.dta"));
    WriteBytes(kWarehouseStateFile, std::string(40, 'x'));
    log.Log.clear();
    EXPECT_FALSE(ReadWarehouseState(state));
    EXPECT_TRUE(Logged("40"));
    // A failed read must leave the file's bytes as they were.
    EXPECT_EQ(ReadBytes(kWarehouseStateFile), std::string(40, 'x'));
    WriteBytes(kWarehouseStateFile, BytesOf(NewWarehouseState()));
    ASSERT_TRUE(ReadWarehouseState(state));
    EXPECT_EQ(state.ClosingNo.Get(), "001");
}

TEST_F(DocumentRecordsTest, ZeroRowsHaveAnItemAndNoQuantityNorAmount) {
    // The empty row has no quantity either, but its item number is all zeros, so it does not
    // count.
    EXPECT_FALSE(IsZeroRow(EmptyEditRow()));
    // The price of 5 plays no part; only quantity and amount have to be zero.
    EXPECT_TRUE(IsZeroRow(TestEditRow("000000123", 0, 5, 0)));
    EXPECT_FALSE(IsZeroRow(TestEditRow("000000123", 0, 5, 1)));
    EXPECT_FALSE(IsZeroRow(TestEditRow("000000123", 1, 5, 0)));
}

}  // namespace
