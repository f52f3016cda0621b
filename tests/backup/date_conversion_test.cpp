// The dates of old versions mended in the item files, the document headers, their closing
// archives and the price-list folders: only the first digit of the day and of the year, "000000"
// to blanks, nothing lost when both spellings of a folder exist, a second run idle, and the
// files of other workstations and postings respected.
#include "tests/backup/date_conversion_fixture.h"

#include "backup/date_conversion.h"
#include "runtime/file_switch.h"
#include "runtime/locks.h"
#include "runtime/params.h"
#include "tests/runtime/other_holder.h"
#include "tests/runtime/workstations.h"

namespace {

TEST_F(DateConversionTest, DatesAndFoldersAreMendedOnceAndNothingIsLost) {
    EXPECT_TRUE(ConvertDatesToFourDigitYears());
    ExpectMended();
    for (const char* folder : {"050301", "100115", "O60101", "060101", "250101"})
        EXPECT_TRUE(fs::is_directory(Data / "cenden" / folder)) << folder;
    EXPECT_FALSE(fs::exists(Data / "cenden" / "O50301"));
    EXPECT_EQ(ReadBytes(Data / "cenden" / "O60101" / "a.txt"), "old spelling");
    EXPECT_EQ(ReadBytes(Data / "cenden" / "060101" / "b.txt"), "new spelling");
    EXPECT_TRUE(Logged("warning: Složka cenden\\O60101 nepřejmenována, 060101 už existuje"_cp))
        << ::testing::PrintToString(Log.Log);
    for (const char* said : {"message: Skladové položky", "message: Skladové položky OK, teď PV",
                             "message: PV OK, teď ještě archívy", "message: Archívy OK"})
        EXPECT_TRUE(Logged(Utf8ToCp1250(said))) << said;
    EXPECT_EQ(GetReg(DataPath("KONVERZE.DTA"), "Rok2000SK"), "ANO");

    std::map<std::string, std::string> once = Tree();
    EXPECT_TRUE(ConvertDatesToFourDigitYears());
    EXPECT_EQ(Tree(), once);
}

TEST_F(DateConversionTest, AReaderOrAFileHeldElsewhereChangesNothing) {
    std::map<std::string, std::string> before = Tree();
    SetJobParam("CTENI", "A");
    EXPECT_FALSE(ConvertDatesToFourDigitYears());
    EXPECT_TRUE(Logged("warning: Nemáte práva na opravy dat"_cp));
    SetJobParam("CTENI", "");

    tSignal held, done;
    pid_t other = StartWorkstation("02", [&] {
        tFileLock archive(DataPath("skn3.005"), "");
        held.Raise();
        done.Wait(60000);
    });
    ASSERT_TRUE(held.Wait(60000));
    EXPECT_FALSE(ConvertDatesToFourDigitYears());
    done.Raise();
    EXPECT_EQ(ExitStatusOf(other), 0);
    bool named = std::any_of(Log.Log.begin(), Log.Log.end(), [](const std::string& entry) {
        return entry.rfind("warning: Se souborem skn3.005 pracuje "_cp, 0) == 0 && entry.find("02") != std::string::npos;
    });
    EXPECT_TRUE(named) << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(GetReg(DataPath("KONVERZE.DTA"), "Rok2000SK"), "");
}

// Another workstation works in the store: the run waits for it, never skipping the wait, until
// the user leaves it with Esc or a right click and yes, which ends the run with nothing written.
TEST_F(DateConversionTest, TheWaitForTheStoreIsLeftWithNothingWritten) {
    const std::map<std::string, std::string> before = Tree();
    tOtherHolder other("SKxxx.DTA");
    ASSERT_TRUE(other.Held);
    struct Case {
        const char* how;
        std::function<void()> leave;
    };
    for (const Case& c : std::vector<Case>{
             {"Esc", [this] { Ui().Key(vkEscape); }},
             {"a right click and yes",
              [this] {
                  Log.Answers.push_back(true);  // the question the click asks
                  Ui().ClickCell(20, 8, tMouseButton::Right);
              }},
         }) {
        SCOPED_TRACE(c.how);
        Ui().ExpectTop("fErr");
        c.leave();
        EXPECT_THROW(ConvertDatesToFourDigitYears(), tWaitLeft);
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(GetReg(DataPath("KONVERZE.DTA"), "Rok2000SK"), "");
    }
}

// A posting waits for the run and writes into the mended file, not into one replaced under it.
TEST_F(DateConversionTest, APostingDuringTheRunWaitsAndIsKept) {
    tSignal converting, go;
    pid_t run = StartWorkstation("02", [&] {
        SetFileSwitchHook([&](tSwitchPoint point, int index) {
            if (point != tSwitchPoint::RunStep || index != 1) return;
            converting.Raise();
            go.Wait(60000);
        });
        return ConvertDatesToFourDigitYears();
    });
    ASSERT_TRUE(converting.Wait(60000));
    pid_t posting = StartWorkstation("03", [&] {
        Headless.reset();  // its waits go to the message sink, which lets each pass
        tUnskippableLock lock(DataPath("ZAPIS P-V"));
        tHostFile items;
        if (items.Open(DataPath("sk03.dta"), O_RDWR) != 0) return false;
        Real6 quantity = 5.0;
        return items.WriteAt(&quantity, sizeof quantity, offsetof(tStockItem, Quantity)) == 0;
    });
    ::usleep(300000);
    EXPECT_EQ(::waitpid(posting, nullptr, WNOHANG), 0) << "the posting did not wait";
    go.Raise();
    EXPECT_EQ(ExitStatusOf(run), 0);
    EXPECT_EQ(ExitStatusOf(posting), 0);
    ExpectMended();
    EXPECT_EQ(double(StockItemFromBytes(ReadBytes(Data / "sk03.dta").data()).Quantity), 5.0);
}

}  // namespace
