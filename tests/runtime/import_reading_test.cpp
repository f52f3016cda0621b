#include "runtime/import_reading.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

// Every figure an import meets, as spreadsheets and other systems write it: read as written or
// refused, never a part of it taken.
TEST(ImportReading, FiguresReadAsWrittenOrRefused) {
    struct Case {
        std::string Text;
        std::optional<double> Expected;
        std::size_t Width = 0;
    };
    const std::vector<Case> cases = {
        {"12,50", 12.5},
        {"12.50", 12.5},
        {"1 234,50", 1234.5},
        {"1\xA0" "234,50", 1234.5},  // a no-break space as a Czech spreadsheet parts thousands
        {"1.234,50", 1234.5},
        {"1,234.50", 1234.5},
        {"1.234.567", 1234567},
        {"1 234 567,5", 1234567.5},
        {"1,234", 1.234},
        {"0,1234", 0.1234},
        {",5", 0.5},
        {"-5", -5},
        {"5-", std::nullopt},
        {" - 5 ", -5},
        {"+7", 7},
        {"12,50 K\xE8", 12.5},
        {"-1\xA0" "234,50\xA0K\xE8", -1234.5},
        {"", 0.0},
        {"   ", 0.0},
        {"12-5", std::nullopt},
        {"--5", std::nullopt},
        {"-5-", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.23.456", std::nullopt},
        {"12 34", std::nullopt},
        {"1 2345", std::nullopt},
        {"1.234.56,7", std::nullopt},
        {"1,2,3.4.5", std::nullopt},
        {"12,5x", std::nullopt},
        {"K\xE8", 0.0},
        {"x", std::nullopt},
        {"-", 0.0},
        {"-+5", std::nullopt},
        {",", std::nullopt},
        {"12 000,25 K\xE8 s DPH", std::nullopt},
        {"999999999999", 999999999999.0},
        {"1000000000000", std::nullopt},  // more integer places than the figures hold
        {"000000000012", 12, 12},
        {"0000000000012", std::nullopt, 12},  // wider than its field: refused, not cut
        {"123 456 789,5", std::nullopt, 12},
        {"2,5     ", 2.5, 5},  // blanks after it do not widen it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Cp1250ToUtf8(c.Text));
        std::optional<double> read = ReadImportFigure(c.Text, c.Width);
        ASSERT_EQ(read.has_value(), c.Expected.has_value());
        EXPECT_DOUBLE_EQ(read.value_or(0), c.Expected.value_or(0));
    }
}

// A file's figures read one way: what one figure shows of its decimal point holds for all of
// them, before it too; a figure that shows the other point refuses the file by its line.
TEST(ImportReading, AFilesFiguresReadOneWay) {
    struct Case {
        std::vector<std::string> Figures;  // one a line
        std::vector<double> Values;
        std::string Refusal = "";          // the line and the words when the file is refused
    };
    const std::vector<Case> cases = {
        {{"1.234,50", "1.234", "12.345"}, {1234.5, 1234, 12345}},
        {{"1.234", "12.345", "1.234,50"}, {1234, 12345, 1234.5}},  // shown after: read again
        {{"1,234.00", "2,500"}, {1234, 2500}},
        {{"1,250", "-1,250.00"}, {1250, -1250}},
        {{"1.234.567", "1,234"}, {1234567, 1.234}},
        {{"1 234", "7", "1,234", "12.345"}, {1234, 7, 1.234, 12.345}},  // nothing shown: each alone
        {{"0,125", "1.250"}, {0.125, 1250}},                            // no thousands after a 0
        {{"1234.567", "2,500"}, {1234.567, 2500}},                      // nor four digits before them
        {{"12,50", "1,234", "3.5"}, {}, "3: desetinná tečka, na řádku 1 desetinná čárka"},
        {{"1,234.50", "0,125"}, {}, "2: desetinná čárka, na řádku 1 desetinná tečka"},
        {{"1.5", "1234,567"}, {}, "2: desetinná čárka, na řádku 1 desetinná tečka"},
        {{"1.234", "1,5", "1.234.567,8", "2.5"}, {}, "4: desetinná tečka, na řádku 2 desetinná čárka"},
        {{"12,50", "12,5x"}, {}, "2: "},  // no figure: the import's own words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Figures));
        struct tRead {
            std::vector<double> Values;
            std::string Refusal;
        };
        tRead read = ReadFiguresOneWay([&](tFileFigures& figures) {
            tRead file;
            for (std::size_t n = 0; n < c.Figures.size(); ++n) {
                std::optional<double> value = figures.Read(c.Figures[n], static_cast<int>(n) + 1);
                if (!value) {
                    file.Refusal = std::to_string(n + 1) + ": " + Cp1250ToUtf8(figures.Contradiction());
                    return file;
                }
                file.Values.push_back(*value);
            }
            return file;
        });
        EXPECT_EQ(read.Refusal, c.Refusal);
        if (!c.Refusal.empty()) continue;
        ASSERT_EQ(read.Values.size(), c.Values.size());
        for (std::size_t n = 0; n < c.Values.size(); ++n) EXPECT_DOUBLE_EQ(read.Values[n], c.Values[n]) << n;
    }
}

TEST(ImportReading, DatesThatExistOrRefused) {
    struct Case {
        std::string Text;
        std::optional<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {"05.03.2024", "050324"}, {"5.3.24", "050324"},   {"050324", "050324"}, {"05032024", "050324"},
        {"29.02.24", "290224"},   {"", ""},                {"  ", ""},           {"29.02.27", std::nullopt},
        {"31.04.24", std::nullopt}, {"2024-03-05", std::nullopt}, {"00000000", std::nullopt},
        {"000000", std::nullopt}, {"00.00.0000", std::nullopt}, {"32.01.24", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ReadImportDate(c.Text), c.Expected);
    }
}

TEST(ImportReading, LinesOfEveryEndAndEncoding) {
    struct Case {
        std::string Bytes;
        std::vector<std::string> Lines;
        int BadLine = 0;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\xEF\xBB\xBF" "a\r\n", {"a"}},
        {"\xC4\x8D\xC3\xAD\n", {"\xE8\xED"}},                                   // UTF-8 without a mark
        {"\xEF\xBB\xBF\xC4\x8D\n\xE2\x9C\x93\n", {"\xE8", "\xE2\x9C\x93"}, 2},  // a character the code page lacks
        {"\xE8\xED\n", {"\xE8\xED"}},                                           // code page 1250 stays
        // UTF-8 only by chance: "MÍŠA" in code page 1250 pairs into U+034A, which it lacks
        {"M\xCD\x8A" "A\n", {"M\xCD\x8A" "A"}},
        {"M\xCD\x8A" "A\n\xC5\xA0roubek\n", {"M\xCD\x8A" "A", "\x8Aroubek"}, 1},  // one UTF-8 letter tells
        {"a\n\xC5\xA0\xE2\n", {"a", "\xC5\xA0\xE2"}, 2},  // a sequence its line's end breaks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        tImportLines read = ReadImportLines(c.Bytes);
        EXPECT_EQ(read.Lines, c.Lines);
        EXPECT_EQ(read.BadLine, c.BadLine);
    }
}

// A file fed in blocks is judged as a whole: a letter whose bytes the blocks part still tells,
// and one after many blocks of ASCII.
TEST(ImportReading, Utf8JudgedFromEveryBlock) {
    const std::string late = std::string(200'000, 'a') + "\xC5\xA0roubek";
    for (std::size_t block : {1u, 2u, 3u, 7u, 65536u}) {
        SCOPED_TRACE(block);
        tUtf8Judge utf8, chance;
        for (std::size_t at = 0; at < late.size(); at += block) utf8.Feed(std::string_view(late).substr(at, block));
        EXPECT_TRUE(utf8.IsUtf8());
        const std::string bytes = "M\xCD\x8A" "A \xC4";  // a chance pair, and a sequence the end cuts
        for (std::size_t at = 0; at < bytes.size(); at += block) chance.Feed(std::string_view(bytes).substr(at, block));
        EXPECT_FALSE(chance.IsUtf8());
    }
    tUtf8Judge mark;
    for (char c : std::string("\xEF\xBB\xBF" "a")) mark.Feed(std::string_view(&c, 1));
    EXPECT_TRUE(mark.IsUtf8());
}

TEST(ImportReading, CsvFieldsKeepInchMarksAndRefuseOpenQuotes) {
    struct Case {
        std::string Line;
        std::vector<std::string> Fields;
        bool Closed = true;
    };
    const std::vector<Case> cases = {
        {"1;301;Trubka 1/2\";12,50", {"1", "301", "Trubka 1/2\"", "12,50"}},
        {"\"a;b\";\"q\"\"q\";", {"a;b", "q\"q", ""}},
        {"\"Trubka 1/2\"\"\";x", {"Trubka 1/2\"", "x"}},
        {"\"12,50\"", {"12,50"}},
        {"", {""}},
        {"a;\"open;b", {"a", "open;b"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        std::vector<std::string> fields;
        EXPECT_EQ(SplitCsvLine(c.Line, ';', fields), c.Closed);
        EXPECT_EQ(fields, c.Fields);
    }
}

}  // namespace
