// The exclusion of documents from the coming closing (SKDATA 3): the refusals, the exclusion by
// dates after the last revaluation, and the accounting-pending mark of sk02.dta afterwards.
#include "tests/shell/stock_closing_fixture.h"
#include "tests/wrong_length.h"

namespace {

struct tExclusionDoc {
    std::string Kind, Flag, Date, Debit;
};

class DocumentExclusionTest : public StockClosingTest {
protected:
    // Eight documents, the revaluation at record 3.
    void WriteDocuments(const std::vector<tExclusionDoc>& docs) {
        std::vector<tDocHeader> headers;
        std::vector<tDocRow> rows;
        for (const tExclusionDoc& doc : docs) {
            uint16_t seq = static_cast<uint16_t>(headers.size() + 1);
            tClosingDoc closing{doc.Kind, "DX" + std::to_string(1000 + seq), doc.Flag, "000000001", 1, 1};
            tDocHeader header = ClosingHeader(closing, static_cast<int32_t>(rows.size()), seq);
            header.DocDate.Set(doc.Date);
            header.DebitAccount.Set(doc.Debit);
            headers.push_back(header);
            rows.push_back(ClosingRow(closing, seq));
        }
        WriteBytes(Data / "sk01h.dta", Bytes(headers));
        WriteBytes(Data / "sk01r.dta", Bytes(rows));
    }
    std::string Flags() {
        std::string flags;
        for (const tDocHeader& header : Records<tDocHeader>(ReadBytes(Data / "sk01h.dta")))
            flags += header.Indicator.Get().substr(0, 1);
        return flags;
    }
    char PendingMark() { return ReadBytes(Data / "sk02.dta").at(37); }
    void OpenExclusion() {
        Ui().Click("SKDATA").Key(vkDown).Key(vkDown).Key(vkEnter);
    }
    void ExpectRefused(const std::string& valuation, const std::vector<tExclusionDoc>& docs, const char* warning,
                       std::string (*spoilHeaders)(std::string) = nullptr) {
        WriteDocuments(docs);
        if (spoilHeaders) WriteBytes(Data / "sk01h.dta", spoilHeaders(ReadBytes(Data / "sk01h.dta")));
        tWarehouseState state = Records<tWarehouseState>(ReadBytes(Data / "sk02.dta")).at(0);
        state.Valuation.Set(valuation);
        WriteBytes(Data / "sk02.dta", Bytes(std::vector<tWarehouseState>{state}));
        std::string before = ReadBytes(Data / "sk01h.dta"), stateBefore = ReadBytes(Data / "sk02.dta");
        OpenExclusion();
        Ui().Key(vkEscape);
        ASSERT_EQ(Run(), kExitNormal);
        EXPECT_TRUE(Logged("warning: " + Utf8ToCp1250(warning)));
        EXPECT_EQ(ReadBytes(Data / "sk01h.dta"), before);
        EXPECT_EQ(ReadBytes(Data / "sk02.dta"), stateBefore);
        EXPECT_TRUE(NoLockLeft());
    }
    void TypeOver(const std::string& text, int length) {
        for (int k = 0; k < length; ++k) Ui().Key(vkBack);
        Ui().Text(text).Key(vkF2);
    }
};

const std::vector<tExclusionDoc> kEightDocs = {
    {"100", " ", "020124", "      "}, {"200", "U", "030124", "      "}, {"300", " ", "040124", "      "},
    {"100", " ", "020124", "131000"}, {"200", "U", "050124", "      "}, {"100", "V", "060124", "      "},
    {"200", " ", "110124", "131000"}, {"100", "X", "080124", "      "},
};

// "v" from 01.01.24 to 10.01.24 after a first try with the dates the wrong way round: only the
// documents after the revaluation and inside the dates move, a " " document with a debit
// account is left, so accounting stays pending; the counts a posting wrote meanwhile stay.
TEST_F(DocumentExclusionTest, ExcludingByDatesAfterTheLastRevaluation) {
    WriteDocuments(kEightDocs);
    OpenExclusion();
    Ui().Key('A');
    TypeOver("v", 1);
    TypeOver("100124", 6);
    TypeOver("050124", 6);
    TypeOver("010124", 6);
    TypeOver("100124", 6);
    Ui().Do([this] {
        tWarehouseState state = Records<tWarehouseState>(ReadBytes(Data / "sk02.dta")).at(0);
        state.DocCount = 99;  // another workstation's posting
        WriteBytes(Data / "sk02.dta", Bytes(std::vector<tWarehouseState>{state}));
    });
    Ui().Key(vkEscape).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);

    EXPECT_EQ(Flags(), " U VXV X");
    EXPECT_TRUE(Logged("warning: " + "Datum OD 10.01.24 je větší než datum DO05.01.24"_cp));
    EXPECT_EQ(PendingMark(), 'U');
    EXPECT_EQ(Records<tWarehouseState>(ReadBytes(Data / "sk02.dta")).at(0).DocCount, 99);
    EXPECT_TRUE(NoLockLeft());
}

// "z" takes back in, by hand Space toggles; no " " document with a debit account is left, so the
// mark is cleared.
TEST_F(DocumentExclusionTest, TakingBackByDatesAndByHand) {
    WriteDocuments(kEightDocs);
    tWarehouseState state = Records<tWarehouseState>(ReadBytes(Data / "sk02.dta")).at(0);
    state.AccountingPending.Set("U ");
    WriteBytes(Data / "sk02.dta", Bytes(std::vector<tWarehouseState>{state}));
    OpenExclusion();
    Ui().Key('A');
    TypeOver("z", 1);
    TypeOver("010124", 6);
    TypeOver("310124", 6);
    // The window starts on record 4: " " with a debit account goes out, and then record 5 in.
    Ui().Key(vkSpace).Key(vkSpace);
    Ui().Key(vkEscape).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_EQ(Flags(), " U VX  U");
    EXPECT_EQ(PendingMark(), 'U');  // record 7 still " " with its debit account
}

TEST_F(DocumentExclusionTest, NothingIsExcludedAtAveragePrices) {
    ExpectRefused("A", kEightDocs, "U metody průměrných cen nelze vyřazovat z uzávěrky");
}

TEST_F(DocumentExclusionTest, NothingIsExcludedAfterARevaluationAsTheLastDocument) {
    std::vector<tExclusionDoc> docs = kEightDocs;
    docs.push_back({"300", " ", "120124", "      "});
    ExpectRefused(" ", docs, "Poslední doklad je přecenění -> z uzávěrky nelze nic vyřadit");
}

// The flags are written at their headers' places: a header file of a wrong length is named and
// the register does not open (it would name the file once more).
TEST_F(DocumentExclusionTest, NothingIsExcludedInAHeaderFileOfAWrongLength) {
    ExpectRefused(" ", kEightDocs, "Chybná délka souboru sk01h.dta", BytesInserted);
    EXPECT_EQ(std::count(Log.Log.begin(), Log.Log.end(), "warning: " + "Chybná délka souboru sk01h.dta"_cp), 1);
}

}  // namespace
