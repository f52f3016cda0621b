// An index of the item file that does not fit it (what a kill or a power cut between the file
// and its index leaves) is used by no lookup: a scanned bar code and the name order of Alt+F1
// come from the file itself, and the user's leave of the register builds the index again.
#include "stock/item_register.h"

#include "platform/ui/headless.h"
#include "runtime/codecs.h"
#include "runtime/czech_text.h"
#include "stock/item_file_sort.h"
#include "register_fixture.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace {

tStockItem CodedItem(const std::string& number, const std::string& name, const std::string& code) {
    tStockItem item = TestItem("00001", number, name, 1);
    std::string padded = code;
    padded.resize(16, ' ');
    item.BarCode.Set(padded);
    return item;
}

// Czech collation puts Š in its place after S, which plain bytes would not. The warehouse decides
// between equal names; two items equal in both have equal keys, and either order of them is
// accepted.
std::string FitNameKey(const tStockItem& item) { return CzechSortKey(Padded(item.Name1)) + Padded(item.Warehouse); }

// "" when positions 1..n of the window show each record of the file once, in name order.
std::string NameOrderFault(TfSK& form, const std::vector<tStockItem>& onFile) {
    // The count has to match first: only then do distinct records between 1 and n, checked below,
    // prove that no record is left out.
    if (form.RecordCount != static_cast<int>(onFile.size())) return "rows " + std::to_string(form.RecordCount);
    std::set<int> seen;
    std::string last;
    for (int p = 1; p <= form.RecordCount; ++p) {
        int record = form.RowToRecord(p);
        // The range is checked before the record number is used as an index into onFile, which
        // counts from 0 while records count from 1.
        if (record < 1 || record > form.RecordCount || !seen.insert(record).second)
            return "position " + std::to_string(p) + " shows record " + std::to_string(record);
        std::string key = FitNameKey(onFile[static_cast<std::size_t>(record - 1)]);
        if (key < last) return "position " + std::to_string(p) + " out of name order";
        last = key;
    }
    return {};
}

// "" when each item's bar code, as scanned, puts the register on that item.
std::string CodeFault(TfSK& form, const std::vector<tStockItem>& onFile) {
    for (const tStockItem& item : onFile) {
        // A scanner gives the 13 digits without the blanks that fill the field on file.
        form.CodeText = Padded(item.BarCode).substr(0, 13);
        // Without the reset, a search that finds nothing could leave the list standing on a
        // matching item and pass.
        form.CurrentRecord = 0;
        form.FindByCode();
        // CurrentRecord is a position in the order now shown, so it must go through RowToRecord()
        // before it can name a record on file.
        int record = form.RowToRecord(form.CurrentRecord);
        if (record < 1 || record > static_cast<int>(onFile.size()) ||
            Padded(onFile[static_cast<std::size_t>(record - 1)].BarCode) != Padded(item.BarCode))
            return "code " + form.CodeText + " not found";
    }
    return {};
}

class ItemIndexFitTest : public ItemRegisterTest {
protected:
    // In file order the names are not sorted: name order is records 4, 2, 3, 5, 1, so a list left
    // in file order cannot pass as sorted by name.
    const std::vector<tStockItem> Sorted = {
        CodedItem("000000001", "Šroub M8"_cp, "8590000000011"), CodedItem("000000002", "Kotva 10", "8590000000028"),
        CodedItem("000000003", "Matice M6", "8590000000035"), CodedItem("000000004", "Hmoždinka 8"_cp, "8590000000042"),
        CodedItem("000000005", "Podložka"_cp, "8590000000059")};

    // Opens the register and leaves it with Esc, after which the update builds the four index
    // files. It is static because a lambda without captures calls it in another process.
    static void Leave() {
        tHeadless ui;
        ui.Key(vkEscape);
        UpdateStockItems();
    }

    void DropRecords(const std::string& file, int count) {
        std::string bytes = ReadBytes(file);
        WriteBytes(file, bytes.substr(0, bytes.size() - static_cast<std::size_t>(count) * 8));
    }
};

