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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        tImportLines read = ReadImportLines(c.Bytes);
        EXPECT_EQ(read.Lines, c.Lines);
        EXPECT_EQ(read.BadLine, c.BadLine);
    }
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
