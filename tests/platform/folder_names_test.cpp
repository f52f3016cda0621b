#include "platform/folder_names.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>

namespace {

tFolderNames Read(const std::vector<std::string>& names) {
    tFolderNames folder;
    folder.Expect(0);
    for (const std::string& name : names) folder.Append(name);
    folder.Sort();
    return folder;
}

std::set<std::string> Beginning(const tFolderNames& folder, std::string_view head) {
    std::vector<std::string> names = folder.Beginning(head);
    return {names.begin(), names.end()};
}

TEST(FolderNames, NamesAreFoundBlindToCaseAndByTheirBeginning) {
    tFolderNames folder = Read({".", "..", "sk03.dta", "SKMON.DTA", "Sk01h.dta", "sk01H.DTA", "sk01r.dta",
                                "Číselník.dta", "číselník.DTA", "čísla.txt", "=skM1h.wrk", "ARCHIV.DTA.BAK",
                                "archiv.dta", ".ravoro-CI30.dta-12-0.tmp", ".ravoro-CI10.dta-3-0.tmp", "a_very_long_name_of_a_file.dta"});
    struct Case {
        std::string Asked, Name;
        bool Several;
    };
    for (const Case& c : std::vector<Case>{
             {"SK03.DTA", "sk03.dta", false},
             {"skmon.dta", "SKMON.DTA", false},
             {"sk01h.dta", "", true},  // which of the two is first is the folder's affair
             {"ČÍSELNÍK.DTA", "", true},
             {"ČÍSLA.TXT", "čísla.txt", false},
             {"ARCHIV.DTA", "archiv.dta", false},  // not the name that merely begins with it
             {"A_VERY_LONG_NAME_OF_A_FILE.DTA", "a_very_long_name_of_a_file.dta", false},
             {"A_VERY_LONG_NAME_OF_A_FILE.DT", "", false},
             {"sk03.dt", "", false},
             {"sk03.dta2", "", false},
             {"=SKM1H.WRK", "=skM1h.wrk", false},
             {"..", "..", false},
         }) {
        tSpelling spelling = folder.Find(c.Asked);
        EXPECT_EQ(spelling.Several, c.Several) << c.Asked;
        EXPECT_EQ(c.Several ? !spelling.Name.empty() : spelling.Name == c.Name, true) << c.Asked;
    }
    using tNames = std::set<std::string>;
    EXPECT_EQ(Beginning(folder, "SK01"), (tNames{"Sk01h.dta", "sk01H.DTA", "sk01r.dta"}));
    EXPECT_EQ(Beginning(folder, ".ravoro-ci30.dta-"), (tNames{".ravoro-CI30.dta-12-0.tmp"}));
    EXPECT_EQ(Beginning(folder, "."), (tNames{".", "..", ".ravoro-CI10.dta-3-0.tmp", ".ravoro-CI30.dta-12-0.tmp"}));
    EXPECT_EQ(Beginning(folder, "čís"), (tNames{"čísla.txt", "číselník.DTA"}));  // beyond ASCII as spelt
    EXPECT_EQ(Beginning(folder, "a_VERY_long_name_of"), (tNames{"a_very_long_name_of_a_file.dta"}));
    EXPECT_EQ(Beginning(folder, "zz"), tNames{});
    EXPECT_EQ(Beginning(folder, "").size(), 16u);
}

// Names that are no valid UTF-8 of the code page's characters (overlong sequences for "." and
// "A", a stray byte, a letter the code page lacks), each beside the name it would read as: each
// matches only itself, byte for byte, and no other name matches it.
TEST(FolderNames, ANameOutsideTheCodePageMatchesOnlyItself) {
    tFolderNames folder = Read({"Č.dta", "\xC4\x8D\xC0\xAE" "dta", "\xC4\x8D\xC1\x81.dta", "ž?.dta", "ž\xE6\x97\xA5.dta",
                                "a\xFF.dta"});
    struct Case {
        std::string Asked, Name;
    };
    for (const Case& c : std::vector<Case>{
             {"č.dta", "Č.dta"},
             {"ČA.DTA", ""},
             {"Ž?.DTA", "ž?.dta"},
             {"\xC4\x8D\xC0\xAE" "dta", "\xC4\x8D\xC0\xAE" "dta"},
             {"\xC4\x8C\xC0\xAE" "DTA", ""},  // the same but for case
             {"\xC4\x8D\xC1\x81.dta", "\xC4\x8D\xC1\x81.dta"},
             {"A\xFF.DTA", ""},
             {"a\xFF.dta", "a\xFF.dta"},
             {"a?.dta", ""},
         }) {
        tSpelling spelling = folder.Find(c.Asked);
        EXPECT_EQ(spelling.Name, c.Name) << c.Asked;
        EXPECT_FALSE(spelling.Several) << c.Asked;
    }
}

// The folder's fold of a name, for the few letters the changes below use.
std::string Folded(const std::string& utf8) {
    std::string name = Utf8ToCp1250(utf8);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c == "č"_cp[0]) c = "Č"_cp[0];
    }
    return name;
}

bool BeginsBlind(const std::string& name, const std::string& head) {
    if (name.size() < head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(head[i])))
            return false;
    return true;
}

// A long run of a process's own creations and removals, short names and names that differ only
// past their first eight bytes, names alike but for case, and enough removals that the text of removed names is let go:
// every name and beginning is answered as from the names held.
TEST(FolderNames, ChangesKeepEveryNameFound) {
    std::mt19937 random(7);
    const std::vector<std::string> letters = {"a", "A", "b", "B", "č", "Č", ".", "1"};
    const std::vector<std::string> stems = {"", "", "longstem", "LONGstem"};
    auto someName = [&] {
        std::string name = stems[random() % stems.size()];
        for (std::size_t n = name.size() + 1 + random() % 6; name.size() < n;) name += letters[random() % letters.size()];
        return name;
    };
    tFolderNames folder = Read({});
    std::set<std::string> held;
    for (int step = 0; step < 6000; ++step) {
        std::string name = step % 3 == 2 && !held.empty() ? *std::next(held.begin(), random() % held.size()) : someName();
        if (step % 3 == 0 || held.size() < 50) {
            folder.Add(name);
            held.insert(name);
        } else {
            folder.Remove(name);
            held.erase(name);
        }
        std::string probe = someName();
        std::set<std::string> spellings, beginning;
        for (const std::string& h : held) {
            if (Folded(h) == Folded(probe)) spellings.insert(h);
            if (BeginsBlind(h, probe)) beginning.insert(h);
        }
        tSpelling spelling = folder.Find(probe);
        ASSERT_EQ(spelling.Several, spellings.size() > 1) << probe;
        ASSERT_EQ(spelling.Name.empty(), spellings.empty()) << probe;
        ASSERT_TRUE(spelling.Name.empty() || spellings.count(spelling.Name)) << probe;
        ASSERT_EQ(Beginning(folder, probe), beginning) << probe;
    }
    EXPECT_EQ(Beginning(folder, ""), held);
}

}  // namespace
