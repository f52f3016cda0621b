#include "runtime/text_files.h"

#include "platform/io_error.h"
#include "platform/codepage.h"
#include "runtime/settings.h"
#include "runtime_fixture.h"

using namespace std::string_literals;

namespace {

class TextFilesTest : public RuntimeTest {
protected:
    void TearDown() override {
        gScrambleOutput = false;
        SetLineScramblers(nullptr, nullptr);
        RuntimeTest::TearDown();
    }
    std::string Csv(const std::string& bytes) {
        WriteBytes(Data / "IN.CSV", bytes);
        return "D:\\DATA\\IN.CSV";
    }
};

// A reversible stand-in of the report layer's scrambler that keeps the length.
std::string Flip(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c ^ 0x5A);
    return out;
}

TEST_F(TextFilesTest, CsvLinesSplitIntoFieldsAsTheImportsExpect) {
    std::string wide;
    for (int i = 1; i <= 401; ++i) wide += std::to_string(i) + (i < 401 ? ";" : "\r\n");
    tFormSoub f;
    OpenCsv(f, Csv("a;\"b;c\";;d\r\n" "x;\"q\"\"q\"\r\n" "\"open;\nnext\n" + wide + "\n" "last;line"));
    EXPECT_EQ(f.FileSize, static_cast<int64_t>(ReadBytes(Data / "IN.CSV").size()));

    ReadCsvLine(f);
    EXPECT_EQ(f.FieldIndex, 4);
    EXPECT_EQ(std::vector<std::string>(f.Fields.begin() + 1, f.Fields.begin() + 6),
              (std::vector<std::string>{"a", "b;c", "", "d", "***"}));
    EXPECT_EQ(f.Fields[399], "***");
    EXPECT_TRUE(f.LineNotEmpty);
    EXPECT_FALSE(f.Eof);
    EXPECT_EQ(f.BytesRead, 12);

    ReadCsvLine(f);  // a doubled quote inside quotes is one; field 3 and 4 read "***" again
    EXPECT_EQ(f.FieldIndex, 2);
    EXPECT_EQ(f.Fields[2], "q\"q");
    EXPECT_EQ(f.Fields[3], "***");
    EXPECT_EQ(f.Fields[4], "***");

    ReadCsvLine(f);  // a line feed ends the line inside quotes, which then cannot be read as written
    EXPECT_EQ(f.FieldIndex, 1);
    EXPECT_EQ(f.LineFault, "neukončené uvozovky"_cp);
    ReadCsvLine(f);
    EXPECT_EQ(f.Fields[1], "next");
    EXPECT_EQ(f.LineFault, "");

    ReadCsvLine(f);
    EXPECT_EQ(f.FieldIndex, 399);
    EXPECT_EQ(f.Fields[398], "398");
    EXPECT_EQ(f.Fields[399], "401");

    ReadCsvLine(f);  // an empty line
    EXPECT_FALSE(f.LineNotEmpty);
    EXPECT_EQ(f.Fields[2], "***");

    ReadCsvLine(f);  // no line feed at the end
    EXPECT_EQ(f.Fields[2], "line");
    EXPECT_TRUE(f.Eof);
    EXPECT_TRUE(f.LineNotEmpty);
    EXPECT_EQ(f.BytesRead, f.FileSize);
    CloseCsv(f);
}

