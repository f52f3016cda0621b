/*
 * Pins down the byte tables behind the Czech text conversions and the sort keys. Conversions are
 * checked with whole alphabets and then with bytes outside their tables, which pass unchanged in
 * some and turn into blanks in others. Sort keys are checked first as a table of weights, then by
 * the order they give to real words.
 */
#include "runtime/czech_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

std::string AllBytes() {
    // Built by size, so the zero byte at the front counts too. Each byte stands at the index equal
    // to its value, which lets a test read key['A'] as the weight of A.
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
    return all;
}

TEST(CodePages, StripAccents) {
    EXPECT_EQ(StripAccents("Příliš žluťoučký kůň úpěl ďábelské ódy"_cp), "Prilis zlutoucky kun upel dabelske ody");
    EXPECT_EQ(StripAccents("ŠŤŽĹĚĎŇÖŘŮÜÝöüĺľ"_cp), "STZLEDNORUUYoull");
    EXPECT_EQ(StripAccents("ĽÄäÔôŔŕ"_cp), "ĽÄäÔôŔŕ"_cp);  // not in the list
    EXPECT_EQ(StripAccents(""), "");
}

TEST(CodePages, Utf8ToWinKnowsOnlyItsLetters) {
    // A two-byte letter outside the table becomes one blank, not two: Ď here, and ŤŇ below gives
    // two blanks.
    EXPECT_EQ(Utf8ToWin("Ďáblice"), " áblice"_cp);
    EXPECT_EQ(Utf8ToWin("plain ASCII 123"), "plain ASCII 123");
    EXPECT_EQ(Utf8ToWin("ÁÉÍÓÚÝáéíóúýČčďĚěňŘřŠšťŮůŽž"), "ÁÉÍÓÚÝáéíóúýČčďĚěňŘřŠšťŮůŽž"_cp);
    EXPECT_EQ(Utf8ToWin("ŤŇx"), "  x");
    EXPECT_EQ(Utf8ToWin("ab\xC3"), "ab ");  // a lead byte at the very end
    EXPECT_EQ(Utf8ToWin(""), "");
}

TEST(CodePages, KamenickyBothWays) {
    const std::string czech = "ěščřžýáíéúůóňďťĚŠČŘŽÝÁÍÉÚŮÓŇĎŤ"_cp;
    std::string expected = czech;
    // The round trip loses two letters: í returns as a plain i and ó as 0x93. KamenickyToWin does
    // know both, but under the bytes 0xA1 and 0xA2.
    std::replace(expected.begin(), expected.end(), "í"_cp[0], 'i');
    std::replace(expected.begin(), expected.end(), "ó"_cp[0], '\x93');
    EXPECT_EQ(KamenickyToWin(WinToKamenicky(czech)), expected);
    EXPECT_EQ(KamenickyToWin("\xA1\xA2"), "íó"_cp);
    EXPECT_EQ(KamenickyToWin("\xB3\xC4\xDA\xBF\xCE\xD8"), "|-  |-");
    EXPECT_EQ(KamenickyToWin("abc\x84"), "abc\x84");
    EXPECT_EQ(WinToKamenicky("abc"), "abc");
}

TEST(CodePages, Latin2AndPrinterTablesAgree) {
    const std::string letters = "ěščřžýáíéúůóňďťĚŠČŘŽÝÍÉÚŇĎŤÓÁ"_cp;
    const std::string cp852 =
        "\xD8\xE7\x9F\xFD\xA7\xEC\xA0\xA1\x82\xA3\x85\xA2\xE5\xD4\x9C\xB7\xE6\xAC\xFC\xA6\xED\xD6\x90\xE9\xD5\xD2\x9B"
        "\xE0\xB5";
    EXPECT_EQ(Latin2ToWin(cp852), letters);
    // The same pair of strings serves both directions, so the reading and the printing table
    // cannot drift apart on these letters.
    EXPECT_EQ(MapUpperHalf(letters), cp852);
    EXPECT_EQ(Latin2ToWin("\xDE"), "\xDE");  // Ů is not read
    EXPECT_EQ(MapUpperHalf("Ů"_cp), "\xDE");
    // Eight bytes in, eight out: those without a counterpart become blanks, so columns keep their
    // width.
    EXPECT_EQ(MapUpperHalf("\xA0\xA4\xAC\xB7\xFF\x80\x84\xA9"), "\xAA  \xFA    ");
    std::string lowHalf = AllBytes().substr(0, 128);
    EXPECT_EQ(MapUpperHalf(lowHalf), lowHalf);
}

TEST(Collation, WeightsAreAPermutation) {
    std::string key = CzechSortKey(AllBytes());  // holds no "CH", so no byte is marked
    ASSERT_EQ(key.size(), 256u);
    std::set<unsigned char> weights(key.begin(), key.end());
    // 256 different weights mean that no two different bytes ever tie.
    EXPECT_EQ(weights.size(), 256u);
    EXPECT_EQ(static_cast<unsigned char>(key['A']), 65);
    EXPECT_EQ(static_cast<unsigned char>(key[0x81]), 181);
    EXPECT_EQ(static_cast<unsigned char>(key[0x82]), 182);
    EXPECT_EQ(static_cast<unsigned char>(key[0xFF]), 255);
    EXPECT_EQ(static_cast<unsigned char>(key['5']), '5');
}

TEST(Collation, CzechOrder) {
    const std::vector<std::vector<std::string>> orders = {
        {"Cihla", "Čáp"_cp, "Hora", "Chata", "Ihned"},
        {"Hustopeče"_cp, "Chrudim", "Ivančice"_cp},
        {"A", "a", "Á"_cp, "á"_cp, "B"},
        {"HRAD", "CHATA", "Chata", "chata", "IKONA"},
        {"Z", "Ž"_cp, "[", "~"},
        {"ab", "abc"},
    };
    for (const auto& order : orders) {
        for (std::size_t k = 1; k < order.size(); ++k) {
            // std::string compares its characters as unsigned, so weights above 127 sort after the
            // lower ones. Neighbours are enough, since the order is transitive.
            EXPECT_LT(CzechSortKey(order[k - 1]), CzechSortKey(order[k]))
                << Cp1250ToUtf8(order[k - 1]) << " before " << Cp1250ToUtf8(order[k]);
        }
    }
    std::string chch = CzechSortKey("CHCH");
    EXPECT_NE(chch[0], CzechSortKey("C")[0]);
    EXPECT_EQ(chch[2], CzechSortKey("C")[0]);  // only the first CH is marked
    EXPECT_EQ(CzechSortKey(""), "");
}

}  // namespace
