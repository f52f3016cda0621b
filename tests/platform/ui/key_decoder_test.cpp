#include "platform/codepage.h"
#include "platform/ui/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Events written short: "17c" is a key-down of 17 with Ctrl, "'x'" a KeyPress of x,
// "down L 4,2" a mouse press of the left button at cell 4,2.
std::string Describe(const std::vector<tInputEvent>& events) {
    std::string text;
    for (const auto& e : events) {
        if (!text.empty()) text += " ";
        if (e.Kind == tInputEvent::Key) {
            text += std::to_string(e.KeyCode);
            if (e.Shift & ssCtrl) text += "c";
            if (e.Shift & ssAlt) text += "a";
            if (e.Shift & ssShift) text += "s";
            if (e.Char) text += (unsigned char)e.Char < 32 ? "^" + std::to_string(e.Char) : "'" + std::string(1, e.Char) + "'";
            continue;
        }
        if (e.Kind == tInputEvent::MouseWheel) {
            text += "wheel " + std::to_string(e.WheelRows) + " " + std::to_string(e.X) + "," + std::to_string(e.Y);
            continue;
        }
        const char* kind = e.Kind == tInputEvent::MouseDown ? "down" : e.Kind == tInputEvent::MouseUp ? "up" : "move";
        text += std::string(kind) + (e.Button == tMouseButton::Right ? " R" : " L") + ((e.Shift & ssCtrl) ? "c" : "") +
                " " + std::to_string(e.X) + "," + std::to_string(e.Y);
    }
    return text;
}

TEST(KeyDecoder, DecodesTheSequencesOfXtermAndTheLinuxConsole) {
    struct tCase {
        std::string Bytes, Expected;
    } cases[] = {
        {"\x1bOQ", "113"},                      // F2
        {"\x1b[15~", "116"},                    // F5
        {"\x1b[24;2~", "16s 123s"},             // Shift+F12
        {"\x1b[1;5P", "17c 112c"},              // Ctrl+F1
        {"\x1b[1;3S", "18a 115a"},              // Alt+F4
        {"\x1b[[B", "113"},                     // F2 of the Linux console
        {"\x1b[A\x1b[6~\x1b[2~\x1b[3~", "38 34 45 46"},
        {"\x02", "17c 66c^2"},                  // Ctrl+B: Ctrl first, then B with character 2
        {"\x1c", "20"},                         // Ctrl+\ for Caps Lock
        {"\x1d", "17c"},                        // Ctrl+] for a bare Ctrl
        {"\r\t\x7f", "13^13 9 8^8"},
        {"\x1bx", "18a 88a"},                   // Alt+x
        {"\x1bOk\x1bOm\x1bOj", "107'+' 109'-' 106'*'"},  // keypad in application mode
        {"a7", "65'a' 55'7'"},
        {"\xc4\x8d", "52'\xe8'"},               // č in UTF-8 becomes cp1250 on the Czech key 4
        {"\x1b[<0;5;3M\x1b[<32;6;3M\x1b[<0;6;3m", "down L 4,2 move L 5,2 up L 5,2"},
        {"\x1b[<2;1;1M", "down R 0,0"},
        {"\x1b[<10;1;1M", "down Rc 0,0"},       // Alt + right click stands for Ctrl + right click
        {"\x1b[99x", ""},                       // unknown sequences are dropped
        {"\x1b[25~\x1b[34~", "16s 112s 16s 119s"},  // Shift+F1, Shift+F8 of the Linux console
        {"\x1b[<64;3;4M\x1b[<65;3;4M", "wheel -3 2,3 wheel 3 2,3"},
        {"\x1b\x1bOS", "27^27 115"},             // Esc, then F4 in the same read: not Alt+F4
        {"\x1b\x1b", "27^27 27^27"},
        {"\x1b\r", "27^27 13^13"},
    };
    for (const auto& c : cases) {
        tKeyDecoder decoder;
        std::vector<tInputEvent> events = decoder.Feed(c.Bytes);
        auto rest = decoder.Flush();
        events.insert(events.end(), rest.begin(), rest.end());
        EXPECT_EQ(Describe(events), c.Expected) << "bytes " << c.Bytes.substr(1);
    }
}

