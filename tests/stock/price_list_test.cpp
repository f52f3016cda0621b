/*
 * Runs typed and imported price list codes through NormalisePriceListCode under three sets of
 * rules and checks the verdict and the resulting code. The same text can end differently by the
 * rules: 7 becomes 007 for a new list but stays 7 in an import heading.
 */
#include "stock/price_list.h"

#include <gtest/gtest.h>

namespace {

TEST(PriceListCodes, EveryCodeThatNamesAFileIsNormalisedFirst) {
    tCodeRules typed;  // maintenance and print: lists, older one-character lists, item prices
    typed.ItemPrices = typed.SingleChar = true;
    tCodeRules created;  // a new list: one character is padded
    created.PadSingle = true;
    tCodeRules header;  // an import header: only lists, taken whole
    header.SingleChar = true;
    // So 1000 is refused here, while the rules for a new list shorten it to 100.
    header.CutToThree = false;
    struct Case {
        const char* Text;
        const tCodeRules* Rules;
        tCodeResult Result;
        const char* Code;
    };
    const tCodeResult ok = tCodeResult::Ok, no = tCodeResult::Refused, empty = tCodeResult::Empty;
    // Blanks on either side are dropped and letters become capitals; two digits are padded, 12 to
    // 012, even where a single one is kept.
    for (Case c : {Case{"5  ", &typed, ok, "5"}, Case{"  5", &typed, ok, "5"}, Case{"12 ", &typed, ok, "012"},
                   Case{"p1", &typed, ok, "P1"}, Case{"s", &typed, ok, "S"}, Case{"a", &typed, ok, "A"},
                   Case{"*", &typed, no, ""}, Case{"000", &typed, no, ""}, Case{"   ", &typed, empty, ""},
                   Case{"7", &created, ok, "007"}, Case{"1000", &created, ok, "100"}, Case{"abc", &created, no, ""},
                   Case{"1/2", &created, no, ""}, Case{"1a", &created, no, ""}, Case{"P1", &created, no, ""},
                   Case{"07", &header, ok, "007"}, Case{"7", &header, ok, "7"}, Case{"1000", &header, no, ""},
                   Case{"\\..\\x", &header, no, ""}, Case{"S", &header, no, ""}, Case{"", &header, empty, ""}}) {
        std::string code;
        EXPECT_EQ(NormalisePriceListCode(c.Text, *c.Rules, code), c.Result) << c.Text;
        // The code counts only with Ok; for the other verdicts the table's empty text is not
        // compared.
        if (c.Result == ok) {
            EXPECT_EQ(code, c.Code) << c.Text;
        }
    }
}

}  // namespace