TEST_F(ItemIndexFitTest, AnIndexThatDoesNotFitItsFileIsUsedByNoLookupAndTheLeaveBuildsItAgain) {
    struct Case {
        const char* What;
        std::function<void()> Damage;
    };
    const std::vector<Case> cases = {
        {"no indexes (killed in their rebuild)",
         [&] {
             for (char k : std::string("1234")) fs::remove(Data(std::string("sk03.dt") + k));
         }},
        {"no name index (killed before its rename)", [&] { fs::remove(Data("sk03.dt1")); }},
        {"more entries than records (a new item lost in a power cut)",
         [&] {
             // Cuts off the last record, so the indexes keep five entries for four records and one
             // entry points past the end of the file.
             std::string bytes = ReadBytes("sk03.dta");
             WriteBytes("sk03.dta", bytes.substr(0, bytes.size() - kStockItemSize));
         }},
        {"an entry naming a record twice",
         [&] {
             // The second 8-byte entry becomes a copy of the first: one record appears twice and
             // another not at all, while the file keeps its 40 bytes. Comparing sizes would not
             // show this.
             for (const char* index : {"sk03.dt1", "sk03.dt4"}) {
                 std::string bytes = ReadBytes(index);
                 bytes.replace(8, 8, bytes.substr(0, 8));
                 WriteBytes(index, bytes);
             }
         }},
        {"made before the file (the file replaced in another order)",
         [&] {
             // Same items and same count, so every entry is still in range but most name the wrong
             // item: the entry for code 8590000000011 says record 1, where 8590000000059 now
             // stands.
             std::vector<tStockItem> reversed(Sorted.rbegin(), Sorted.rend());
             fs::remove(Data("sk03.dta"));
             WriteItems(reversed);
         }},
        {"fewer entries than records (an item appended since)",
         [&] {
             WriteBytes("sk03.dta", ReadBytes("sk03.dta") +
                                        ItemBytes(CodedItem("000000006", "Aaa nova", "8590000000066")));
             // SK03 holds the number of items appended since the last sort, here one. The new
             // name, Aaa nova, belongs first in name order, so leaving it at the end would be
             // noticed.
             SetJob("SK03", "    1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from the sorted items and newly built indexes, so the damage of one
        // case does not reach the next.
        for (char k : std::string("1234")) fs::remove(Data(std::string("sk03.dt") + k));
        WriteItems(Sorted);
        Leave();
        // An entry takes 8 bytes, so five items give 40. Without complete indexes to start from,
        // the damage below would prove nothing.
        ASSERT_EQ(ReadBytes("sk03.dt4").size(), Sorted.size() * 8);
        c.Damage();
        // Read after the damage, because the lookups must agree with the file as it now stands.
        std::vector<tStockItem> onFile = ReadItems();
        // The lookups run in a process of their own, where a failed EXPECT would not reach this
        // one. The first fault is therefore printed to stderr and the result comes back as the
        // exit status, 0 for none.
        int status = ExitStatusOf(StartWorkstation("02", [&] {
            TfSK& form = fSK();
            form.OpenItemRegister();
            std::string fault = CodeFault(form, onFile);
            form.UseSortIndex1(0);
            if (fault.empty()) fault = NameOrderFault(form, onFile);
            // Codes are looked up again in name order, where a position no longer equals its
            // record number.
            if (fault.empty()) fault = CodeFault(form, onFile);
            form.CloseList();
            if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
            return fault.empty();
        }));
        EXPECT_EQ(status, 0) << "a lookup through an index that does not fit";
        EXPECT_EQ(ExitStatusOf(StartWorkstation("02", [] {
                      Leave();
                      return true;
                  })),
                  0);
        // The leave may have sorted the file, so its records are read again before the new indexes
        // are compared with it.
        onFile = ReadItems();
        for (char k : std::string("1234")) {
            std::string index = ReadBytes(std::string("sk03.dt") + k);
            ASSERT_EQ(index.size(), onFile.size() * 8) << "index " << k << " built again at the leave";
            std::set<int32_t> records;
            // The record number is the first four bytes of an entry, low byte first.
            for (std::size_t at = 0; at < index.size(); at += 8) records.insert(GetLe<int32_t>(index.data() + at));
            // As many distinct numbers as records, with 1 the lowest and n the highest, means that
            // each record is named exactly once.
            EXPECT_EQ(records.size(), onFile.size());
            EXPECT_EQ(*records.begin(), 1);
            EXPECT_EQ(*records.rbegin(), static_cast<int32_t>(onFile.size()));
        }
    }
}

// Items other workstations appended since the sort (before the first name, between two, equal
// to one and after the last) are placed into the name order of Alt+F1 by the register alone;
// the list keeps its record through every change of order, a scanned code finds each item, and
// the shared indexes stay as the sort left them.
TEST_F(ItemIndexFitTest, ItemsAppendedSinceTheSortTakeTheirPlacesInTheOrder) {
    WriteItems(Sorted);
    Leave();
    // A copy of the four index files, compared byte for byte at the end.
    std::map<std::string, std::string> indexes;
    for (char k : std::string("1234")) indexes[std::string("sk03.dt") + k] = ReadBytes(std::string("sk03.dt") + k);
    std::string appended;
    // These become records 6 to 9. The expected name order is 7, 4, 2, 9, then 3 and 8 with their
    // equal names in either order, then 5, 1, 6.
    for (const tStockItem& item : {CodedItem("000000006", "Zavlačka"_cp, "8590000000066"),
                                   CodedItem("000000007", "Aaa nova", "8590000000073"),
                                   CodedItem("000000008", "Matice M6", "8590000000080"),
                                   CodedItem("000000009", "Lepidlo", "8590000000097")})
        appended += ItemBytes(item);
    WriteBytes("sk03.dta", ReadBytes("sk03.dta") + appended);
    // Must match the four items just appended behind the register's back.
    SetJob("SK03", "    4");
    std::vector<tStockItem> onFile = ReadItems();
    tHeadless ui;
    TfSK& form = fSK();
    form.OpenItemRegister();
    for (int record = 1; record <= form.RecordCount; ++record) {
        SCOPED_TRACE("standing on record " + std::to_string(record));
        form.GoToRecord(record, 0);
        form.UseSortIndex1(0);
        EXPECT_EQ(NameOrderFault(form, onFile), "");
        EXPECT_EQ(form.RowToRecord(form.CurrentRecord), record) << "Alt+F1 keeps the record";
        form.UseSortIndex2(0);
        EXPECT_EQ(form.RowToRecord(form.CurrentRecord), record) << "Alt+F2 keeps the record";
        form.UseSortIndex1(0);
        EXPECT_EQ(form.RowToRecord(form.CurrentRecord), record) << "back to Alt+F1";
        form.UseNaturalOrder(0);
        // In file order a position is the record number, so no mapping is needed. Ending each turn
        // in this order also gives the next GoToRecord() the same start.
        EXPECT_EQ(form.CurrentRecord, record) << "Alt+F10 keeps the record";
    }
    form.UseSortIndex1(0);
    EXPECT_EQ(CodeFault(form, onFile), "");
    form.CloseList();
    for (const auto& [name, bytes] : indexes) EXPECT_EQ(ReadBytes(name), bytes) << name;
}

}  // namespace
