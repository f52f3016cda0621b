// The EAN register's sort replaces a file that other workstations read: never while another
// holds it, and never half written.
#include "stock/ean_register.h"

#include "groups_fixture.h"
#include "tests/runtime/other_holder.h"
#include "platform/ui/headless.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Builds a large unsorted register, sorts it by closing the form, and judges the resulting bytes
// without relying on the form.
class EanSortFaultsTest : public tStockTest {
protected:
    // count records in reverse item order, every tenth without an item number.
    std::string Unsorted(int count) {
        std::vector<tEanCode> records(static_cast<std::size_t>(count));
        for (int n = 0; n < count; ++n) {
            tEanCode& r = records[static_cast<std::size_t>(n)];
            // With a count of 20 the numbers run down from 000000020, and the records at n = 9 and
            // n = 19 are blank, which leaves 18 after a sort.
            r.ItemNo.Set(n % 10 == 9 ? Spaces(9) : PadStr(std::to_string(count - n), "P", "0", 9));
            r.Warehouse.Set("00100");
            r.Ean.Set(PadStr(std::to_string(8590000000000 + n), "L", " ", 15));
        }
        return RecordsBytes(records);
    }
    // Opens the register, marks it changed with F4 and Esc, and closes it (which sorts).
    static void ChangeAndClose() {
        tHeadless ui;
        ui.Key(vkF4).Key(vkEscape).Key(vkEscape);
        TfEan& form = fEan();
        form.OpenEanRegister("skean.dta");
        form.EditMode = true;
        form.ShowModal();
        form.CloseList();
    }
    static bool SortedWithoutBlanks(const std::string& bytes, std::size_t expected) {
        std::vector<tEanCode> records = RecordsOf<tEanCode>(bytes);
        // A wrong count shows lost or surplus records, and a size that is no multiple of the
        // record shows a torn tail.
        if (records.size() != expected || bytes.size() % sizeof(tEanCode) != 0) return false;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].ItemNo.Get() == Spaces(9)) return false;
            // Equal neighbours pass; only a falling item number fails.
            if (i > 0 && records[i - 1].ItemNo.Get() > records[i].ItemNo.Get()) return false;
        }
        return true;
    }
};

TEST_F(EanSortFaultsTest, AnotherHolderPutsTheSortOff) {
    std::string before = Unsorted(20);
    WriteBytes("skean.dta", before);
    {
        // The holder is released at the end of this block, so the second ChangeAndClose finds the
        // file free and sorts it.
        tOtherHolder other("skean.dta");
        ASSERT_TRUE(other.Held);
        ChangeAndClose();
        EXPECT_EQ(ReadBytes("skean.dta"), before);
    }
    ChangeAndClose();
    EXPECT_TRUE(SortedWithoutBlanks(ReadBytes("skean.dta"), 18));
}

TEST_F(EanSortFaultsTest, AKilledSortLeavesTheOldFileOrTheNewOne) {
    const int count = 200000;
    std::string before = Unsorted(count);
    // The delays spread the kill over different moments of the run. Either outcome is accepted, so
    // the test does not depend on the machine's speed.
    for (int delayMs : {5, 40, 150}) {
        WriteBytes("skean.dta", before);
        // The sort runs in a process of its own, so the kill ends it without any cleanup and
        // spares the test.
        pid_t pid = StartWorkstation("02", [] { ChangeAndClose(); });
        ::usleep(static_cast<useconds_t>(delayMs) * 1000);
        ::kill(pid, SIGKILL);
        // Waiting for the child makes sure that it no longer writes when the file is read.
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::string after = ReadBytes("skean.dta");
        // One record in ten is blank, so a finished sort holds 180000 of the 200000.
        EXPECT_TRUE(after == before || SortedWithoutBlanks(after, count - count / 10)) << delayMs << " ms";
    }
}

}  // namespace
