/*
 * Checks how a document number is counted on and when a prepared document must take a new one.
 * CheckDocumentNumber compares the header's number and a snapshot of both series with the stored
 * warehouse state; on a clash it rewrites the number, warns and brings the snapshot up to date.
 * The tests therefore look at the result, the header, the log and the snapshot together.
 */
#include "documents/numbering.h"

#include "documents_fixture.h"

#include <gtest/gtest.h>

namespace {

// The first two characters are the prefix and the count fills four places, padded with blanks on
// the left: PR0041 gives "PR  42". A number with no count, such as "12", starts at 1. Filling with
// zeros is a separate step, done by ZeroFilledNumber.
TEST(DocumentNumbering, TheNextNumberKeepsThePrefix) {
    struct Case {
        std::string last, next;
    };
    for (const Case& c : std::vector<Case>{{"PR0041", "PR  42"},
                                           {"000000", "00   1"},
                                           {"PR9999", "PR1000"},
                                           {"VY 123", "VY 124"},
                                           {"12", "12   1"}})
        EXPECT_EQ(NextDocumentNumber(c.last), c.next) << c.last;
    EXPECT_EQ(ZeroFilledNumber("PR  42"), "PR0042");
}

class NumberCheckTest : public tDocumentsTest {};

// Kinds 101 and 150 follow the receipt series, 201 the issue series, and 301 neither. With the
// state at PR0042 and VY0010, a receipt PR0043 stays although the issue series has moved since the
// snapshot.
TEST_F(NumberCheckTest, OnlyTheDocumentsOwnSeriesRenumbersIt) {
    tWarehouseState state = NewWarehouseState();
    state.LastReceiptNo.Set("PR0042");
    state.LastIssueNo.Set("VY0010");
    struct Case {
        std::string kind, number, snapshotReceipt, snapshotIssue;
        bool renumbered;
        std::string after, message;
    };
    for (const Case& c : std::vector<Case>{
             {"101", "PR0042", "PR0041", "VY0010", true, "PR0043", "Pozor změna čísla příjemky"},
             {"150", "VY0010", "PR0041", "VY0010", true, "PR0043", "Pozor změna čísla příjemky"},
             {"101", "PR0043", "PR0042", "VY0009", false, "PR0043", ""},
             {"201", "VY0011", "PR0041", "VY0010", false, "VY0011", ""},
             {"201", "VY0010", "PR0042", "VY0009", true, "VY0011", "Pozor změna čísla výdejeky"},
             // Resumed after another workstation posted its number: the snapshot, taken at the
             // resumption, shows no move, but the series has reached the number.
             {"101", "PR0042", "PR0042", "VY0010", true, "PR0043", "Pozor změna čísla příjemky"},
             {"101", "PR  40", "PR0042", "VY0010", true, "PR0043", "Pozor změna čísla příjemky"},
             {"201", "VY0007", "PR0042", "VY0010", true, "VY0011", "Pozor změna čísla výdejeky"},
             {"101", "XX0001", "PR0042", "VY0010", false, "XX0001", ""},
             // A receipt made from an issue keeps the issue's number; it is outside the series.
             {"150", "PR0005", "PR0042", "VY0010", false, "PR0005", ""},
             {"301", "PC0001", "PR0001", "VY0001", false, "PC0001", ""}}) {
        // The state is written anew so that no case depends on the one before it.
        WriteState(state);
        tDocHeader header = TestHeader(c.kind, c.number, "150124");
        tNumberSnapshot snapshot{c.snapshotReceipt, c.snapshotIssue};
        log.Log.clear();
        EXPECT_EQ(CheckDocumentNumber(header, snapshot), c.renumbered) << c.kind << c.number;
        EXPECT_EQ(header.DocNo.Get(), c.after) << c.kind << c.number;
        if (c.renumbered) {
            EXPECT_EQ(log.Log, std::vector<std::string>{"warning: " + Utf8ToCp1250(c.message)});
            // Both series are refreshed, not only the one that renumbered the document.
            EXPECT_EQ(snapshot.LastReceiptNo, "PR0042");
            EXPECT_EQ(snapshot.LastIssueNo, "VY0010");
        } else {
            EXPECT_TRUE(log.Log.empty());
        }
    }
}

// The snapshot lags behind the document's number on purpose. The unreadable file must also stay
// byte for byte as it was, not be replaced by a fresh state.
TEST_F(NumberCheckTest, AnUnreadableStateRenumbersNothing) {
    WriteBytes(kWarehouseStateFile, std::string(40, 'x'));
    tDocHeader header = TestHeader("101", "PR0042", "150124");
    tNumberSnapshot snapshot{"PR0041", "VY0001"};
    EXPECT_FALSE(CheckDocumentNumber(header, snapshot));
    EXPECT_EQ(header.DocNo.Get(), "PR0042");
    EXPECT_EQ(ReadBytes(kWarehouseStateFile), std::string(40, 'x'));
}

}  // namespace
