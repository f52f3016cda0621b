#include "runtime/params.h"

#include "runtime_fixture.h"

namespace {

class ParamsTest : public RuntimeTest {
protected:
    const std::string File = "D:\\DATA\\sys.par";
    fs::path Host() const { return Data / "sys.par"; }
};

TEST_F(ParamsTest, GetRegMatchesKeysInUpperCaseUpToTheBlankBeforeTheColon) {
    WriteBytes(Host(), "ZDROJ : C:\\IN  \r\nNOBLANK: no\r\nPrázdný : \r\nZDROJ : second\r\n"_cp);
    EXPECT_EQ(GetReg(File, "Zdroj"), "C:\\IN  ");  // the first line wins; the value is not trimmed
    EXPECT_EQ(GetReg(File, "NOBLAN"), "no");       // the key part drops the character before ":"
    EXPECT_EQ(GetReg(File, "NOBLANK"), "");
    EXPECT_EQ(GetReg(File, "PRÁZDNÝ"_cp), "");
    EXPECT_EQ(GetReg(File, "absent"), "");
    EXPECT_EQ(GetReg("D:\\DATA\\none.par", "Zdroj"), "");
    EXPECT_TRUE(Log.Log.empty());
}

TEST_F(ParamsTest, SetRegChangesLinesInPlaceAndNeverWritesAKeyTwice) {
    struct Step {
        std::string key, value, after;
    };
    WriteBytes(Host(), "ZDROJ : abc\r\nX : 1\r\n");
    const std::vector<Step> steps = {
        {"Zdroj", "xyz", "Zdroj : xyz\r\nX : 1\r\n"},                                   // same length: in place
        {"Zdroj", "longer", "           \r\nX : 1\r\nZdroj : longer\r\n"},                // longer: blanked, appended
        {"Y", "1234567", "Y : 1234567\r\nX : 1\r\nZdroj : longer\r\n"},                   // the blank line reused
        {"x", "   ", "Y : 1234567\r\n     \r\nZdroj : longer\r\n"},                       // blank value: blanked
        {"ZDROJ", "longer", "Y : 1234567\r\n     \r\nZDROJ : longer\r\n"},                // never a second line
        {"Zdroj", "a", "Y : 1234567\r\n     \r\n              \r\nZdroj : a\r\n"},        // shorter: blanked too
        {"W", "a", "Y : 1234567\r\nW : a\r\n              \r\nZdroj : a\r\n"},            // first blank of its length
        {"absent", "", "Y : 1234567\r\nW : a\r\n              \r\nZdroj : a\r\n"},         // nothing to clear
        {"", "", "Y : 1234567\r\nW : a\r\nZdroj : a\r\n"},                                // compaction
    };
    for (const Step& step : steps) {
        SetReg(File, step.key, step.value);
        EXPECT_TRUE(SameBytes(ReadBytes(Host()), step.after)) << "after " << step.key << " = " << step.value;
    }
    EXPECT_EQ(GetReg(File, "zdroj"), "a");
    EXPECT_TRUE(Log.Log.empty());
}

TEST_F(ParamsTest, SetRegKeepsLineEndsWhateverTheFileHolds) {
    // A line that reaches 255 characters is cut before its CR LF, never after.
    SetReg(File, "LONG", std::string(260, 'v'));
    SetReg(File, "NEXT", "1");
    std::string bytes = ReadBytes(Host());
    EXPECT_TRUE(SameBytes(bytes, "LONG : " + std::string(248, 'v') + "\r\nNEXT : 1\r\n"));
    EXPECT_EQ(GetReg(File, "NEXT"), "1");

    // Lines ended by LF alone: offsets follow the real line ends.
    WriteBytes(Host(), "A : 1\nB : 2\n");
    SetReg(File, "B", "3");
    SetReg(File, "A", "long");
    EXPECT_TRUE(SameBytes(ReadBytes(Host()), "     \nB : 3\nA : long\r\n"));

    // A last line without its line end gets one before the appended line.
    WriteBytes(Host(), "A : 1");
    SetReg(File, "B", "2");
    EXPECT_TRUE(SameBytes(ReadBytes(Host()), "A : 1\r\nB : 2\r\n"));
}

TEST_F(ParamsTest, SetRegCreatesFileAndFoldersAndKeepsColonKeysToOneLine) {
    const std::string okna = "D:\\DATA\\par\\okna2.par";
    SetReg(okna, "fSK Left", "   10");
    SetReg(okna, "čas:od"_cp, "8");
    SetReg(okna, "ČAS:OD"_cp, "9");
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "par" / "okna2.par"), "fSK Left :    10\r\nČAS~OD : 9\r\n"_cp));
    EXPECT_EQ(GetReg(okna, "čas:od"_cp), "9");
    EXPECT_EQ(GetReg(okna, "FSK LEFT"), "   10");

    SetReg("D:\\DATA\\empty.par", "K", "  ");  // a blank value does not start a file's first line
    EXPECT_EQ(ReadBytes(Data / "empty.par"), "");
}

}  // namespace
