#include "runtime/record_file.h"

#include "runtime/locks.h"
#include "runtime_fixture.h"

#include "platform/io_error.h"
#include "runtime/whole_file.h"

#include <fcntl.h>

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
    // A read of several records at a place leaves the cursor where it was; a torn one is past
    // the end too.
    char three[3 * kSize];
    ReadRecsAt(f, 2, 3, three);
    EXPECT_EQ(std::string(three, sizeof three), std::string("XXXX3333") + std::string(4, '\0'));
    EXPECT_EQ(f.RecNo, 6);
    int32_t got = -1;
    try {
        ReadRecsAt(f, 4, 3, three, got);
        FAIL() << "read past the end";
    } catch (const tIoError& error) {
        EXPECT_EQ(error.Code, kErrReadPastEnd);
        EXPECT_EQ(got, 2) << "the records before the end are there";
        EXPECT_EQ(std::string(three, 2 * kSize), std::string(4, '\0') + "5555");
    }
    EXPECT_THROW(ReadRecsAt(f, 0, 1, three), tIoError) << "before the first record";
    CloseRecFile(f);
    EXPECT_THROW(ReadRec(f, buffer), tIoError);  // a closed file
    EXPECT_THROW(ReadRecsAt(f, 1, 1, buffer), tIoError);
}

// Records numbered in their first bytes, then a pattern, so that a record from a wrong place
// or a wrong block shows.
std::string NumberedRecords(int32_t count, int32_t size) {
    std::string bytes;
    for (int32_t n = 1; n <= count; ++n) {
        std::string record = std::to_string(n) + "/";
        while (static_cast<int32_t>(record.size()) < size) record += static_cast<char>('a' + (n + record.size()) % 26);
        bytes += record.substr(0, static_cast<std::size_t>(size));
    }
    return bytes;
}

