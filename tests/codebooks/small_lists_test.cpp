/*
 * Tests two small code lists through their files. The cash-book keys are built from a text file
 * and an accounts file, then read back as raw records; the banks are written as raw records and
 * searched through the list window's class. Both tests work in the fixture's data folder.
 */
#include "codebooks/small_lists.h"

#include "platform/ui/headless.h"
#include "tests/framework/data_folder_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class SmallListsTest : public tDataFolderTest {
protected:
    // Reads the built file as an array of fixed-size records; a trailing partial record would be
    // dropped by the division.
    std::vector<tCashBookKey> Keys() {
        std::string bytes = ReadBytes("klicew.dta");
        std::vector<tCashBookKey> keys(bytes.size() / sizeof(tCashBookKey));
        std::memcpy(keys.data(), bytes.data(), keys.size() * sizeof(tCashBookKey));
        return keys;
    }
    tHeadless ui;
};

// Each field is a length byte followed by the text padded to its width, so "1", "11", "22" gives 4
// + 3 + 3 = 10 bytes. Texts must fit their width, since the length byte is not cut with them.
std::string KeyRecord(const std::string& key, const std::string& received, const std::string& issued) {
    auto counted = [](const std::string& text, std::size_t width) {
        return std::string(1, char(text.size())) + (text + std::string(width, ' ')).substr(0, width);
    };
    return counted(key, 3) + counted(received, 2) + counted(issued, 2);
}

TEST_F(SmallListsTest, CashBookKeysFromTheTextFileAndItsAccounts) {
    BuildCashBookKeys();
    std::vector<tCashBookKey> keys = Keys();
    ASSERT_EQ(keys.size(), 255u);
    EXPECT_EQ(keys[0].Text.Get(), std::string(27, ' '));
    EXPECT_EQ(keys[254].Target + keys[254].Received + keys[254].Issued, 0);

    WriteBytes("klice.dta", "Trzby                      12\r\nNakup zbozi                 3\r\nMzdy\r\n");
    // The third line has no number and still makes a key. The accounts join by line number: record
    // 3 goes to Mzdy, key 2 has none and gets 0, and 300 matches no line.
    WriteBytes("kl.dta", KeyRecord("1", "11", "22") + KeyRecord("3", "5", "6") + KeyRecord("300", "9", "9"));
    BuildCashBookKeys();
    keys = Keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Text.Get(), "Trzby" + std::string(22, ' '));
    EXPECT_EQ(keys[0].Target, 12);
    EXPECT_EQ(keys[0].Received, 11);
    EXPECT_EQ(keys[0].Issued, 22);
    EXPECT_EQ(keys[1].Target, 3);
    EXPECT_EQ(keys[1].Received, 0);
    EXPECT_EQ(keys[2].Received, 5);
    EXPECT_EQ(keys[2].Issued, 6);

    std::string many;
    for (int i = 1; i <= 300; ++i) many += "Klic " + std::to_string(i) + "\r\n";
    WriteBytes("klice.dta", many);
    BuildCashBookKeys();
    keys = Keys();
    ASSERT_EQ(keys.size(), 255u);  // a key is one byte
    EXPECT_EQ(keys[254].Text.Get().substr(0, 8), "Klic 255");
}

TEST_F(SmallListsTest, BanksByCodePaddedLeftAndByNamePrefix) {
    std::string bytes;
    for (auto [name, code] : std::vector<std::pair<std::string, std::string>>{
             {"Komercni banka", "0100"}, {"Ceska sporitelna", "0800"}, {"Ceskoslovenska obchodni banka", "0300"}}) {
        tBankCode bank;
        bank.Name.Set((name + std::string(50, ' ')).substr(0, 50));
        bank.Code.Set(code);
        bank.Swift.Set(std::string(35, ' '));
        bytes.append(reinterpret_cast<const char*>(&bank), sizeof bank);
    }
    std::filesystem::create_directories(folder / "2");
    std::ofstream(folder / "2" / "KodyBank.dta", std::ios::binary) << bytes;
    TfSmallList list("fBanky");
    PickBankCode(list);
    // Results are record numbers from 1: "800" is padded to "0800", the second bank.
    EXPECT_EQ(FindBankByCode(list, "800"), 2);
    EXPECT_EQ(list.Current<tBankCode>().Name.Get().substr(0, 16), "Ceska sporitelna");
    EXPECT_EQ(FindBankByCode(list, "0300 "), 3);
    EXPECT_EQ(FindBankByCode(list, "5500"), -1);
    // Trailing blanks are dropped before the prefix is compared, so this skips "Ceska" and finds
    // "Ceskoslovenska". Case counts, and a blank name finds nothing.
    EXPECT_EQ(FindBankByName(list, "Cesko  "), 3);
    EXPECT_EQ(FindBankByName(list, "Ceska"), 2);
    EXPECT_EQ(FindBankByName(list, "ceska"), -1);
    EXPECT_EQ(FindBankByName(list, "   "), -1);
    list.CloseList();
}

}  // namespace
