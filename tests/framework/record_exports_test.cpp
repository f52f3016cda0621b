/*
 * Drives a record window without a screen, lets it write its two exports, a CSV file and a dBase
 * table, and checks the files on disk. Each test lays raw records into TEST.DTA where it needs
 * them, opens the form, queues keys and callbacks on tHeadless, and ShowModal then plays that
 * queue. The files are read only after CloseList. One test compares whole files byte for byte,
 * another reads the values back through two small parsers, and the last expects no files at all.
 */
#include "framework/record_window.h"
#include "tests/stream_bytes.h"

#include "data_folder_fixture.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/ui/headless.h"
#include "runtime/codecs.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

#pragma pack(push, 1)
// The memory image is the file format: the tests write this struct to TEST.DTA as raw bytes. A
// CStr<N> takes N + 1 bytes, one for its length, so packing is needed to keep the fields adjacent.
struct tExportRecord {
    CStr<5> Code;
    CStr<20> Name;
    int64_t Price = 0;  // ten-thousandths
    CStr<6> Date;       // YYMMDD
    CStr<8> LongDate;   // DDMMYYYY
    CStr<6> Time;       // hhmmss
};
#pragma pack(pop)
// 6 + 21 + 8 + 7 + 9 + 7 = 58. The same size is passed to the window as the record length, so a
// padded struct would shift every record after the first.
static_assert(sizeof(tExportRecord) == 58);

class TfExportForm : public TfSoub {
public:
    TfExportForm() : TfSoub("fExport") {}
    // Open hands the window raw pointers to these two buffers, so they have to live as long as the
    // form does.
    tExportRecord Record, Shown;

