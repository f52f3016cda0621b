/*
 * Checks the byte transform that scrambles text and files against fixed vectors, by round trips
 * and by undoing it through lookup tables. Each byte is XORed with a key character and rotated
 * right by 1 to 7 bits, and both cycles count from the start of the string, so a byte's position
 * decides its result. The file tests use the global gScrambleKey, so a test that changes it has to
 * put it back for the next one.
 */
#include "reports/text_scrambler.h"
#include "tests/stream_bytes.h"

#include "runtime/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // Unsigned, because a byte of 0x80 or more in a signed char would give a negative index into
    // digits.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

TEST(TextScrambler, KnownVectorsFollowTheKeyAndTheRotationCycle) {
    struct tCase {
        std::string Text, Key, ScrambledHex;
    };
    // 'a' (0x61) XOR 'K' (0x4b) is 0x2a; rotated right by 1 bit it gives 0x15 and by 2 bits 0x8a,
    // as the last case begins. The second text needs its explicit length because it starts with a
    // zero byte.
    std::vector<tCase> cases = {
        // 17-character key: the 18th character uses the first key character again
        {"Hello, world! 1234567", "ABCDEFGHIJKLMNOPQ", "84c9e58251a9ce9f89077241b1dc3f984c57bbd5e6"},
        // control characters are transformed like any other byte
        {std::string("\x00\xff\r\n\x0c", 5), "K", "a52dc8143a"},
        // rotation runs 1..7: the 8th character is rotated by 1 again
        {"aaaaaaaaa", "K", "158a45a251a854158a"},
    };
    for (const auto& c : cases) {
        std::string scrambled = ScrambleText(c.Text, c.Key);
        EXPECT_EQ(Hex(scrambled), c.ScrambledHex) << c.Text;
        EXPECT_EQ(UnscrambleText(scrambled, c.Key), c.Text);
    }
}

TEST(TextScrambler, EmptyKeyOrTextIsLeftAsItIs) {
    EXPECT_EQ(ScrambleText("abc", ""), "abc");
    EXPECT_EQ(UnscrambleText("abc", ""), "abc");
    EXPECT_EQ(ScrambleText("", "KEY"), "");
    EXPECT_EQ(UnscrambleText("", "KEY"), "");
}

TEST(TextScrambler, UnscrambleRestoresEveryByteValueAtSeveralLengths) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    std::vector<std::string> keys = {"K", "AB", "ABCDEFGHIJKLMNOPQ", std::string("\x00\xff", 2)};
    for (const std::string& key : keys) {
        // 7 and 8 lie on both sides of the rotation cycle, 17 and 18 of the longest key; 119 is 7
        // * 17, after which both cycles start over together.
        for (std::size_t length : {1u, 7u, 8u, 17u, 18u, 119u, 256u}) {
            // After the resize the text is the last length byte values: 1 gives 0xff alone, 256
            // gives all of them from 0 up.
            std::string text = all.substr(256 - length) + all.substr(0, 256 - length);
            text.resize(length);
            std::string scrambled = ScrambleText(text, key);
            ASSERT_EQ(scrambled.size(), length);
            EXPECT_EQ(UnscrambleText(scrambled, key), text) << Hex(key) << " " << length;
        }
    }
}

class ScrambleFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("ravoro_scramble_" + std::to_string(getpid()));
        fs::create_directories(folder);
        savedKey = gScrambleKey;
        gScrambleKey = "ABCDEFGHIJKLMNOPQ";
    }
    void TearDown() override {
        gScrambleKey = savedKey;
        fs::remove_all(folder);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    }
    std::string Read(const std::string& path) {
        return ::ReadBytes(path);
    }
    fs::path folder;
    std::string savedKey;
};

TEST_F(ScrambleFileTest, FilesGoInBlocksOf250AndTinyFilesStay) {
    std::string bytes;
    for (int i = 0; i < 600; ++i) bytes += static_cast<char>(i * 7);
    std::string path = Write("big.jpg", bytes);
    ScrambleFile(path);
    // Each block starts the key and the rotation afresh: byte 251 takes 'A' and 1 bit, where one
    // run over the whole file would take 'M' and 6 bits.
    EXPECT_EQ(Read(path), ScrambleText(bytes.substr(0, 250), gScrambleKey) +
                              ScrambleText(bytes.substr(250, 250), gScrambleKey) +
                              ScrambleText(bytes.substr(500), gScrambleKey));
    UnscrambleFile(path);
    EXPECT_EQ(Read(path), bytes);

    std::string tiny = Write("tiny.jpg", "x");
    ScrambleFile(tiny);
    UnscrambleFile(tiny);
    EXPECT_EQ(Read(tiny), "x");
    ScrambleFile((folder / "missing.jpg").string());
    EXPECT_FALSE(fs::exists(folder / "missing.jpg"));
}

TEST(TextScrambler, TablesUnscrambleAsTheTextFunctionDoes) {
    std::string text;
    for (int i = 0; i < 600; ++i) text += static_cast<char>(i * 7);
    for (std::string key : {std::string("K7x2Lm9Qp4Rs8Tv1W"), std::string("ab"), std::string()}) {
        std::string scrambled = ScrambleText(text, key);
        auto tables = UnscrambleTables(key);
        std::string plain = scrambled;
        // The position picks the table, the scrambled byte the entry in it. The tables have to
        // span whole cycles of key and rotation, and an empty key must still give at least one
        // table, or the modulo would divide by zero.
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<char>(tables[i % tables.size()][static_cast<uint8_t>(plain[i])]);
        EXPECT_EQ(plain, text) << key;
    }
}

TEST(ScrambleKeySetting, EmptySettingKeepsTheBuiltInKeyAndLongOnesAreCut) {
    std::string builtIn = gScrambleKey;
    ASSERT_EQ(builtIn.size(), 17u);
    ApplyScrambleKeySetting("0123456789ABCDEFGHIJ");
    EXPECT_EQ(gScrambleKey, "0123456789ABCDEFG");
    // Besides being checked, this puts the global key back for later tests.
    ApplyScrambleKeySetting("");
    EXPECT_EQ(gScrambleKey, builtIn);
}

}  // namespace
