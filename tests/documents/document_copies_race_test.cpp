// A storno's mark on its source against another workstation writing the same header.
#include "documents/document_copies.h"
#include "entry_fixture.h"
#include "runtime/locks.h"

#include <gtest/gtest.h>

namespace {

class StornoRaceTest : public tEntryTest {
protected:
    void TearDown() override {
        SetStornoMarkHook({});
        tEntryTest::TearDown();
    }
};

// The accounting link of workstation 02 sets "U" on receipt 4 after A has checked its storno
// and before A marks it: the mark is set on the header as it is on file then, so the "U" stays
// and the document is not accounted a second time.
TEST_F(StornoRaceTest, AnotherWorkstationsUStaysBesideTheStornoMark) {
    std::vector<tDocHeader> headers;
    for (int n = 1; n <= 4; ++n) {
        tDocHeader header = TestHeader("101", "PR004" + std::to_string(n), "100124", 25);
        header.FirstRow = n - 1;
        header.RowCount = 1;
        header.Seq = static_cast<uint16_t>(n);
        headers.push_back(header);
    }
    WriteBytes(kDocHeaderFile, BytesOf(headers));
    std::vector<tDocRow> rows;
    for (uint16_t n = 1; n <= 4; ++n) rows.push_back(TestDocRow(n, "101", "000000123", 2, 12.5, 25));
    WriteBytes(kDocRowFile, BytesOf(rows));
    SetMessageSink(&log);
    gAveragePrices = false;
    SetStornoMarkHook([] {
        EXPECT_TRUE(Finished(StartWorkstation("02", [] {
            return ChangeHeaderIndicator(kDocHeaderFile, 4, [](std::string& indicator) {
                indicator[0] = 'U';
                return true;
            });
        })));
    });
    tPreparedCopy copy = PrepareDocumentCopy(4, tCopyKind::Storno);
    ASSERT_TRUE(copy.Prepared) << Warnings();
    EXPECT_EQ(Headers().at(3).Indicator.Get(), "U S");
    EXPECT_EQ(copy.Header.Text.Get(), "STORNO PŘÍJ. PR0044 "_cp);
    // The preparation keeps nothing locked once it has returned.
    EXPECT_TRUE(Finished(StartWorkstation("03", [] {
        return LockHolder(DataPath("skmon.dta")).empty() && LockHolder(DataPath("sk03.dta")).empty() &&
               LockHolder(DataPath(kDocHeaderFile)).empty();
    })));
}

}  // namespace
