/*
 * Checks the bytes WriteProtocol leaves in PROTOKOL.PRT against records built by hand, under the
 * fixture's fixed clock, workstation and user.
 */
#include "runtime/protocol.h"

#include "runtime_fixture.h"

namespace {

// A length byte, then at most 79 bytes of text, padded with blanks to 80.
std::string Record(const std::string& text) {
    std::string record(80, ' ');
    std::string cut = text.substr(0, 79);
    record[0] = static_cast<char>(cut.size());
    record.replace(1, cut.size(), cut);
    return record;
}

class ProtocolTest : public RuntimeTest {
protected:
    std::string Bytes() const { return ReadBytes(Data / "PROTOKOL.PRT"); }
};

TEST_F(ProtocolTest, TheFirstLineStartsTheFileWithItsEmptyMark) {
    WriteProtocol("Uzávěrka 12"_cp);
    std::string prefix = "14.12.26  9:05:03 PC01 01 ";
    EXPECT_TRUE(SameBytes(Bytes(), Record(prefix + " Prázdný protokol"_cp) + Record(prefix + "Uzávěrka 12"_cp)));
}

TEST_F(ProtocolTest, PrefixCutsAndSwitches) {
    Clock.SetNow({2026, 12, 14, 14, 5, 3, 0});
    // With no workstation set the prefix takes the job parameter, cut to four characters; the
    // empty user code becomes two blanks, so the prefix stays 26 bytes wide.
    gWorkstation.clear();
    SetJobParamIn("", "POCITAC", "PC12345");
    gUserCode.clear();
    EXPECT_EQ(ProtocolPrefix(), "14.12.26 14:05:03 PC12    ");  // the workstation from master.job

    gProtocolOn = false;
    WriteProtocol("nothing");
    EXPECT_FALSE(fs::exists(Data / "PROTOKOL.PRT"));
    gProtocolOn = true;

    WriteProtocol(std::string(100, 'x'));
    std::string bytes = Bytes();
    ASSERT_EQ(bytes.size(), 160u);
    // Byte 80 opens the second record, after the empty mark: 26 bytes of prefix leave room for 53
    // of the 100 x's.
    EXPECT_EQ(static_cast<unsigned char>(bytes[80]), 79);
    EXPECT_EQ(bytes.substr(81, 79), ProtocolPrefix() + std::string(79 - 26, 'x'));
}

TEST_F(ProtocolTest, ALineIsAppendedAfterTheLastWholeRecord) {
    // The 9 torn bytes start at offset 80, where the new record goes over them.
    WriteBytes(Data / "PROTOKOL.PRT", Record("one") + "torn tail");
    WriteProtocol("two");
    EXPECT_TRUE(SameBytes(Bytes(), Record("one") + Record("14.12.26  9:05:03 PC01 01 two")));
}

}  // namespace
