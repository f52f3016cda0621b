#include "runtime/master_job.h"

#include "platform/io_error.h"
#include "runtime_fixture.h"

namespace {

class MasterJobTest : public RuntimeTest {
protected:
    static std::string Slot(const std::string& key, const std::string& value) {
        std::string slot(18, ' ');
        slot[0] = static_cast<char>(key.size());
        slot.replace(1, key.size(), key);
        slot[9] = static_cast<char>(value.size());
        slot.replace(10, value.size(), value);
        return slot;
    }
    fs::path DataJob() const { return Data / "master.job"; }
};

TEST_F(MasterJobTest, SetAndFreeSlotsByteForByte) {
    SetJobParamIn("D:\\DATA\\", "SK03", "5");
    SetJobParamIn("D:\\DATA\\", "PV-ZAPIS", "1  ");
    std::string bytes = ReadBytes(DataJob());
    ASSERT_EQ(bytes.size(), 3600u);
    EXPECT_TRUE(SameBytes(bytes.substr(0, 36), Slot("SK03", "5") + Slot("PV-ZAPIS", "1")));
    EXPECT_EQ(bytes.substr(36), std::string(3600 - 36, '\0'));

    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "SK03"), "5");
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "sk03"), "");  // keys are case-sensitive
    SetJobParamIn("D:\\DATA\\", "SK03", "   ");          // blanks free the slot
    EXPECT_EQ(ReadBytes(DataJob())[0], '\0');
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "SK03"), "");
    SetJobParamIn("D:\\DATA\\", "NEW", "x");  // the freed slot is the first free one
    EXPECT_TRUE(SameBytes(ReadBytes(DataJob()).substr(0, 18).substr(0, 4), "\x03NEW"));
    SetJobParamIn("D:\\DATA\\", "NEW", std::string(8, ' ') + "x");  // blank within its 8 characters
    EXPECT_EQ(ReadBytes(DataJob())[0], '\0');
}

TEST_F(MasterJobTest, TheOlderShortFormIsWidenedWithItsSlotsKept) {
    std::string legacy;
    for (int i = 0; i < 101; ++i) legacy += Slot("K" + std::to_string(i), "v" + std::to_string(i));
    ASSERT_EQ(legacy.size(), 1818u);
    WriteBytes(DataJob(), legacy);
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "K100"), "v100");
    std::string bytes = ReadBytes(DataJob());
    ASSERT_EQ(bytes.size(), 3600u);
    EXPECT_EQ(bytes.substr(0, 1818), legacy);
    EXPECT_EQ(bytes.substr(1818), std::string(1782, '\0'));
    SetJobParamIn("D:\\DATA\\", "K101", "new");  // one of the 99 new free slots
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "K101"), "new");
}

TEST_F(MasterJobTest, LongKeysAreCutBeforeTheLookUpSoTheyKeepOneSlot) {
    SetJobParam("VERYLONGKEY", "1");
    SetJobParam("VERYLONGKEY", "2");
    std::string bytes = ReadBytes(DataJob());
    EXPECT_TRUE(SameBytes(bytes.substr(0, 18), Slot("VERYLONG", "2")));
    EXPECT_EQ(bytes[18], '\0');
    EXPECT_EQ(GetJobParam("VERYLONG"), "2");
}

TEST_F(MasterJobTest, TheStartFolderTableWinsAndTheCacheModesDecideWhenItIsRead) {
    SetJobParamIn("D:\\DATA\\", "POCITAC", "DATA");
    EXPECT_EQ(GetJobParam("POCITAC"), "DATA");  // no master.job in the start folder
    SetJobParamIn("", "POCITAC", "PC07");
    gJobCacheMode = -1;
    EXPECT_EQ(GetJobParam("POCITAC"), "PC07");
    EXPECT_EQ(gJobCacheMode, 1);
    SetJobParamIn("", "POCITAC", "PC08");
    EXPECT_EQ(GetJobParam("POCITAC"), "PC07");  // mode 1: read once for the run
    gJobCacheMode = 0;
    EXPECT_EQ(GetJobParam("POCITAC"), "PC08");  // mode 0: read at every call
    SetJobParam("POCITAC", "PC09");
    EXPECT_EQ(GetJobParamIn("", "POCITAC"), "PC09");
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "POCITAC"), "DATA");
}

// A master.job that cannot be written tells its writer so, whose run may depend on the key; the
// table stays as it was.
TEST_F(MasterJobTest, AWriteThatFailsIsReportedAndChangesNothing) {
    {
        tFileSizeLimit full(1000);  // the 3600 bytes of a new table do not fit
        EXPECT_EQ(SetJobParamIn("D:\\DATA\\", "PV-ZAPIS", "A01"), kErrWriteFailure);
    }
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "PV-ZAPIS"), "");
    fs::create_directories(Data / "BUSY" / "master.job");  // a folder where the file should be
    EXPECT_EQ(SetJobParamIn("D:\\DATA\\BUSY\\", "SKUZ", "A"), kErrAccessDenied);
    EXPECT_EQ(SetJobParamIn("D:\\DATA\\", "PV-ZAPIS", "A01"), 0);
    EXPECT_EQ(GetJobParamIn("D:\\DATA\\", "PV-ZAPIS"), "A01");
}

}  // namespace