TEST(KeyDecoder, WaitsForTheRestOfASequenceAndTakesALoneEscOnFlush) {
    tKeyDecoder decoder;
    EXPECT_EQ(Describe(decoder.Feed("\x1b[1")), "");
    EXPECT_TRUE(decoder.Waiting());
    EXPECT_EQ(Describe(decoder.Feed("5~")), "116");
    EXPECT_EQ(Describe(decoder.Feed("\x1b")), "");
    EXPECT_EQ(Describe(decoder.Flush()), "27^27");
    EXPECT_EQ(Describe(decoder.Feed("\xc5")), "") << "half of a UTF-8 character";
    EXPECT_EQ(Describe(decoder.Feed("\xbe")), "54'\x9e'");  // ž
    EXPECT_EQ(Describe(decoder.Feed("\x1b")), "");
    EXPECT_EQ(Describe(decoder.Feed("x")), "27^27 88'x'") << "an Esc of an earlier read is not Alt";
}

// What a terminal sends that is not UTF-8: a byte that cannot start or continue a character is
// one "?" and never takes the bytes after it along; with the terminal's code page set, the
// bytes are read in it.
TEST(KeyDecoder, ReadsBytesThatAreNotUtf8) {
    struct tCase {
        tInputCode Code;
        std::string Bytes, Cp1250;
    } cases[] = {
        {tInputCode::Utf8, "\xe8" "aj kone\xe8n t\xecl", "?aj kone?n t?l"},
        {tInputCode::Utf8, "\xc3(A", "?(A"},
        {tInputCode::Utf8, "\x80\xff" "b", "??b"},
        {tInputCode::Utf8, "\xe2\x82\xac\xf0\x9f\x98\x80", "\x80?"},  // the euro; a character the code page lacks
        {tInputCode::Latin2, "\xe8" "aj \xb9\xbe\xa9", "\xe8" "aj \x9a\x9e\x8a"},  // čaj šžŠ
        {tInputCode::Cp1250, "\xe8" "aj \x9a\x9e", "\xe8" "aj \x9a\x9e"},
    };
    for (const auto& c : cases) {
        tKeyDecoder decoder;
        decoder.InputCode = c.Code;
        std::string typed;
        for (const auto& e : decoder.Feed(c.Bytes))
            if (e.Char) typed += e.Char;
        EXPECT_EQ(typed, c.Cp1250) << c.Bytes;
        EXPECT_FALSE(decoder.Waiting());
    }
    EXPECT_EQ(InputCodeFromSettings("latin2", "UTF-8"), tInputCode::Latin2);
    EXPECT_EQ(InputCodeFromSettings("CP1250", nullptr), tInputCode::Cp1250);
    EXPECT_EQ(InputCodeFromSettings(nullptr, "ISO-8859-2"), tInputCode::Latin2);
    EXPECT_EQ(InputCodeFromSettings("", "UTF-8"), tInputCode::Utf8);
}

TEST(KeyDecoder, TableCanBeExtendedFromAFileAndSaysWhatItCannotRead) {
    std::string path = std::filesystem::temp_directory_path() / ("keys-" + std::to_string(getpid()));
    {
        std::ofstream out(path);
        out << "# sequences of an old terminal\n"
               "\\e[30~ 123 CS\n"
               "\\E[40~ 114 sa\n"
               "\n"
               "\\e[26~ F5\n"
               "\\e[41~ 0x74\n"
               "\\e[42~ 70000\n"
               "[43~ 116\n"
               "\\e[44~ 116 X\n";
    }
    tKeyDecoder decoder;
    std::vector<std::string> problems = decoder.LoadTable(path);
    std::filesystem::remove(path);
    ASSERT_EQ(problems.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NE(problems[i].find(" line " + std::to_string(5 + i) + ": "), std::string::npos) << problems[i];
    EXPECT_NE(problems[0].find("\\e[26~ F5"), std::string::npos) << "the line itself is quoted";
    EXPECT_EQ(Describe(decoder.Feed("\x1b[30~\x1b[40~")), "17cs 16cs 123cs 18as 16as 114as");
    EXPECT_EQ(Describe(decoder.Feed("\x1b[44~")), "") << "a refused line adds nothing";
    problems = decoder.LoadTable(path);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(path), std::string::npos) << "a missing file is named";
}

}  // namespace
