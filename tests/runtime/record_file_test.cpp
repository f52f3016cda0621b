#include "runtime/record_file.h"

#include "runtime/locks.h"
#include "runtime_fixture.h"

#include "platform/io_error.h"

namespace {

constexpr int32_t kSize = 4;

class RecordFileTest : public RuntimeTest {
protected:
    // The texts of PROTOKOL.PRT after its prefixes.
    std::vector<std::string> ProtocolTexts() const {
        std::string bytes = ReadBytes(Data / "PROTOKOL.PRT");
        std::vector<std::string> texts;
        for (std::size_t at = 0; at + 80 <= bytes.size(); at += 80)
            texts.push_back(bytes.substr(at + 1 + Prefix.size(), static_cast<unsigned char>(bytes[at]) - Prefix.size()));
        return texts;
    }
    bool Unlocked() const {
        std::string table = ReadBytes(Data / "FOT.tab");
        return table.size() == 1980 && table.find_first_not_of(std::string("\x0C \x04\x01", 4)) == std::string::npos;
    }
    std::string FotMode() const { return ReadBytes(Data / "FOT.tab").substr(19, 1); }

    const std::string Prefix = "14.12.26  9:05:03 PC01 01 ";
};

TEST_F(RecordFileTest, ModesLockOpenAndCountAsTheProtocolShows) {
    WriteBytes(Data / "TEN.DTA", std::string(10 * kSize, 'a') + "xy");  // a partial tail is never read
    {
        tRecFile f;
        OpenRecFile(f, "new.dta", "i", kSize);
        EXPECT_TRUE(f.IsOpen());
        EXPECT_TRUE(RecEof(f));
        EXPECT_EQ(FotMode(), "R");
        CloseRecFile(f);
        EXPECT_TRUE(fs::exists(Data / "new.dta"));

        OpenRecFile(f, "TEN.DTA", "a", kSize);
        EXPECT_EQ(f.Mode, 'A');
        EXPECT_EQ(f.RecNo, 11);
        EXPECT_EQ(FotMode(), "W");
        WriteRec(f, "bbbb");
        CloseRecFile(f);
        EXPECT_EQ(ReadBytes(Data / "TEN.DTA").substr(40), "bbbb");

        OpenRecFile(f, "MISSING.DTA", "a", kSize);  // a missing file opened to append is new
        EXPECT_EQ(f.Mode, 'O');
        for (int i = 0; i < 5; ++i) WriteRec(f, "cccc");
        CloseRecFile(f);

        OpenRecFile(f, "TEN.DTA", "i", kSize);
        char buffer[kSize];
        for (int i = 0; i < 3; ++i) ReadRec(f, buffer);
        CloseRecFile(f);

        OpenRecFile(f, "A name longer than thirty characters.DTA", "u", kSize);
        EXPECT_EQ(f.Name, "A name longer than thirty char");
        CloseRecFile(f);
    }
    EXPECT_TRUE(Unlocked());
    const std::vector<std::string> expected = {
        " Prázdný protokol"_cp,
        "OpenI new.dta                       0",
        "Close new.dta                       0",
        "OpenA TEN.DTA                      10",
        "Close TEN.DTA                      11",
        "OpenO MISSING.DTA                   0",
        "Close MISSING.DTA                   5",
        "OpenI TEN.DTA                      11",
        "Close TEN.DTA                      11",
        "OpenU A name longer than thirty     0",
        "Close A name longer than thirty     0",
    };
    EXPECT_EQ(ProtocolTexts(), expected);
}

TEST_F(RecordFileTest, RecordsGoWhereTheCursorSaysAndPastTheEndIsAnError) {
    tRecFile f;
    OpenRecFile(f, "sk03.dta", "o", kSize);
    for (const char* record : {"1111", "2222", "3333"}) WriteRec(f, record);
    SeekRec(f, 2);
    WriteRec(f, "XXXX");
    SeekRec(f, 5);
    WriteRec(f, "5555");  // beyond the end extends the file
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), std::string("1111XXXX3333") + std::string(4, '\0') + "5555");
    SeekRec(f, 1);
    char buffer[kSize];
    ReadRec(f, buffer);
    EXPECT_EQ(std::string(buffer, kSize), "1111");
    EXPECT_EQ(f.RecNo, 2);
    SeekRec(f, 6);
    try {
        ReadRec(f, buffer);
        FAIL() << "read past the end";
    } catch (const tIoError& error) {
        EXPECT_EQ(error.Code, kErrReadPastEnd);
    }
    CloseRecFile(f);
    EXPECT_THROW(ReadRec(f, buffer), tIoError);  // a closed file
}

TEST_F(RecordFileTest, AFailedOpenWarnsAndKeepsNoLock) {
    fs::create_directories(Data / "FOLDER.DTA");
    tRecFile f;
    OpenRecFile(f, "FOLDER.DTA", "i", kSize);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(Log.Log, std::vector<std::string>{"warning: " + "Chyba   5 při otevírání D:\\DATA\\FOLDER.DTA"_cp});
    EXPECT_TRUE(Unlocked());
}

TEST_F(RecordFileTest, AnExceptionLeavingAnOpenFileReleasesItsLock) {
    try {
        tRecFile f;
        OpenRecFile(f, "sk03.dta", "o", kSize);
        throw std::runtime_error("posting failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(Unlocked());
}

TEST_F(RecordFileTest, AProtocolThatCannotBeOpenedLeavesNeitherLockNorFile) {
    fs::create_directories(Data / "PROTOKOL.PRT");  // cannot be opened as a file
    tRecFile f;
    try {
        OpenRecFile(f, "sk03.dta", "o", kSize);
        FAIL() << "the protocol failure is raised";
    } catch (const tIoError& error) {
        EXPECT_EQ(error.Code, kErrAccessDenied);
    }
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(Log.Log.back(), "message: Uz: 01 otvira protokol: - err      5");
}

}  // namespace
