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
    EXPECT_EQ(Describe(decoder.Feed("\x1b\x1b")), "") << "an Alt sequence cut between two reads";
    EXPECT_EQ(Describe(decoder.Feed("[11~")), "18a 112a");
}

TEST(KeyDecoder, TableCanBeExtendedFromAFile) {
    std::string path = std::filesystem::temp_directory_path() / ("keys-" + std::to_string(getpid()));
    {
        std::ofstream out(path);
        out << "# sequences of an old terminal\n\\e[30~ 123 CS\nbroken line\n";
    }
    tKeyDecoder decoder;
    ASSERT_TRUE(decoder.LoadTable(path));
    std::filesystem::remove(path);
    EXPECT_EQ(Describe(decoder.Feed("\x1b[30~")), "17cs 16cs 123cs");
    EXPECT_FALSE(decoder.LoadTable(path));
}

}  // namespace
