/*
 * Checks that the letters of the Czech top-row keys become digits while other characters pass
 * through unchanged.
 */
#include "framework/czech_keys.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

TEST(CzechKeysToDigits, TopRowLettersOfEitherCaseBecomeDigits) {
    EXPECT_EQ(CzechKeysToDigits("é+ěščřžýáí"_cp), "0123456789");
    EXPECT_EQ(CzechKeysToDigits("É+ĚŠČŘŽÝÁÍ"_cp), "0123456789");
    EXPECT_EQ(CzechKeysToDigits("ěš,č ř-x ůú"_cp), "23,4 5-x ůú"_cp);
    EXPECT_EQ(CzechKeysToDigits(""), "");
}
