// The checks of names and paths that come from outside: a plain file name of a data set, a host
// name the code page holds, a path made from data or a setting without "..".
#include "runtime/outside_names.h"

#include "platform/codepage.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OutsideNames, OnlyAPlainFileNameStaysInItsFolder) {
    struct Case {
        std::string Name;
        bool Plain;
    };
    const std::vector<Case> cases = {
        {"sk03.dta", true},
        {"SK03.DTA", true},
        {"__ORVENA.001", true},
        {"přenos 2.dta"_cp, true},
        {"a b.dta", true},
        {"x.", true},
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"..\\evil.dta", false},
        {"..\\start\\JMENA.tab", false},
        {"..\\..\\x.dta", false},
        {"a\\..\\b", false},
        {"../x", false},
        {"a/../../x", false},
        {"dir/x", false},
        {"/etc/x", false},
        {"\\x", false},
        {"C:x.dta", false},
        {"..x", false},
        {"a..b.dta", false},
        {"x..", false},
        {" sk03.dta", false},
        {"=JMENA.tab", false},
        {"^sk03.dta", false},
        {"*.dta", false},
        {"sk0?.dta", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {std::string("sk03\ndta"), false},
        {std::string("sk03\x01.dta"), false},
        {std::string("sk03\x7f.dta"), false},
    };
    // The names are held in code page bytes, so they are turned into UTF-8 for the failure
    // message.
    for (const Case& c : cases) EXPECT_EQ(PlainFileName(c.Name), c.Plain) << Cp1250ToUtf8(c.Name);
}

TEST(OutsideNames, AHostNameMustReadTheSameInTheCodePage) {
    struct Case {
        std::string Host;
        bool Held;
        std::string Name;
    };
    const std::vector<Case> cases = {
        {"sk03.dta", true, "sk03.dta"},
        {"přenos.dta", true, "přenos.dta"_cp},
        {"日本.dta", false, "??.dta"},      // no such characters in the code page
        {"a\xff.dta", false, "a?.dta"},     // no UTF-8
        {"\xc5\x99x.dta", true, "řx.dta"_cp},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(NameInCodePage(c.Host, name), c.Held) << c.Host;
        EXPECT_EQ(name, c.Name) << c.Host;
    }
}

TEST(OutsideNames, APathMadeFromDataHasNoStepUp) {
    tRecordingMessages log;
    tScopedMessageSink sink(log);
    // Only a whole path part made of two dots is a step up, so a..b, ..x and x.. pass here
    // although PlainFileName refuses such names. An empty path passes too.
    for (const char* path : {"=\\mod\\", "C:\\TRANSFER\\", "a..b\\", "..x\\", "x..\\", "\\\\server\\share\\", ""})
        EXPECT_TRUE(DataMadePathAccepted(path)) << path;
    EXPECT_TRUE(log.Log.empty());
    // Either slash bounds a part, and a leading = does not hide the step behind it.
    for (const char* path : {"..\\data\\", "=..\\", "C:\\a\\..\\..\\b", "../x", "a/.."}) {
        // Cleared for each path, so the comparison below demands exactly one warning that quotes
        // the path unchanged.
        log.Log.clear();
        EXPECT_FALSE(DataMadePathAccepted(path)) << path;
        EXPECT_EQ(log.Log, std::vector<std::string>{"warning: Chybná cesta "_cp + path});
    }
}

}  // namespace
