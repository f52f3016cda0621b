#include "framework/record_window.h"

#include "data_folder_fixture.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/ui/headless.h"
#include "runtime/codecs.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

#pragma pack(push, 1)
struct tExportRecord {
    CStr<5> Code;
    CStr<20> Name;
    int64_t Price = 0;  // ten-thousandths
    CStr<6> Date;       // YYMMDD
    CStr<8> LongDate;   // DDMMYYYY
    CStr<6> Time;       // hhmmss
};
#pragma pack(pop)
static_assert(sizeof(tExportRecord) == 58);

class TfExportForm : public TfSoub {
public:
    TfExportForm() : TfSoub("fExport") {}
    tExportRecord Record, Shown;

    void Open() {
        MainBuffer = reinterpret_cast<uint8_t*>(&Record);
        DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
        FieldCount = 6;
        FieldDescriptors.Allocate(6);
        DefineField(FieldDescriptors.Field(1), "Kód"_cp, 2, 1, "P", "00000", 0, 0, "");
        DefineField(FieldDescriptors.Field(2), "Název"_cp, 2, 2, "X", std::string(20, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(3), "Cena", 2, 3, "### ###.##C", std::string(10, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(4), "Datum", 2, 4, "D", std::string(8, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(5), "Datum dlouhé"_cp, 2, 5, "q", std::string(10, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(6), "Čas"_cp, 2, 6, "T", std::string(8, ' '), 0, 0, "");
        OpenRecordWindow("=D:\\DATA\\TEST.DTA", "Export", "", "", "", 1, 1, 60, 12, clWhite, clBlack, 60, 1, 110, 8,
                         clWhite, clBlack, 1, static_cast<int>(sizeof(tExportRecord)) + kWithSortIndexes, 6, -1);
    }
};

tExportRecord ExportRecord(int n, const std::string& name, double price, const std::string& date,
                           const std::string& longDate) {
    tExportRecord record;
    record.Code.Set(FormatPicD("@@@@@", n));
    record.Name.Set(name);
    record.Price = static_cast<int64_t>(price * 10000);
    record.Date.Set(date);
    record.LongDate.Set(longDate);
    record.Time.Set("123456");
    return record;
}

class RecordExportsTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        std::filesystem::create_directories(folder / "root");
        SetDriveRoot('\\', (folder / "root").string());
    }
    std::string FileBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Le16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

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
        if (n == 1) r = ExportRecord(1, "Šroub \"M6\""_cp, 1234.5, "O50617", "01022039");
        if (n == 2) r = ExportRecord(2, "Matice", 0.25, "980617", "01021940");
        if (n == 3) r = ExportRecord(3, "", 0, "000000", "        ");
        bytes += std::string(reinterpret_cast<const char*>(&r), sizeof r);
        index += Le32(static_cast<uint32_t>(11 - n)) + Le32(static_cast<uint32_t>(11 - n));
    }
    WriteBytes("TEST.DTA", bytes);
    WriteBytes("TEST.DT1", index);

    tHeadless ui;
    TfExportForm form;
    form.Open();
    ui.Key(vkF1, ssAlt).Key(vkHome);
    for (int i = 0; i < 7; ++i) ui.Key(vkDown);
    ui.Key(vkInsert).Key(vkInsert).Key(vkInsert).Do([&] { EXPECT_EQ(form.MarkedCount, 3); });
    ui.Key('E', ssCtrl).Key(vkEnter).Do([&] {
        EXPECT_EQ(form.MarkedCount, 0);
        for (int n = 1; n <= 10; ++n) EXPECT_FALSE(form.IsMarked(n)) << n;
        form.MarkRecord(3);
        form.MarkRecord(2);
        form.MarkRecord(1);
        form.MarkedCount = 3;
    });
    ui.Key('D', ssCtrl).Key(vkEnter).Key(vkEscape);
    form.ShowModal();
    EXPECT_EQ(form.MarkedCount, 0);
    EXPECT_FALSE(form.IsMarked(1));
    form.CloseList();

    std::string csv = "Kód  ;Název               ;Cena      ;Datum   ;Datum dlou;Čas     ;\r\n"_cp
                      "03;00;14;09;16;13;\r\n"
                      "\"00003\";\"\";          ;\"      \";\"  .  .    \";12:34:56;\r\n"
                      "\"00002\";\"Matice\";      0,25;\"170698\";\"01.02.1940\";12:34:56;\r\n"
                      "\"00001\";\"Šroub \"M6\"\";  1 234,50;\"170605\";\"01.02.2039\";12:34:56;\r\n"_cp;
    EXPECT_EQ(FileBytes(folder / "XLS" / "TEST.CSV"), csv);

    std::string dbf = std::string("\x03\x61\x06\x11", 4) + Le32(3) + Le16(32 + 6 * 32 + 1) + Le16(1 + 5 + 20 + 10 + 8 + 8 + 8) +
                      std::string(20, '\0');
    dbf += Descriptor("KÓD"_cp, 'C', 1, 5, 0) + Descriptor("NÁZEV"_cp, 'C', 6, 20, 0) + Descriptor("CENA", 'N', 26, 10, 2) +
           Descriptor("DATUM", 'D', 36, 8, 0) + Descriptor("DATUM DLOU", 'D', 44, 8, 0) +
           Descriptor("ČAS"_cp, 'C', 52, 8, 0) + "\r";
    dbf += " 00003" + std::string(20, ' ') + std::string(10, ' ') + std::string(16, ' ') + "123456  ";
    dbf += " 00002Matice              " "      0.25" "19980617" "19400201" "123456  ";
    dbf += " 00001" + "Šroub \"M6\"          "_cp + "  1 234.50" "20050617" "20390201" "123456  ";
    dbf += "\x1A";
    EXPECT_EQ(FileBytes(folder / "root" / "ORVENA3W" / "TEST.DBF"), dbf);
}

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