TEST_F(RecordFileTest, AScanReadsWhatReadRecReadsAtEveryBlockBoundary) {
    struct tCase {
        int32_t Size, Count;
        std::string Tail;  // a partial record that neither read returns
    };
    // 606 records of 216 bytes fill one read-ahead block.
    const std::vector<tCase> cases = {{216, 1212, ""}, {216, 1213, "xy"}, {216, 605, ""}, {100, 3, "z"}, {7, 50'000, ""}};
    for (const tCase& c : cases) {
        WriteBytes(Data / "SCAN.DTA", NumberedRecords(c.Count, c.Size) + c.Tail);
        tRecFile scan, direct;
        OpenRecFile(scan, "SCAN.DTA", "i", c.Size);
        OpenRecFile(direct, "SCAN.DTA", "i", c.Size);
        std::string a(static_cast<std::size_t>(c.Size), ' '), b = a;
        int32_t read = 0;
        for (; !RecEof(scan); ++read) {
            if (read % 2 == 0) {
                ScanRec(scan, a.data());
            } else {  // every other record in place, so that each kind meets the boundaries
                a.assign(static_cast<const char*>(ScanRecInPlace(scan)), static_cast<std::size_t>(c.Size));
            }
            ReadRec(direct, b.data());
            ASSERT_EQ(a, b) << c.Size << " x " << c.Count << " at " << read + 1;
        }
        EXPECT_EQ(read, c.Count);
        EXPECT_EQ(scan.RecNo, direct.RecNo);
        EXPECT_THROW(ScanRec(scan, a.data()), tIoError) << "past the end";
        EXPECT_THROW(ScanRecInPlace(scan), tIoError) << "past the end";
        SeekRec(scan, c.Count);  // back into the block
        ScanRec(scan, a.data());
        EXPECT_EQ(a, NumberedRecords(c.Count, c.Size).substr(static_cast<std::size_t>(c.Count - 1) * c.Size));
        SeekRec(scan, 1);  // before the block
        a.assign(static_cast<const char*>(ScanRecInPlace(scan)), static_cast<std::size_t>(c.Size));
        EXPECT_EQ(a, NumberedRecords(1, c.Size));
        CloseRecFile(scan);
        CloseRecFile(direct);
    }
    tRecFile closed;
    OpenRecFile(closed, "SCAN.DTA", "i", 7);
    ScanRecInPlace(closed);
    CloseRecFile(closed);
    EXPECT_THROW(ScanRecInPlace(closed), tIoError) << "the next record was in the block the close dropped";
}

// Another workstation rewrites record 3 while a scan holds records 1 .. 4 in its block.
TEST_F(RecordFileTest, ReadRecAndWritesSeeAnotherWorkstationsRewriteInsideAScannedBlock) {
    WriteBytes(Data / "SCAN.DTA", "1111222233334444");
    tRecFile f;
    OpenRecFile(f, "SCAN.DTA", "u", kSize);
    char record[kSize];
    auto theyWrite = [](int32_t n, const char* bytes) {
        tHostFile other;
        ASSERT_EQ(other.Open("D:\\DATA\\SCAN.DTA", O_RDWR), 0);
        ASSERT_EQ(other.WriteAt(bytes, kSize, (n - 1) * kSize), 0);
    };
    ScanRec(f, record);
    theyWrite(3, "cccc");
    SeekRec(f, 3);
    ReadRec(f, record);
    EXPECT_EQ(std::string(record, kSize), "cccc") << "ReadRec reads the file itself";
    SeekRec(f, 2);
    WriteRec(f, "BBBB");  // a write through the file drops the block
    ScanRec(f, record);
    EXPECT_EQ(std::string(record, kSize), "cccc");
    theyWrite(4, "dddd");
    SeekRec(f, 100);  // a seek outside the block drops it too
    SeekRec(f, 4);
    ScanRec(f, record);
    EXPECT_EQ(std::string(record, kSize), "dddd");
    CloseRecFile(f);
}

TEST_F(RecordFileTest, AFailedOpenWarnsAndKeepsNoLock) {
    fs::create_directories(Data / "FOLDER.DTA");
    tRecFile f;
    OpenRecFile(f, "FOLDER.DTA", "i", kSize);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(Log.Log, std::vector<std::string>{"warning: " + "Chyba   5 při otevírání D:\\DATA\\FOLDER.DTA"_cp});
    EXPECT_TRUE(Unlocked());
}

// A length that leaves part of a record over is named, and the open file is let go with its
// lock; one end-of-file byte 0x1A after whole records is accepted. A whole read of the file and
// a run that stops on the I/O error refuse the same lengths, and the user reads the same words.
TEST_F(RecordFileTest, ALengthOfPartRecordsIsNamedAndTheFileLetGo) {
    struct tRecord {
        char Bytes[kSize];
    };
    struct Case {
        std::string Bytes;
        bool Whole;
    };
    const std::string three(3 * kSize, 'r');
    const std::vector<Case> cases = {
        {three, true},
        {"", true},
        {three + "\x1a", true},
        {three.substr(0, 3 * kSize - 1), false},  // cut short
        {three + "x", false},                       // a byte added
        {three.substr(0, 5) + "INSERT!" + three.substr(5), false},
        {three + "\x1a\x1a", false},
        {"\x1a", true},  // no record, and the end mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Bytes));
        WriteBytes(Data / "sk01r.dta", c.Bytes);
        Log.Log.clear();
        EXPECT_EQ(WholeRecordFile(DataPath("sk01r.dta"), kSize), c.Whole);
        tRecFile f;
        OpenRecFile(f, "sk01r.dta", "i", kSize);
        EXPECT_EQ(HasWholeRecords(f), c.Whole);
        EXPECT_EQ(f.IsOpen(), c.Whole);
        std::vector<std::string> named(2, "warning: " + "Chybná délka souboru sk01r.dta"_cp);
        EXPECT_EQ(Log.Log, c.Whole ? std::vector<std::string>{} : named);
        CloseRecFile(f);
        EXPECT_TRUE(Unlocked());

        std::vector<tRecord> records;
        std::size_t size = 0;
        EXPECT_EQ(ReadWholeRecords(DataPath("sk01r.dta"), records, size), c.Whole ? 0 : kErrRecordLength);
        EXPECT_EQ(records.size(), c.Bytes.size() / kSize);
        tHostFile file;
        ASSERT_EQ(file.Open(DataPath("sk01r.dta"), O_RDONLY), 0);
        try {
            RequireWholeRecords(file, kSize, "sk01r.dta");
            EXPECT_TRUE(c.Whole);
        } catch (const tIoError& error) {
            EXPECT_FALSE(c.Whole);
            EXPECT_EQ(IoErrorText(error), named[0].substr(std::string("warning: ").size()));
        }
    }
    EXPECT_TRUE(WholeRecordFile(DataPath("missing.dta"), kSize)) << "its reader tells of a missing file";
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

// A run that only reads a register the suite's other programs keep never makes one: a missing
// or unopenable file raises the I/O error naming it, and leaves no file and no lock.
TEST_F(RecordFileTest, AReadOnlyOpenCreatesNothingAndRaisesTheFile) {
    fs::create_directories(Data / "FOLDER.DTA");
    struct Case {
        const char* name;
        int code;
    };
    for (const Case& c : std::vector<Case>{{"org.dta", kErrFileMissing}, {"FOLDER.DTA", kErrAccessDenied}}) {
        SCOPED_TRACE(c.name);
        tRecFile f;
        try {
            OpenRecFileToRead(f, c.name, kSize);
            FAIL() << "the open failure is raised";
        } catch (const tIoError& error) {
            EXPECT_EQ(error.Code, c.code);
            EXPECT_EQ(error.what(), "D:\\DATA\\" + std::string(c.name));
        }
        EXPECT_FALSE(f.IsOpen());
        EXPECT_TRUE(Unlocked());
    }
    EXPECT_FALSE(fs::exists(Data / "org.dta"));
    EXPECT_TRUE(Log.Log.empty());

    WriteBytes(Data / "org.dta", std::string(3 * kSize, 'p'));
    tRecFile f;
    OpenRecFileToRead(f, "org.dta", kSize);
    EXPECT_EQ(f.RecCount, 3);
    EXPECT_EQ(FotMode(), "R");
    CloseRecFile(f);
    EXPECT_EQ(ProtocolTexts(), (std::vector<std::string>{" Prázdný protokol"_cp, "OpenI org.dta                       3",
                                                         "Close org.dta                       3"}));
}
