// Two workstations on koodp.dta: a code appended by one while the other edits is never lost to
// the other's re-sort.
#include "waste_fixture.h"

#include "runtime/locks.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

namespace {

class WasteCodeWorkstationsTest : public tWasteTest {};

TEST_F(WasteCodeWorkstationsTest, ACodeAppendedByAnotherWorkstationOutlivesTheResorts) {
    tSignal appended, release;
    pid_t other = StartWorkstation("02", [&] {
        // The other workstation has the list open and adds a code to it.
        LockFile(DataPath("koodp.dta"), "");
        std::string bytes = ReadBytes(Data / "koodp.dta") + WasteBytes(std::vector<tWasteCode>{WasteCode("170101", "Beton")});
        WriteBytes(Data / "koodp.dta", bytes);
        appended.Raise();
        release.Wait(20000);
        UnlockFile(DataPath("koodp.dta"));
    });
    ASSERT_TRUE(appended.Wait(20000));
    // Here an edit and the closing: both re-sorts are refused while the other holds the file.
    TakeLine(3).ExpectTop("fKodOdp").Key(vkF4).ExpectTop("fKodOdpEditor").Text("100101").Key(vkTab);
    Ui().Text("Popel").Key(vkF2).ExpectTop("fKodOdp").Key(vkEscape).ExpectTop("fVyber").Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    std::vector<tWasteCode> unsorted = WasteRecords<tWasteCode>(ReadBytes(Data / "koodp.dta"));
    ASSERT_EQ(unsorted.size(), 6u);
    EXPECT_EQ(unsorted[4].Code.Get(), "170101   ");
    EXPECT_EQ(unsorted[5].Code.Get(), "100101   ");
    release.Raise();
    ASSERT_TRUE(Finished(other));
    // The next closing, with the file to itself, catches up.
    Form.reset();
    TakeLine(3).ExpectTop("fKodOdp").Key(vkEscape).ExpectTop("fVyber").Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    std::vector<std::string> codes;
    for (const tWasteCode& c : WasteRecords<tWasteCode>(ReadBytes(Data / "koodp.dta"))) codes.push_back(c.Code.Get());
    EXPECT_EQ(codes, (std::vector<std::string>{"100101   ", "150101 O ", "160104 O ", "170101   ", "170405 O ",
                                               "200301 O "}));
}

}  // namespace
