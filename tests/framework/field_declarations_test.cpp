/*
 * Checks that field values survive the way from text to a packed record and back. Declare turns
 * pairs of spec and initial value into a field list, PackRecord lays the values one after another
 * in a byte buffer, and UnpackRecord turns the bytes back into text in the field's own shape.
 * Expected bytes are built by hand and compared as hex text. Further tests cover how a declaration
 * sets type and width, the refusal of records that are too short, unpacking into separate columns,
 * and fields that take no storage.
 */
#include "framework/field_declarations.h"

#include "platform/codepage.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using tBytes = std::vector<uint8_t>;

// Values are cut to their low byte, so characters and numbers can stand side by side in one list.
tBytes Bytes(std::initializer_list<int> values) {
    tBytes bytes;
    for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// Sized once: GCC 12 at -O2 takes an insert after a one-byte vector for a write out of bounds.
tBytes Counted(std::string_view text) {
    // One byte more than the text: the length goes in front, so "00012" becomes 05 followed by
    // five digits. The length must fit in that single byte.
    tBytes bytes(text.size() + 1);
    bytes[0] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
    return bytes;
}

// Comparing this text instead of the vectors makes a failed check print both records in hex.
std::string Hex(const tBytes& bytes) {
    std::string text;
    // Two digits, a blank and the terminating zero.
    char cell[4];
    for (uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", b);
        text += cell;
    }
    return text;
}

struct tDeclaration {
    std::string Spec;
    std::string Initial;
};

// The width of a field comes from the length of Initial, so tests pass blanks or zeros just to set
// it.
tFieldList Declare(const std::vector<tDeclaration>& declarations) {
    tFieldList fields;
    fields.Allocate(static_cast<int>(declarations.size()));
    for (int i = 1; i <= fields.Count(); ++i) {
        // Fields are numbered from 1 and the declarations from 0.
        const tDeclaration& d = declarations[static_cast<std::size_t>(i - 1)];
        DefineField(fields.Field(i), "Pole", 2, i, d.Spec, d.Initial, 0, 0, "");
    }
    return fields;
}

// The sizes add up as 11 for ten characters with their length byte, 6 for the real, 7 for a
// six-digit date and 6 for five digits, which gives 30.
TEST(RecordPacking, ThirtyByteRecordOfFourFieldsIsLaidOutByteExactly) {
    tFieldList fields = Declare({{"X", std::string(10, ' ')},
                                 {"#######.##R", std::string(10, ' ')},
                                 {"d", "      "},
                                 {"P", "00000"}});
    // In the code page this is eight letters of one byte each, so packing adds two blanks to reach
    // the width of 10.
    fields.Field(1).Value = "Skladník"_cp;
    fields.Field(2).Value = "12,5";
    fields.Field(3).Value = "24.12.99";
    fields.Field(4).Value = "12";
    ASSERT_EQ(PackedRecordSize(fields), 30u);

    tBytes record(34, 0xEE);  // the form's own rest of the record must survive
    PackRecord(fields, record);

    // The text parts carry their length byte, while the real stands as six bare bytes. The four
    // 0xEE at the end are the part of the 34-byte buffer beyond the fields.
    tBytes expected = Counted("Skladník  "_cp);
    for (int b : {0x84, 0, 0, 0, 0, 0x48}) expected.push_back(static_cast<uint8_t>(b));
    for (uint8_t b : Counted("241299")) expected.push_back(b);
    for (uint8_t b : Counted("00012")) expected.push_back(b);
    for (int i = 0; i < 4; ++i) expected.push_back(0xEE);
    EXPECT_EQ(Hex(record), Hex(expected));

    // A second list with untouched values, so what is read below can have come from the record
    // alone.
    tFieldList back = Declare({{"X", std::string(10, ' ')},
                               {"#######.##R", std::string(10, ' ')},
                               {"d", "      "},
                               {"P", "00000"}});
    UnpackRecord(back, record);
    EXPECT_EQ(back.Field(1).Value, "Skladník  "_cp);
    EXPECT_EQ(back.Field(2).Value, "     12.50");
    EXPECT_EQ(back.Field(3).Value, "24.12.99");
    EXPECT_EQ(back.Field(4).Value, "00012");
}

// Each case runs a one-field record both ways. Unpacked often differs from Value, since the text
// comes back padded, filled with zeros, cut to the width or formatted by the picture.
TEST(RecordPacking, EachTypePacksAndUnpacksAsStored) {
    struct tCase {
        std::string Spec;
        std::string Initial;  // sets the width
        std::string Value;
        tBytes Packed;
        std::string Unpacked;
    };
    // The P and L types drop blanks at the ends and turn inner ones into zeros: "1 2 " becomes 102
    // and then 00102, and " 3 1" becomes 301 and then 301000. Their small-letter forms keep the
    // text as typed and pad with blanks. Numbers are stored low byte first: 1.2345 as currency is
    // 12345, or 0x3039, and 300 in one byte leaves 44. A lone D is a date, but D after a picture
    // is a double. A date that does not exist, such as 31.2., is stored as blanks.
    const std::vector<tCase> cases = {
        {"P", "00000", "12", Counted("00012"), "00012"},
        {"P", "00000", "1 2 ", Counted("00102"), "00102"},
        {"L", "000000", "311", Counted("311000"), "311000"},
        {"L", "000000", " 3 1", Counted("301000"), "301000"},
        {"Y", "        ", "AB", Counted("      AB"), "      AB"},
        {"X", "     ", "abcdefgh", Counted("abcde"), "abcde"},
        {"K", "    ", "7", Counted("7   "), "7   "},
        {"p", "     ", " 12", Counted(" 12  "), " 12  "},
        {"l", "     ", " 12", Counted(" 12  "), " 12  "},
        {"y", "     ", "ab", Counted("ab   "), "ab   "},
        {"#####.##R", "        ", "12,5", Bytes({0x84, 0, 0, 0, 0, 0x48}), "   12.50"},
        {"###.####C", "        ", "1.2345", Bytes({0x39, 0x30, 0, 0, 0, 0, 0, 0}), "  1.2345"},
        {"###W", "     ", "70000", Bytes({0x70, 0x11}), " 4464"},  // the low 16 bits, shown whole after a blank
        {"@@@@@W", "     ", "70000", Bytes({0x70, 0x11}), "04464"},
        {"###B", "   ", "300", Bytes({44}), " 44"},
        {"######I", "      ", "-15", Bytes({0xF1, 0xFF, 0xFF, 0xFF}), "   -15"},
        {"######L", "      ", "70000", Bytes({0x70, 0x11, 0x01, 0}), " 70000"},
        {"##.##D", "     ", "0,5", Bytes({0, 0, 0, 0, 0, 0, 0xE0, 0x3F}), " 0.50"},
        {"D", "        ", "24.12.99", Counted("991224"), "24.12.99"},
        {"d", "        ", "5.3.24", Counted("050324"), "05.03.24"},
        {"d", "        ", "31.2.24", Counted("      "), "        "},
        {"Q", "          ", "31.12.2024", Counted("20241231"), "31.12.2024"},
        {"q", "          ", "31.12.2024", Counted("31122024"), "31.12.2024"},
        {"T", "        ", "9:07", Counted("090700"), "09:07:00"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Spec + " holding '" + c.Value + "'");
        tFieldList fields = Declare({{c.Spec, c.Initial}});
        fields.Field(1).Value = c.Value;
        tBytes record(PackedRecordSize(fields), 0);
        // Stops the test here on a wrong size, before a buffer of another length is packed and
        // compared.
        ASSERT_EQ(record.size(), c.Packed.size());
        PackRecord(fields, record);
        EXPECT_EQ(Hex(record), Hex(c.Packed));
        // Overwrites the value, so that an unpack which did nothing could not pass.
        fields.Field(1).Value = "?";
        UnpackRecord(fields, record);
        EXPECT_EQ(fields.Field(1).Value, c.Unpacked);
    }
}

// Unlike the padded text types, free text writes just its length byte and its own characters. Of
// the six z in the storage, the first two give way to "ab" and four stay.
TEST(RecordPacking, FreeTextKeepsItsOwnLengthAndTheRestOfTheStorage) {
    tFieldList fields = Declare({{" ", std::string(6, ' ')}});
    fields.Field(1).Value = "ab";
    tBytes record = Counted("zzzzzz");
    PackRecord(fields, record);
    EXPECT_EQ(Hex(record), Hex(Bytes({2, 'a', 'b', 'z', 'z', 'z', 'z'})));
    UnpackRecord(fields, record);
    EXPECT_EQ(fields.Field(1).Value, "ab");
}

// The last letter of the spec picks the type and the part before it becomes the picture. The width
// is that of the initial value, here 10, although the picture has 13 characters. Captions are cut
// at 50 characters and help texts at 100.
TEST(FieldDeclaration, TypeComesFromTheSpecAndWidthFromTheInitialValue) {
    tFieldDescriptor field;
    DefineField(field, std::string(60, 'c'), 2, 7, "#########.##-R", "0123456789", 40, 7,
                std::string(120, 'h'));
    EXPECT_EQ(field.TypeCode, ftReal);
    EXPECT_EQ(field.Picture, "#########.##-");
    EXPECT_EQ(field.Width, 10);
    EXPECT_EQ(field.StoredValue, "0123456789");
    EXPECT_EQ(field.Caption.size(), 50u);
    EXPECT_EQ(field.HelpText.size(), 100u);
    EXPECT_EQ(PackedFieldSize(field), 6u);

    // Text types take the four characters and a length byte. Numbers, dates and times have a fixed
    // size whatever the width, such as 7 for a time or 9 for a date with a four-digit year.
    struct tCase {
        std::string Spec;
        int Type;
        std::size_t Size;  // with a 4-character initial value
    };
    const std::vector<tCase> cases = {
        {"X", ftText, 5},          {"Y", ftRightText, 5},    {"L", ftZerosAfter, 5},
        {"P", ftZerosBefore, 5},   {" ", ftFreeText, 5},     {"@@B", ftByte, 1},
        {"##I", ftInteger, 4},     {"##L", ftLongint, 4},    {"#.#R", ftReal, 6},
        {"D", ftDateYmd, 7},       {"d", ftDate, 7},         {"##W", ftWord, 2},
        {"#.#D", ftDouble, 8},     {"T", ftTime, 7},         {"t", ftTime, 7},
        {"#.#C", ftCurrency, 8},   {"Q", ftDate8Ymd, 9},     {"q", ftDate8, 9},
        {"K", ftCode, 5},          {"x", ftTextLower, 5},    {"y", ftRightTextLower, 5},
        {"l", ftZerosAfterLower, 5}, {"p", ftZerosBeforeLower, 5}, {"m", ftFreeTextLower, 5},
    };
    for (const tCase& c : cases) {
        tFieldDescriptor f;
        // None of the cases expects this type, so a spec that failed to set one would be noticed.
        f.TypeCode = ftNotStored1;
        DefineField(f, "", 0, 0, c.Spec, "abcd", 0, 0, "");
        EXPECT_EQ(f.TypeCode, c.Type) << c.Spec;
        EXPECT_EQ(PackedFieldSize(f), c.Size) << c.Spec;
    }
}

// DefineField leaves a type it cannot derive alone, so a type set beforehand stays in force, both
// for a lone letter and for one after a picture.
TEST(FieldDeclaration, UnknownLetterLeavesTheTypeAsItWas) {
    for (std::string spec : {"Z", "##Z"}) {
        tFieldDescriptor field;
        field.TypeCode = ftDate;
        DefineField(field, "", 0, 0, spec, "ab", 0, 0, "");
        EXPECT_EQ(field.TypeCode, ftDate) << spec;
    }
}

// Eleven bytes of text and six of the real need 17, so 17 is the smallest record that fits and 16
// the largest that does not.
TEST(RecordPacking, FieldsLongerThanTheRecordAreRefusedWithoutTouchingIt) {
    tFieldList fields = Declare({{"X", std::string(10, ' ')}, {"##.##R", "     "}});
    EXPECT_TRUE(FieldsFitRecord(fields, 17));
    EXPECT_FALSE(FieldsFitRecord(fields, 16));
    tRecordingMessages messages;
    // Catches messages in the log while it is in scope, so the warning can be compared as text.
    tScopedMessageSink sink(messages);
    EXPECT_TRUE(CheckFieldsFitRecord(fields, 17, "TfSK"));
    EXPECT_TRUE(messages.Log.empty());
    EXPECT_FALSE(CheckFieldsFitRecord(fields, 16, "TfSK"));
    EXPECT_EQ(messages.Log, std::vector<std::string>{"warning: " + "Formulář TfSK: pole potřebují 17 B, věta má 16 B"_cp});

    tBytes record(16, 0xEE);
    fields.Field(1).Value = "ab";
    // The size is checked before the first write: neither the bytes of the text field, which alone
    // would fit, nor the value "ab" may change.
    EXPECT_THROW(PackRecord(fields, record), std::length_error);
    EXPECT_EQ(record, tBytes(16, 0xEE));
    EXPECT_EQ(fields.Field(1).Value, "ab") << "nothing is normalised either";
    EXPECT_THROW(UnpackRecord(fields, record), std::length_error);
    std::vector<std::string> columns;
    EXPECT_THROW(UnpackDisplayRecord(fields, record, columns), std::length_error);
}

// The display form of unpacking writes the shaped texts into a vector, one entry per field, so a
// value being edited in the field list is not overwritten.
TEST(RecordPacking, DisplayUnpackFillsColumnsAndLeavesTheFieldsAlone) {
    tFieldList fields = Declare({{"P", "000"}, {"###W", "   "}});
    fields.Field(1).Value = "7";
    fields.Field(2).Value = "42";
    tBytes record(PackedRecordSize(fields));
    PackRecord(fields, record);
    // Differs from the packed "007", which shows that the columns come from the record and not
    // from the field.
    fields.Field(1).Value = "edited";
    fields.Field(1).TypeCode = ftZerosBefore;

    std::vector<std::string> columns;
    UnpackDisplayRecord(fields, record, columns);
    EXPECT_EQ(columns, (std::vector<std::string>{"007", " 42"}));
    EXPECT_EQ(fields.Field(1).Value, "edited");
}

// The middle field would take two bytes as text. Without storage it is skipped, so the third field
// follows directly on the first and the record has 3 + 3 bytes.
TEST(RecordPacking, FieldsWithoutStorageTakeNoRoomAndKeepTheirText) {
    tFieldList fields = Declare({{"P", "00"}, {"X", "z"}, {"P", "00"}});
    // Set after the declaration, because the spec X has just made the field a text.
    fields.Field(2).TypeCode = ftNotStored1;
    fields.Field(1).Value = "1";
    fields.Field(2).Value = "kept";
    fields.Field(3).Value = "2";
    tBytes record(PackedRecordSize(fields));
    ASSERT_EQ(record.size(), 6u);
    PackRecord(fields, record);
    EXPECT_EQ(Hex(record), Hex(Bytes({2, '0', '1', 2, '0', '2'})));
    UnpackRecord(fields, record);
    EXPECT_EQ(fields.Field(2).Value, "kept");
    EXPECT_EQ(fields.Field(3).Value, "02");
}

}  // namespace