    // The buffers and all six field descriptors have to be in place before OpenRecordWindow, which
    // comes last. The price picture is a parameter so that a test can choose one with a sign
    // position.
    void Open(const std::string& pricePicture = "### ###.##C") {
        MainBuffer = reinterpret_cast<uint8_t*>(&Record);
        DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
        FieldCount = 6;
        FieldDescriptors.Allocate(6);
        DefineField(FieldDescriptors.Field(1), "Kód"_cp, 2, 1, "P", "00000", 0, 0, "");
        DefineField(FieldDescriptors.Field(2), "Název"_cp, 2, 2, "X", std::string(20, ' '), 0, 0, "");
        // The picture's last letter takes no column, hence the size minus one: "### ###.##C" has
        // 11 characters and gives a field of 10, the width both exports show for the price.
        DefineField(FieldDescriptors.Field(3), "Cena", 2, 3, pricePicture, std::string(pricePicture.size() - 1, ' '), 0, 0,
                    "");
        DefineField(FieldDescriptors.Field(4), "Datum", 2, 4, "D", std::string(8, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(5), "Datum dlouhé"_cp, 2, 5, "q", std::string(10, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(6), "Čas"_cp, 2, 6, "T", std::string(8, ' '), 0, 0, "");
        // The record length and the request for sort-index files travel in one argument as a sum.
        OpenRecordWindow("=D:\\DATA\\TEST.DTA", "Export", "", "", "", 1, 1, 60, 12, clWhite, clBlack, 60, 1, 110, 8,
                         clWhite, clBlack, 1, static_cast<int>(sizeof(tExportRecord)) + kWithSortIndexes, 6, -1);
    }
};

tExportRecord ExportRecord(int n, const std::string& name, double price, const std::string& date,
                           const std::string& longDate) {
    tExportRecord record;
    record.Code.Set(FormatPicD("@@@@@", n));
    record.Name.Set(name);
    // The cast cuts toward zero, so test prices should be exact in binary: 0.25 becomes 2500 and
    // 1234.5 becomes 12345000.
    record.Price = static_cast<int64_t>(price * 10000);
    record.Date.Set(date);
    record.LongDate.Set(longDate);
    record.Time.Set("123456");
    return record;
}

class RecordExportsTest : public tDataFolderTest {
protected:
    // The base set-up runs first because the folder is used right after it. The dBase export is
    // later looked for below "root", the CSV directly below the data folder.
    void SetUp() override {
        tDataFolderTest::SetUp();
        std::filesystem::create_directories(folder / "root");
        SetDriveRoot('\\', (folder / "root").string());
    }
    // The leading :: picks the global reader that takes a whole path; a member function of the
    // same name would hide it.
    std::string FileBytes(const std::filesystem::path& path) {
        return ::ReadBytes(path);
    }
};

// Copies the bytes as they lie in memory, so the result is little-endian only on a little-endian
// host: 3 gives 03 00 00 00.
std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Le16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

// One 32-byte column entry of the dBase header: 11 for the name, 1 for the type, 4 for the offset,
// 1 each for length and decimals, 14 of zeros. The name may have at most 11 bytes, or the unsigned
// padding count wraps.
std::string Descriptor(const std::string& name, char type, uint32_t offset, uint8_t length, uint8_t decimals) {
    std::string d = name + std::string(11 - name.size(), '\0');
    d += type;
    d += Le32(offset);
    d += static_cast<char>(length);
    d += static_cast<char>(decimals);
    return d + std::string(14, '\0');
}

// Ten records under a sort index that reverses them; positions 8, 9 and 10 (records 3, 2, 1)
// are marked.
TEST_F(RecordExportsTest, BothExportsTakeTheMarkedRecordsInListOrderAndClearTheMarks) {
    std::string bytes;
    std::string index;
    for (int n = 1; n <= 10; ++n) {
        tExportRecord r = ExportRecord(n, "Položka"_cp, 0, "", "");
        // A letter O in the tens place of the year stands for the 2000s: "O50617" is exported as
        // 20050617, while "980617" in the next record gives 19980617.
        if (n == 1) r = ExportRecord(1, "Šroub \"M6\""_cp, 1234.5, "O50617", "01022039");
        if (n == 2) r = ExportRecord(2, "Matice", 0.25, "980617", "01021940");
        // The empty case of each kind: no name, a zero price, a date of zeros and a date of
        // blanks.
        if (n == 3) r = ExportRecord(3, "", 0, "000000", "        ");
        bytes += std::string(reinterpret_cast<const char*>(&r), sizeof r);
        // An index entry is 8 bytes, here the record number twice. Entry 1 points to record 10 and
        // entry 8 to record 3, so list order and file order differ.
        index += Le32(static_cast<uint32_t>(11 - n)) + Le32(static_cast<uint32_t>(11 - n));
    }
    WriteBytes("TEST.DTA", bytes);
    WriteBytes("TEST.DT1", index);

    tHeadless ui;
    TfExportForm form;
    form.Open();
    // Alt+F1 puts the list in index order before anything is marked. Seven Downs from Home reach
    // position 8, and each Insert marks a row and steps to the next, so three of them cover
    // positions 8 to 10.
    ui.Key(vkF1, ssAlt).Key(vkHome);
    for (int i = 0; i < 7; ++i) ui.Key(vkDown);
    ui.Key(vkInsert).Key(vkInsert).Key(vkInsert).Do([&] { EXPECT_EQ(form.MarkedCount, 3); });
    // Enter closes the message that follows an export. The callback runs between the two exports,
    // because the first has used up the marks and the second needs them again.
    ui.Key('E', ssCtrl).Key(vkEnter).Do([&] {
        EXPECT_EQ(form.MarkedCount, 0);
        for (int n = 1; n <= 10; ++n) EXPECT_FALSE(form.IsMarked(n)) << n;
        form.MarkRecord(3);
        form.MarkRecord(2);
        form.MarkRecord(1);
        // The count is set by hand to agree with the three marks just made.
        form.MarkedCount = 3;
    });
    ui.Key('D', ssCtrl).Key(vkEnter).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(form.MarkedCount, 0);
    EXPECT_FALSE(form.IsMarked(1));
    form.CloseList();

    // Headings are padded or cut to the column width, so the long date's heading loses its last
    // two letters. A zero price is an empty cell without quotes, and blanks at the end of a name
    // are dropped.
    std::string csv = "Kód  ;Název               ;Cena      ;Datum   ;Datum dlou;Čas     ;\r\n"_cp
                      "03;00;14;09;16;13;\r\n"
                      "\"00003\";\"\";;\"      \";\"  .  .    \";12:34:56;\r\n"
                      "\"00002\";\"Matice\";0,25;\"170698\";\"01.02.1940\";12:34:56;\r\n"
                      "\"00001\";\"Šroub \"\"M6\"\"\";1234,50;\"170605\";\"01.02.2039\";12:34:56;\r\n"_cp;
    EXPECT_EQ(FileBytes(folder / "XLS" / "TEST.CSV"), csv);

    // The header length is 32 + 6 * 32 + 1 = 225 and the record length 60, counting the deletion
    // flag. The code-page mark 0xC8 lands at offset 29, where ReadDbf looks for it.
    std::string dbf = std::string("\x03\x61\x06\x11", 4) + Le32(3) + Le16(32 + 6 * 32 + 1) + Le16(1 + 5 + 20 + 10 + 8 + 8 + 8) +
                      std::string(17, '\0') + "\xC8" + std::string(2, '\0');
    // Offsets start at 1 because byte 0 of a record is its deletion flag; each one is the previous
    // offset plus the previous length.
    dbf += Descriptor("KÓD"_cp, 'C', 1, 5, 0) + Descriptor("NÁZEV"_cp, 'C', 6, 20, 0) + Descriptor("CENA", 'N', 26, 10, 2) +
           Descriptor("DATUM", 'D', 36, 8, 0) + Descriptor("DATUM DLOU", 'D', 44, 8, 0) +
           Descriptor("ČAS"_cp, 'C', 52, 8, 0) + "\r";
    // The leading blank means not deleted. The zero price and both empty dates become blanks, and
    // the time keeps its six digits without colons, padded to 8.
    dbf += " 00003" + std::string(20, ' ') + std::string(10, ' ') + std::string(16, ' ') + "123456  ";
    dbf += " 00002Matice              " "      0.25" "19980617" "19400201" "123456  ";
    dbf += " 00001" + "Šroub \"M6\"          "_cp + "   1234.50" "20050617" "20390201" "123456  ";
    dbf += "\x1A";
    EXPECT_EQ(FileBytes(folder / "root" / "ORVENA3W" / "TEST.DBF"), dbf);
}

// The fields of a CSV line: ";" ends every value, quotes inside a quoted value come doubled.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // This test has to come before the plain quote test, which would otherwise close the value
        // at the first of two doubled quotes. It turns "Šroub ""M6""" into Šroub "M6".
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // Since every value ends with a semicolon, a line of six values yields a seventh, empty field.
    fields.push_back(field);
    return fields;
}

// A dBase III table as a reader takes it: the field layout from the header, each record's
// values by name, and the code-page mark.
struct tDbfTable {
    int CodePage = 0;
    // Names, Types, Decimals and the values inside each record share one index, the column number.
    std::vector<std::string> Names;
    std::vector<char> Types;
    std::vector<int> Decimals;
    std::vector<std::vector<std::string>> Records;
};

// Expects a complete table, since it follows the counts and lengths found in the header without
// checking them against the size.
tDbfTable ReadDbf(const std::string& bytes) {
    tDbfTable table;
    // The casts keep bytes above 0x7F from turning negative before they are combined, low byte
    // first.
    auto u16 = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8; };
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    std::size_t headerLength = u16(8), recordLength = u16(10);
    table.CodePage = static_cast<unsigned char>(bytes[29]);
    std::vector<std::size_t> lengths;
    // A carriage return in place of a column name ends the header; with six columns it stands at
    // offset 224.
    for (std::size_t at = 32; bytes[at] != '\r'; at += 32) {
        table.Names.push_back(bytes.substr(at, bytes.find('\0', at) - at));
        table.Types.push_back(bytes[at + 11]);
        lengths.push_back(static_cast<unsigned char>(bytes[at + 16]));
        table.Decimals.push_back(static_cast<unsigned char>(bytes[at + 17]));
    }
    for (uint32_t r = 0; r < count; ++r) {
        // The extra 1 skips the deletion flag. With a header of 225 and records of 60, the second
        // record's values start at 286.
        std::size_t at = headerLength + r * recordLength + 1;
        std::vector<std::string> values;
        for (std::size_t length : lengths) {
            values.push_back(bytes.substr(at, length));
            at += length;
        }
        table.Records.push_back(values);
    }
    return table;
}

