// Text inside the program is code page 1250; a source literal reaches it only through "..."_cp.
// A literal with letters beyond ASCII that lacks the conversion shows up garbled on the screen
// and in the files ("hlaviÄŤky"), so every program source is read here and each such literal
// must carry _cp, or _utf8 where a table keeps its texts in UTF-8 for the user to convert.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct tLiteralFault {
    int Line = 0;
    std::string Text;
    bool operator==(const tLiteralFault&) const = default;
};

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c > 127) return false;
    return true;
}

// A small C++ lexer: comments, character literals and numbers (with their ' separators) are
// passed over; adjacent string literals form one literal, whose suffix (on any of its parts)
// is the conversion. Prefixed literals (u8, u, U, L) are not char text and are left alone.
class tLiteralScan {
public:
    explicit tLiteralScan(std::string_view source) : Src(source) {}

    std::vector<tLiteralFault> Faults() {
        while (At < Src.size()) Step();
        EndGroup();
        return Found;
    }

private:
    std::string_view Src;
    std::size_t At = 0;
    int Line = 1;
    std::vector<tLiteralFault> Found;
    bool InGroup = false, GroupConverted = false, GroupWide = false;
    int GroupLine = 0;
    std::string GroupText;

    void Advance(std::size_t count) {
        for (std::size_t i = 0; i < count && At < Src.size(); ++i)
            if (Src[At++] == '\n') ++Line;
    }

    void SkipUntil(std::string_view end) {
        std::size_t stop = Src.find(end, At);
        Advance(stop == std::string_view::npos ? Src.size() - At : stop - At + end.size());
    }

    // Past a quoted literal whose opening quote is at At.
    std::string Quoted(char quote) {
        std::string text;
        Advance(1);
        while (At < Src.size() && Src[At] != quote) {
            std::size_t length = Src[At] == '\\' ? 2 : 1;
            text += Src.substr(At, length);
            Advance(length);
        }
        Advance(1);
        return text;
    }

    std::string Raw() {
        std::size_t open = Src.find('(', At);
        std::string end = ")" + std::string(Src.substr(At + 1, open - At - 1)) + "\"";
        Advance(open - At + 1);
        std::size_t close = Src.find(end, At);
        if (close == std::string_view::npos) close = Src.size();
        std::string text(Src.substr(At, close - At));
        Advance(close - At + end.size());
        return text;
    }

    std::string Word() {
        std::size_t start = At;
        while (At < Src.size() && IsWordChar(Src[At])) Advance(1);
        return std::string(Src.substr(start, At - start));
    }

    void Literal(const std::string& text, bool wide) {
        if (!InGroup) {
            InGroup = true;
            GroupLine = Line;
            GroupText.clear();
            GroupConverted = GroupWide = false;
        }
        GroupText += text;
        GroupWide = GroupWide || wide;
        if (At < Src.size() && IsWordChar(Src[At])) {
            std::string suffix = Word();
            GroupConverted = GroupConverted || suffix == "_cp" || suffix == "_utf8";
        }
    }

    void EndGroup() {
        if (InGroup && !GroupWide && !GroupConverted && !IsAscii(GroupText)) Found.push_back({GroupLine, GroupText});
        InGroup = false;
    }

    void Step() {
        char c = Src[At];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return Advance(1);
        if (Src.substr(At, 2) == "//") return SkipUntil("\n");
        if (Src.substr(At, 2) == "/*") return SkipUntil("*/");
        if (c == '"') return Literal(Quoted('"'), false);
        if (IsWordChar(c) && !(c >= '0' && c <= '9')) {
            std::string word = Word();
            if (At < Src.size() && Src[At] == '"') {
                bool raw = !word.empty() && word.back() == 'R';
                std::string prefix = raw ? word.substr(0, word.size() - 1) : word;
                if (prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L")
                    return Literal(raw ? Raw() : Quoted('"'), !prefix.empty());
            }
            return EndGroup();
        }
        EndGroup();
        if (c == '\'') {
            Quoted('\'');
        } else if (c >= '0' && c <= '9') {
            while (At < Src.size() && (IsWordChar(Src[At]) || Src[At] == '.' || Src[At] == '\'')) Advance(1);
        } else {
            Advance(1);
        }
    }
};

std::vector<tLiteralFault> UnconvertedLiterals(std::string_view source) { return tLiteralScan(source).Faults(); }

// The checkout: the folder above tests/.
fs::path SourceRoot() {
    const char* here = std::getenv("RAVORO_TEST_SOURCE");
    fs::path folder = here ? fs::path(here) : fs::current_path();
    while (folder.has_parent_path() && folder.filename() != "tests" && folder != folder.root_path())
        folder = folder.parent_path();
    return folder.parent_path();
}

// Tests and benchmarks compare with the screen and files in UTF-8; build and demo folders hold
// nothing of ours.
bool IsProgramFolder(const fs::path& folder) {
    std::string name = folder.filename().string();
    return !(name.empty() || name[0] == '.' || name == "tests" || name == "bench" || name == "demo" ||
             name.rfind("build", 0) == 0);
}

}  // namespace

TEST(SourceLiterals, FindsEveryLiteralThatMissesTheConversion) {
    struct Case {
        std::string source;
        std::vector<tLiteralFault> faults;
    };
    const std::vector<Case> cases = {
        {"PromptText(35, 12, \"Zadejte datum do hlavičky sestavy\", date);",
         {{1, "Zadejte datum do hlavičky sestavy"}}},
        {"PromptText(35, 12, \"Zadejte datum do hlavičky sestavy\"_cp, date);", {}},
        {"x = \"Vybírat \"\n    \"položky\"_cp;", {}},
        {"x = \"Vybírat \"\n    \"položky\" + y;", {{1, "Vybírat položky"}}},
        {"const char* const kMonths[] = {\"Leden\"_utf8, \"Únor\"};", {{1, "Únor"}}},
        {"// \"hlavičky\"\n/* \"hlavičky\" */ int a = 1'000; char q = '\"';\n\"č\"", {{3, "č"}}},
        {"s = \"a\\\"č\"; t = \"plain\";", {{1, "a\\\"č"}}},
        {"s = R\"x(\"čeština)\")x\"; t = R\"(č)\"_cp;", {{1, "\"čeština)\""}}},
        {"s = u8\"č\"; t = L\"č\"; w = LR\"(č)\";", {}},
        {"#include \"platform/codepage.h\"\nint x;", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(UnconvertedLiterals(c.source), c.faults) << c.source;
}

TEST(SourceLiterals, EveryProgramSourceConvertsItsLiterals) {
    fs::path root = SourceRoot();
    ASSERT_TRUE(fs::exists(root / "platform" / "codepage.h")) << root;
    int files = 0;
    std::string report;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
        if (entry->is_directory()) {
            if (!IsProgramFolder(entry->path())) entry.disable_recursion_pending();
            continue;
        }
        std::string extension = entry->path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        ++files;
        std::ifstream in(entry->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const tLiteralFault& fault : UnconvertedLiterals(text.str()))
            report += fs::relative(entry->path(), root).string() + ":" + std::to_string(fault.Line) + ": \"" +
                      fault.Text + "\"\n";
    }
    EXPECT_GT(files, 300) << "the walk reached too few sources under " << root;
    EXPECT_EQ(report, "") << "literals without _cp";
}