// Files from spreadsheets and other systems: every kind of line end, an inch mark in a name, a
// byte-order mark, UTF-8 converted to the code page and a character the code page lacks named.
TEST_F(TextFilesTest, CsvLinesOfOtherProgramsReadAsWritten) {
    struct Case {
        std::string Bytes;
        std::vector<std::vector<std::string>> Lines;  // fields 1 and 2 of each line
        std::vector<bool> Faults;
    };
    const std::string cp = "Matice \xE8\xED\x9A"s;  // "Matice čís" in code page 1250
    // ASCII up to a letter whose bytes the reader's first block of 64 KiB parts.
    const std::string ascii(65532, 'a');
    std::vector<Case> cases = {
        {"a;1\rb;2\rc;3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {false, false, false}},
        {"a;1\r\nb;2\nc;3\r", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {false, false, false}},
        {"Trubka 1/2\";12,50\r\nTrubka 3/4\";13,50\r\n", {{"Trubka 1/2\"", "12,50"}, {"Trubka 3/4\"", "13,50"}}, {false, false}},
        {"\"Trubka 1/2\"\"\";1\r\n\"open;2\r\nx;3", {{"Trubka 1/2\"", "1"}, {"open;2", "***"}, {"x", "3"}}, {false, true, false}},
        {"\xEF\xBB\xBF" "CENIK;2\r\n", {{"CENIK", "2"}}, {false}},
        {"\xEF\xBB\xBF" "Matice \xC4\x8D\xC3\xAD\xC5\xA1;1\n", {{cp, "1"}}, {false}},
        {"Matice \xC4\x8D\xC3\xAD\xC5\xA1;1\nx \xE2\x9C\x93;2\n", {{cp, "1"}, {"x \xE2\x9C\x93", "2"}}, {false, true}},
        {cp + ";1\n", {{cp, "1"}}, {false}},
        {ascii + ";0\n\xC5\xA0roubek \xC5\xBElut\xC3\xBD;1\n\xE4\xB8\xAD;2\n",
         {{ascii, "0"}, {"\x8Aroubek \x9Elut\xFD", "1"}, {"\xE4\xB8\xAD", "2"}}, {false, false, true}},
        {"M\xCD\x8A" "A;1\n", {{"M\xCD\x8A" "A", "1"}}, {false}},  // UTF-8 only by chance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        tFormSoub f;
        OpenCsv(f, Csv(c.Bytes));
        for (std::size_t n = 0; n < c.Lines.size(); ++n) {
            ReadCsvLine(f);
            EXPECT_EQ(f.Fields[1], c.Lines[n][0]) << n;
            if (!c.Faults[n]) {
                EXPECT_EQ(f.Fields[2], c.Lines[n][1]) << n;
            }
            EXPECT_EQ(!f.LineFault.empty(), c.Faults[n]) << n;
        }
        ReadCsvLine(f);
        EXPECT_TRUE(f.Eof);
        EXPECT_FALSE(f.LineNotEmpty);
        CloseCsv(f);
    }
}

TEST_F(TextFilesTest, AfterTheLastLineFeedOneEmptyLineGivesEof) {
    tFormSoub f;
    OpenCsv(f, Csv("a;b\n"));
    ReadCsvLine(f);
    EXPECT_FALSE(f.Eof);
    ReadCsvLine(f);
    EXPECT_EQ(f.FieldIndex, 1);
    EXPECT_EQ(f.Fields[1], "");
    EXPECT_FALSE(f.LineNotEmpty);
    EXPECT_TRUE(f.Eof);
    EXPECT_THROW(OpenCsv(f, "D:\\DATA\\NONE.CSV"), tIoError);
}

TEST_F(TextFilesTest, LineLengthIsDetectedFromWholeLines) {
    auto lines = [](int count, int length) {
        std::string bytes;
        for (int i = 0; i < count; ++i) bytes += std::string(length, static_cast<char>('a' + i % 26)) + "\r\n";
        return bytes;
    };
    // Line 1 of a scrambled file holding CR LF at 10 and 22: lines of 10 would pass a test of
    // two line ends alone.
    std::string scrambled = lines(3, 80);
    scrambled.replace(10, 2, "\r\n");
    scrambled.replace(22, 2, "\r\n");
    struct Case {
        std::string bytes;
        int length, count;
    };
    const std::vector<Case> cases = {
        {lines(5, 80), 80, 5},
        {scrambled, 80, 3},
        {lines(1, 30), 30, 1},           // one line: its own length
        {lines(1, 30) + "x", 491, 0},    // nothing fits
        {"", 491, 0},
    };
    for (const Case& c : cases) {
        WriteBytes(Data / "R.TXT", c.bytes);
        int count = -1;
        EXPECT_EQ(LineFileLength("D:\\DATA\\R.TXT", count), c.length) << c.bytes.size();
        EXPECT_EQ(count, c.count) << c.bytes.size();
    }
    int count = -1;
    EXPECT_EQ(LineFileLength("D:\\DATA\\NONE.TXT", count), 0);
    EXPECT_EQ(count, 0);
    WriteBytes(Data / "R.TXT", lines(4, 100));
    EXPECT_EQ(LineFileLengthFirst("D:\\DATA\\R.TXT", count), 100);
    EXPECT_EQ(count, 4);
}

TEST_F(TextFilesTest, LinesAreReadAndRewrittenInPlace) {
    tTxt f;
    OpenLineFile(f, "D:\\DATA\\NEW.TXT");  // missing: created with lines of 132
    EXPECT_EQ(f.LineLen, 132);
    EXPECT_TRUE(fs::exists(Data / "NEW.TXT"));
    CloseLineFile(f);

    WriteBytes(Data / "R.TXT", "line 1\r\nline 2\r\n");
    OpenLineFile(f, "D:\\DATA\\R.TXT");
    EXPECT_EQ(f.LineLen, 6);
    EXPECT_EQ(f.LineCount, 2);
    WriteLineAt(f, 4, "gap");  // beyond the next line: nothing
    WriteLineAt(f, 3, "   ABC");
    WriteLineAt(f, 1, "a much longer text");
    EXPECT_EQ(f.LineCount, 3);
    std::string s = "kept";
    ReadLineAt(f, 4, s);
    EXPECT_EQ(s, "kept");
    ReadLineAt(f, 2, s);
    EXPECT_EQ(s, "line 2");
    CloseLineFile(f);
    EXPECT_EQ(ReadBytes(Data / "R.TXT"), "a much\r\nline 2\r\nABC   \r\n");
    EXPECT_TRUE(Log.Log.empty());
}

TEST_F(TextFilesTest, ScrambledLinesKeepTheirNeighboursWhenRewritten) {
    SetLineScramblers(Flip, Flip);
    gScrambleOutput = true;
    // Scrambled, line 1 holds CR LF at 8 and 18 ("W" ^ 0x5A is CR, "P" ^ 0x5A is LF): lines of
    // 8 would pass a test of two line ends alone, and a rewrite would land inside line 1.
    std::string plain = "aaaaaaaaWPaaaaaaaaWP" + std::string(20, 'b') + std::string(20, 'c');
    std::string file;
    for (int i = 0; i < 3; ++i) file += Flip(plain.substr(i * 20, 20)) + "\r\n";
    WriteBytes(Data / "R.TXT", file);
    tTxt f;
    OpenLineFile(f, "D:\\DATA\\R.TXT");
    EXPECT_EQ(f.LineLen, 20);
    WriteLineAt(f, 2, "new second");
    std::string s;
    ReadLineAt(f, 1, s);
    EXPECT_EQ(s, plain.substr(0, 20));
    ReadLineAt(f, 2, s);
    EXPECT_EQ(s, "new second" + std::string(10, ' '));
    CloseLineFile(f);
    std::string now = ReadBytes(Data / "R.TXT");
    EXPECT_TRUE(SameBytes(now.substr(0, 22) + now.substr(44), file.substr(0, 22) + file.substr(44)));
}

}  // namespace
