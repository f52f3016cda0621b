/*
 * Checks the conversion of a data file from one record layout to another, both given by
 * description files in the start folder with one field a line. Each test writes the descriptions
 * and the old records as raw bytes, runs ConvertDataFile and compares the file byte for byte,
 * along with the messages logged. Record lengths matter throughout, as they tell an old file from
 * a converted one: a field Sn takes n + 1 bytes, so KOD takes 3, and NOVE adds 2.
 */
#include "runtime/layout_conversion.h"

#include "runtime/codecs.h"
#include "runtime_fixture.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>

namespace {

// Every description starts with the key field KOD (S2, the check field) and every new one ends
// with a word NOVE, so old and new records never have the same length.
constexpr const char* kKeyLine = "KOD: S2; \"Kód\" \"X\"\r\n";
constexpr const char* kNewTail = "Nove: W \"Nové\" \"\"\r\n";

class LayoutConversionTest : public RuntimeTest {
protected:
    // The literals here are UTF-8, while the descriptions are written to the disk in code page
    // 1250.
    void Describe(const std::string& name, const std::string& lines) { WriteBytes(Start / name, Utf8ToCp1250(lines)); }
    bool Convert(const std::string& file = "D:\\DATA\\SK.DTA") { return ConvertDataFile(file, "", "old.pol", "new.pol"); }
    std::string File() const { return ReadBytes(Data / "SK.DTA"); }
    // Looks through the whole log, so a test that expects several messages in turn has to clear
    // the log between them.
    bool Shown(const std::string& start) const {
        for (const std::string& entry : Log.Log)
            if (entry.rfind("message: " + start, 0) == 0) return true;
        return false;
    }
};

// The type decides the width: Bytes(2.5) gives the 8 bytes of a double, Bytes<int32_t>(200) gives
// 4. A number meant for a narrower or wider field needs its type named.
template <class T>
std::string Bytes(T value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A string field as the records hold it: a length byte, then size characters filled up with
// blanks. Counted("123", 6) is the byte 3, "123" and three blanks, 7 bytes in all. The text must
// not be longer than size, or the field would grow and shift all that follows it.
std::string Counted(const std::string& text, int size) {
    std::string field(size + 1, ' ');
    field[0] = static_cast<char>(text.size());
    field.replace(1, text.size(), text);
    return field;
}

TEST_F(LayoutConversionTest, FieldsAreMatchedByNameAndConvertedByKind) {
    struct Case {
        std::string oldLine, newLine, oldField, newField;
    };
    // P fills with zeros on the left, Y with blanks on the left, X with blanks on the right; a
    // narrower Y keeps the end, so ABC becomes BC. Fields of two kinds are not copied but left
    // blank, except for dates, which are rearranged: D 010599 becomes Q 01052099, with 20 put
    // before the year, and d 990501. A C holds ten-thousandths in a whole number, rounded: 3.14159
    // gives 31416, and -0.00125, which is -12.5 of them, gives -13.
    const std::vector<Case> cases = {
        {"Pole: S6; \"\" \"P\"", "POLE: S8; \"\" \"P\"", Counted("123", 6), Counted("00000123", 8)},
        {"Pole: S6; \"\" \"Y\"", "POLE: S8; \"\" \"Y\"", Counted("123", 6), Counted("     123", 8)},
        {"Pole: S2; \"\" \"X\"", "POLE: S4; \"\" \"X\"", Counted("AB", 2), Counted("AB  ", 4)},
        {"Pole: S6; \"\" \"X\"", "POLE: S3; \"\" \"x\"", Counted("ABCDEF", 6), Counted("   ", 3)},  // two kinds
        {"Pole: S6; \"\" \"P\"", "POLE: S8; \"\" \"Y\"", Counted("123", 6), Counted("        ", 8)},
        {"Pole: S6; \"\" \"L\"", "POLE: S3; \"\" \"L\"", Counted("12", 6), Counted("120", 3)},
        {"Pole: S6; \"\" \"Y\"", "POLE: S2; \"\" \"Y\"", Counted("ABC", 6), Counted("BC", 2)},
        {"Pole: S6; \"\" \"D\"", "POLE: S8; \"\" \"Q\"", Counted("010599", 6), Counted("01052099", 8)},
        {"Pole: S6; \"\" \"D\"", "POLE: S8; \"\" \"Q\"", Counted("0105O9", 6), Counted("01052009", 8)},
        {"Pole: S6; \"\" \"D\"", "POLE: S8; \"\" \"q\"", Counted("      ", 6), Counted("2000    ", 8)},
        {"Pole: S6; \"\" \"D\"", "POLE: S8; \"\" \"Q\"", Counted("      ", 6), Counted("    2000", 8)},
        {"Pole: S6; \"\" \"D\"", "POLE: S6; \"\" \"d\"", Counted("010599", 6), Counted("990501", 6)},
        {"Pole: S6; \"\" \"d\"", "POLE: S8; \"\" \"Q\"", Counted("990501", 6), Counted("01052099", 8)},
        {"Pole: S8; \"\" \"Q\"", "POLE: S8; \"\" \"q\"", Counted("01052099", 8), Counted("20990501", 8)},
        {"Pole: R \"\" \"\"", "POLE: C \"\" \"\"", Bytes(Real6(3.14159)), Bytes<int64_t>(31416)},
        {"Pole: D \"\" \"\"", "POLE: C \"\" \"\"", Bytes(-0.00125), Bytes<int64_t>(-13)},
        {"Pole: B \"\" \"\"", "POLE: I \"\" \"\"", Bytes<uint8_t>(200), Bytes<int32_t>(200)},
        {"Pole: W \"\" \"\"", "POLE: R \"\" \"\"", Bytes<uint16_t>(500), Bytes(Real6(500.0))},
        {"Pole: B \"\" \"\"", "POLE: R \"\" \"\"", Bytes<uint8_t>(7), Bytes(Real6(0.0))},  // no such pair
        {"Kód zboží: S3; \"\" \"X\"", "KÓD ZBOŽÍ: S3; \"\" \"X\"", Counted("A1", 3), Counted("A1", 3)},
        {"Stare: S3; \"\" \"X\"", "Jine: S3; \"\" \"L\"", Counted("A1", 3), Counted("000", 3)},
        {"Stare: S3; \"\" \"X\"", "Jine: S3; \"\" \"l\"", Counted("A1", 3), Counted("   ", 3)},
    };
    for (const Case& c : cases) {
        // The line without a colon describes no field: it must neither spoil the description nor
        // add to the record length.
        Describe("old.pol", kKeyLine + c.oldLine + "\r\na line without a colon\r\n");
        Describe("new.pol", kKeyLine + c.newLine + "\r\n" + kNewTail);
        WriteBytes(Data / "SK.DTA", Counted("AB", 2) + c.oldField);
        // A field that finds no counterpart or no matching kind does not fail the conversion, and
        // the empty log below shows that it raises no message either.
        EXPECT_TRUE(Convert()) << c.oldLine << " -> " << c.newLine;
        // The two zero bytes are NOVE, which the old record has nothing for.
        EXPECT_TRUE(SameBytes(File(), Counted("AB", 2) + c.newField + std::string(2, '\0')))
            << c.oldLine << " -> " << c.newLine;
    }
    EXPECT_TRUE(Log.Log.empty());
}

TEST_F(LayoutConversionTest, OnlyAFileThatStillHasTheOldLayoutIsConverted) {
    Describe("old.pol", std::string(kKeyLine) + "Cena: R \"\" \"\"\r\n");   // 9 bytes
    Describe("new.pol", std::string(kKeyLine) + "Cena: D \"\" \"\"\r\n" + kNewTail);  // 13 bytes
    std::string record = Counted("AB", 2) + Bytes(Real6(2.5));
    std::string converted = Counted("AB", 2) + Bytes(2.5) + std::string(2, '\0');
    struct Case {
        std::string bytes;
        bool converted;
    };
    // The length has to be a multiple of 9, which 13 and 19 are not. Length alone cannot settle
    // it, since 117 bytes are 13 old records or 9 new ones, so the check field is looked at too:
    // the fourth case has 18 bytes, but its second record gives KOD a length of 1 instead of 2.
    const std::vector<Case> cases = {
        {record, true},                                           // one old record: no check
        {record + record + record, true},
        {std::string(13, 'x'), false},                            // one record of the new length
        {record + Counted("A", 2).replace(0, 1, "\x01") + "xxxxxx", false},  // check field too short
        {record + record + "x", false},                           // not whole records
        {"x", false},
    };
    for (const Case& c : cases) {
        WriteBytes(Data / "SK.DTA", c.bytes);
        EXPECT_EQ(Convert(), c.converted) << c.bytes.size();
        if (c.converted) {
            std::string expected;
            for (std::size_t at = 0; at < c.bytes.size(); at += record.size()) expected += converted;
            EXPECT_TRUE(SameBytes(File(), expected));
            // Three records grow from 27 bytes to 39, which is no multiple of 9, so the file is no
            // longer taken for an old one.
            EXPECT_FALSE(Convert()) << "a second call finds nothing to do";
            EXPECT_TRUE(SameBytes(File(), expected));
        } else {
            EXPECT_TRUE(SameBytes(File(), c.bytes));
        }
    }
}

// Both layouts take 3 + 7 = 10 bytes, so a converted file would look just like an old one and
// every further run would convert it again. Descriptions that differ only in letter case, spacing
// or label are passed over quietly; a real difference is refused with a message.
TEST_F(LayoutConversionTest, DescriptionsOfOneRecordLengthAreNeverApplied) {
    std::string record = Counted("AB", 2) + Counted("010599", 6);
    WriteBytes(Data / "SK.DTA", record);
    Describe("old.pol", std::string(kKeyLine) + "Datum: S6; \"\" \"D\"\r\n");
    Describe("new.pol", std::string(kKeyLine) + "datum : S6;\"Datum\" \"D\"\r\n");  // the same fields
    EXPECT_FALSE(Convert());
    EXPECT_TRUE(Log.Log.empty());

    Describe("new.pol", std::string(kKeyLine) + "Datum: S6; \"\" \"d\"\r\n");  // a swap would flip back
    EXPECT_FALSE(Convert());
    EXPECT_TRUE(SameBytes(File(), record));
    EXPECT_TRUE(Shown("Popisy old.pol a new.pol mají stejnou délku věty, převod nelze rozpoznat"_cp)) << Log.Log.back();
}

TEST_F(LayoutConversionTest, MissingOrUnusableInputsAreRefusedWithoutAChange) {
    std::string fields;
    for (int i = 0; i < 264; ++i) fields += "P" + std::to_string(i) + ": B \"\" \"\"\r\n";
    struct Case {
        std::string oldText, newText, file, message;
    };
    // An empty description is told as a missing one. The faulty ones have 265 fields, an unknown
    // type letter, no check field, or an S size without its semicolon.
    const std::vector<Case> cases = {
        {"", kKeyLine, "D:\\DATA\\SK.DTA", "Chybí popis vstupní položky old.pol"},
        {kKeyLine, "", "D:\\DATA\\SK.DTA", "Chybí popis výstupní položky new.pol"},
        {kKeyLine, std::string(kKeyLine) + kNewTail, "D:\\DATA\\NONE.DTA", "Chybí vstupní soubor D:\\DATA\\NONE.DTA"},
        {kKeyLine + fields, kKeyLine, "D:\\DATA\\SK.DTA", "Chybný popis položek old.pol"},
        {kKeyLine + std::string("Pole: Z \"\" \"\"\r\n"), kKeyLine, "D:\\DATA\\SK.DTA", "Chybný popis položek old.pol"},
        {"Pole: B \"\" \"\"\r\n", kKeyLine, "D:\\DATA\\SK.DTA", "Chybný popis položek old.pol"},  // no check field
        {kKeyLine, kKeyLine + std::string("Pole: S9 \"\" \"X\"\r\n"), "D:\\DATA\\SK.DTA", "Chybný popis položek new.pol"},
    };
    WriteBytes(Data / "SK.DTA", Counted("AB", 2));
    for (const Case& c : cases) {
        // Several cases expect the same words, so a message left from an earlier case would let a
        // later one pass.
        Log.Log.clear();
        Describe("old.pol", c.oldText);
        Describe("new.pol", c.newText);
        EXPECT_FALSE(ConvertDataFile(c.file, "", "old.pol", "new.pol")) << c.message;
        EXPECT_TRUE(Shown(Utf8ToCp1250(c.message))) << c.message;
        EXPECT_EQ(File(), Counted("AB", 2));
    }

    // Each S255 takes 256 bytes with its length byte, and forty of them make the 10,240.
    std::string wide;
    for (int i = 0; i < 40; ++i) wide += "T" + std::to_string(i) + ": S255; \"\" \"X\"\r\n";  // 10,240 bytes
    Describe("old.pol", kKeyLine);
    Describe("new.pol", wide);
    Log.Log.clear();
    EXPECT_FALSE(Convert());
    EXPECT_TRUE(Shown("Chybný popis položek new.pol"_cp));

    // An optional file ("," for its dot) that is missing is passed over quietly.
    Describe("new.pol", std::string(kKeyLine) + kNewTail);
    Log.Log.clear();
    EXPECT_FALSE(ConvertDataFile("D:\\DATA\\ml01r,dta", "", "old.pol", "new.pol"));
    EXPECT_TRUE(Log.Log.empty());
    // The comma stands for the dot here as well: the file is found as SK.DTA and grows from 3
    // bytes to 5.
    EXPECT_TRUE(ConvertDataFile("D:\\DATA\\sk,dta", "", "old.pol", "new.pol"));
    EXPECT_EQ(File(), Counted("AB", 2) + std::string(2, '\0'));
}

TEST_F(LayoutConversionTest, AConversionKilledHalfwayLeavesTheOldFile) {
    Describe("old.pol", std::string(kKeyLine) + "Cena: R \"\" \"\"\r\n");
    Describe("new.pol", std::string(kKeyLine) + "Cena: C \"\" \"\"\r\n" + kNewTail);
    std::string record = Counted("AB", 2) + Bytes(Real6(2.5));
    std::string bytes;
    // The 18 MB of records keep the child busy long enough for the parent to see its temporary and
    // kill it before the end.
    for (int i = 0; i < 2'000'000; ++i) bytes += record;
    WriteBytes(Data / "SK.DTA", bytes);
    pid_t child = fork();
    if (child == 0) {
        Convert();
        _exit(0);
    }
    // The temporary stands in the data folder under a name that starts with a dot, and its
    // appearance shows that the conversion has begun writing.
    auto temporaryExists = [&] {
        for (const auto& entry : fs::directory_iterator(Data))
            if (entry.path().filename().string()[0] == '.') return true;
        return false;
    };
    while (!temporaryExists()) usleep(1000);
    // The child has not been waited for yet, so its pid is still its own even if it has just
    // ended; the check of the status below then tells the two endings apart.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the conversion ended before it could be killed";
    // Compared inside EXPECT_TRUE, so that a failure does not print megabytes of records.
    EXPECT_TRUE(ReadBytes(Data / "SK.DTA") == bytes);
    EXPECT_TRUE(Convert());  // the dead one's temporary is in nobody's way
    // A new record takes 3 + 8 + 2 = 13 bytes, the C being 8 bytes wide where the R had 6.
    EXPECT_EQ(ReadBytes(Data / "SK.DTA").size(), 2'000'000u * 13);
}

}  // namespace