// What readers get back: the names with their quotes from both files, and the amounts with their
// sign (a leading minus, no blanks inside: the spreadsheet's with a decimal comma, the dBase
// ones right-aligned), also one wider than its picture, for which the dBase field grows, the
// table marked as code page 1250.
TEST_F(RecordExportsTest, ReadersGetTheValuesBackExactly) {
    // All four amounts are exact in binary, so they can be compared for equality after the trip
    // through text. None is zero, as a zero would be exported as blanks and leave no number to
    // read.
    const std::vector<std::pair<std::string, double>> values = {
        {"Šroub \"M6\""_cp, -37}, {"Trubka 3/4\""_cp, 1234.5}, {"\"Kolík\""_cp, 0.25}, {"Jeřáb"_cp, -123456789.5}};
    std::string bytes;
    for (std::size_t k = 0; k < values.size(); ++k) {
        tExportRecord r = ExportRecord(static_cast<int>(k) + 1, values[k].first, values[k].second, "150125", "15012025");
        bytes += std::string(reinterpret_cast<const char*>(&r), sizeof r);
    }
    WriteBytes("TEST.DTA", bytes);
    tHeadless ui;
    TfExportForm form;
    form.Open("### ###.##-C");
    ui.Key('E', ssCtrl).Key(vkEnter).Key('D', ssCtrl).Key(vkEnter).Key(vkEscape);
    form.ShowModal();
    form.CloseList();

    std::string csv = FileBytes(folder / "XLS" / "TEST.CSV");
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = csv.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(csv.substr(start, end - start));
    ASSERT_EQ(lines.size(), 2 + values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::vector<std::string> fields = CsvFields(lines[2 + k]);
        ASSERT_EQ(fields.size(), 7u) << lines[2 + k];
        EXPECT_EQ(TrimRightBlanks(fields[1]), values[k].first);
        // A spreadsheet takes a cell for a number only when all of it is one.
        std::string number = fields[2];
        std::replace(number.begin(), number.end(), ',', '.');
        std::size_t used = 0;
        // stod stops at the first character that cannot belong to the number; comparing the used
        // length with the whole cell catches anything left behind.
        EXPECT_EQ(std::stod(number, &used), values[k].second) << fields[2];
        EXPECT_EQ(used, number.size()) << fields[2];
    }

    tDbfTable table = ReadDbf(FileBytes(folder / "root" / "ORVENA3W" / "TEST.DBF"));
    EXPECT_EQ(table.CodePage, 0xC8);
    ASSERT_EQ(table.Names.size(), 6u);
    EXPECT_EQ(table.Names[2], "CENA");
    EXPECT_EQ(table.Types[2], 'N');
    EXPECT_EQ(table.Decimals[2], 2);
    ASSERT_EQ(table.Records.size(), values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::string& amount = table.Records[k][2];
        std::string number = amount.substr(amount.find_first_not_of(' '));
        EXPECT_EQ(number.find(' '), std::string::npos) << amount;
        EXPECT_EQ(std::stod(number), values[k].second) << amount;
        EXPECT_EQ(TrimRightBlanks(table.Records[k][1]), values[k].first);
    }
    // The picture gives 11 columns, but "-123456789.50" needs 13, so the short amount is padded to
    // 13 as well.
    EXPECT_EQ(table.Records[0][2], "       -37.00");
    EXPECT_EQ(table.Records[3][2], "-123456789.50") << "the field as wide as its widest number";
}

// No data file is written first, so the list is empty. No Enter follows the export keys, because
// no message is expected to wait for one.
TEST_F(RecordExportsTest, AnEmptyWindowWritesNoFileAndShowsNothing) {
    tHeadless ui;
    TfExportForm form;
    form.Open();
    ui.Key('E', ssCtrl).Key('D', ssCtrl).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    EXPECT_FALSE(std::filesystem::exists(folder / "XLS" / "TEST.CSV"));
    EXPECT_FALSE(std::filesystem::exists(folder / "root" / "ORVENA3W"));
    EXPECT_TRUE(std::none_of(ui.Log.begin(), ui.Log.end(), [](const std::string& e) {
        return e.rfind("message", 0) == 0 || e.rfind("warning", 0) == 0;
    })) << ::testing::PrintToString(ui.Log);
}

}  // namespace
