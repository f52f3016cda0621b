// The files whose appended records are counted in the data folder's master.job, each as a
// power cut leaves it when the records it appended were written back and the counter not: two
// records appended out of key order, no counter. Every record is still found by its key, a
// second record of its key is refused, and the next leave puts the file in key order.
#include "codebooks/contract_limits.h"
#include "production/norm_register.h"
#include "production/pair_editing.h"
#include "production/request_register.h"
#include "stock/item_register.h"
#include "tests/production/pair_fixture.h"
#include "tests/production/register_fixture.h"
#include "tests/production/request_fixture.h"

#include <algorithm>
#include <functional>

namespace {

// Runs one scenario over several kinds of data file, each described by a set of functions. Files
// builds the table: the item register, the contract limits, the production requests and one entry
// for each pair builder. For each entry the test writes records out of key order, reads their
// keys, tries the look-up and the refusal for every key, then leaves the file and reads the keys
// again. The look-ups must come before Leave, because Leave sorts the file and would hide a search
// that fails on an unsorted tail. An empty Found or Refused means that the step is skipped.
struct tCountedFile {
    const char* What;
    std::function<void()> Write;
    std::function<std::vector<std::string>()> Keys;  // of the file's records, in file order
    // The look-up the program's readers make, and the check that keeps a second record of the
    // key out; none where the file has no unique key.
    std::function<bool(const std::string& key)> Found, Refused;
    std::function<void()> Leave;
};

// FindHeader gives a record number counted from 1, so a result below 1 means that the key was not
// found.
bool PairReaderFinds(tPairKind kind, const std::string& key) {
    // The buffer has the header size of this pair, since the size differs by kind and the reader
    // is handed only a bare pointer.
    std::string header(static_cast<std::size_t>(PairOf(kind).HeaderSize), '\0');
    return tPairReader(PairOf(kind)).FindHeader(key, header.data()) >= 1;
}

class CountedTailTest : public PlanningRegisterTest {
protected:
    tStockItem Appended(const std::string& number) { return Item(number, "Nova " + number, 1); }
    // Steps through the header file by its record size and takes whole records only. An incomplete
    // record at the end would be passed over, not read beyond the buffer.
    std::vector<std::string> PairKeys(tPairKind kind) {
        const tPair& pair = PairOf(kind);
        std::string bytes = ReadBytes(pair.HeaderFile);
        std::vector<std::string> keys;
        for (std::size_t at = 0; at + static_cast<std::size_t>(pair.HeaderSize) <= bytes.size(); at += pair.HeaderSize)
            keys.push_back(PairKey(pair, bytes.data() + at));
        return keys;
    }

    // The functions are only stored here and run later from the test body. They may hold this
    // because the fixture outlives the table.
    std::vector<tCountedFile> Files() {
        std::vector<tCountedFile> files = {
            {"the items of the register",
             [this] {
                 // Items 5 and 7 come after 200, so the tail breaks the key order while the four
                 // records before it are sorted.
                 WriteItems({Item("000000001", "Mouka", 12.5), Item("000000002", "Sůl"_cp, 4), Item("000000100", "Chléb"_cp, 30),
                             Item("000000200", "Těsto"_cp, 0), Appended("000000005"), Appended("000000007")});
             },
             [this] { return Keys(); },
             [](const std::string& key) {
                 TfSK& items = fSK();
                 // Set before the register is opened, here and in the refusal check, so that
                 // opening already sees it.
                 items.LookupOnly = true;
                 items.OpenItemRegister();
                 int found = items.FindItemRecord(key);
                 items.CloseList();
                 return found >= 1;
             },
             [](const std::string& key) {
                 TfSK& items = fSK();
                 items.LookupOnly = true;
                 items.OpenItemRegister();
                 // The key is the five characters of the warehouse followed by the item number.
                 // The fields are filled after opening, just before the append is checked.
                 items.Item.Warehouse.Set(key.substr(0, 5));
                 items.Item.ItemNo.Set(key.substr(5));
                 // The answer is kept in a local so that the list is closed before returning,
                 // whatever the result. An open list would carry over into the next key.
                 bool refused = !items.AcceptAppend();
                 items.CloseList();
                 return refused;
             },
             [this] {
                 // Escape is queued first, as it has to be waiting when UpdateStockItems shows its
                 // form.
                 ui->Key(vkEscape);
                 UpdateStockItems();
             }},
            {"the contract limits",
             [this] {
                 std::vector<tContractLimit> contracts;
                 // A20 and A30 stand behind A90 and form the unsorted tail. Each number is padded
                 // to 20 characters, the form in which the keys are read back and searched.
                 for (const char* number : {"A10", "A50", "A90", "A20", "A30"}) {
                     tContractLimit contract;
                     contract.Contract.Set(Padded(number, 20));
                     contracts.push_back(contract);
                 }
                 WriteBytes("zakmuv.dta", Bytes(contracts));
             },
             [this] {
                 std::vector<std::string> keys;
                 for (const tContractLimit& c : Records<tContractLimit>(ReadBytes("zakmuv.dta")))
                     keys.push_back(c.Contract.Get());
                 return keys;
             },
             [](const std::string& key) {
                 OpenContractLimits("zakmuv.dta");
                 bool found = fZakMUV().SearchKey(key) >= 1;
                 fZakMUV().CloseList();
                 return found;
             },
             [](const std::string& key) {
                 OpenContractLimits("zakmuv.dta");
                 fZakMUV().Record.Contract.Set(key);
                 bool refused = !fZakMUV().AcceptAppend();
                 fZakMUV().CloseList();
                 return refused;
             },
             [] {
                 // Opening and closing is enough to bring this file into key order, with no edit
                 // in between.
                 OpenContractLimits("zakmuv.dta");
                 fZakMUV().CloseList();
             }},
            {"the production requests",
             [this] {
                 // The request delivered on 250112 stands behind the one of 250120, which puts the
                 // keys out of order.
                 WriteBytes(kRequestFile,
                            Bytes(std::vector{Request({.Delivery = "250110"}), Request({.Delivery = "250120"}),
                                              Request({.Delivery = "250112"})}));
             },
             [this] {
                 std::vector<std::string> keys;
                 for (const tProductionRequest& r : Records<tProductionRequest>(ReadBytes(kRequestFile)))
                     keys.push_back(RequestKey(r));
                 return keys;
             },
             {}, {},
             [] {
                 fPNV().OpenRequestRegister();
                 fPNV().CloseList();
             }},
        };
        for (const tPairBuilder& builder : PairBuilders()) {
            // Copied so that the functions below can capture it by value. They run after this loop
            // has ended, when a reference to the builder would no longer be valid.
            tPairKind kind = builder.Kind;
            files.push_back({builder.Title,
                             [this, kind] {
                                 std::vector<tTestHeader> headers;
                                 // Keys 1, 5 and 9 are the sorted part, and 2 and 3 are the tail
                                 // that belongs between them.
                                 for (int key : {1, 5, 9, 2, 3}) headers.push_back({key, "Hlavicka " + std::to_string(key)});
                                 WriteBytes(PairOf(kind).HeaderFile, Headers(kind, headers));
                                 // A row file with a record: the sorts of all but the norms run only then.
                                 WriteBytes(PairOf(kind).RowFile, Rows(kind, {"x"}));
                             },
                             [this, kind] { return PairKeys(kind); },
                             [kind](const std::string& key) { return PairReaderFinds(kind, key); },
                             // The norm register brings a norm of the key typed into its editor.
                             kind != tPairKind::Norms ? std::function<bool(const std::string&)>()
                                                      : [](const std::string& key) {
                                                            // Here a found key counts as the refusal: a result
                                                            // of 1 or more means that the register would open
                                                            // the existing norm and not start a second one.
                                                            fRMH().OpenNormRegister();
                                                            bool refused = fRMH().FindHeader(key) >= 1;
                                                            fRMH().CloseList();
                                                            return refused;
                                                        },
                             [kind] { SortUnderPairLock(kind); }});
        }
        return files;
    }
};

TEST_F(CountedTailTest, RecordsAppendedWithTheirCounterLostAreFoundRefusedAgainAndSortedAtTheLeave) {
    for (const tCountedFile& file : Files()) {
        SCOPED_TRACE(file.What);
        file.Write();
        std::vector<std::string> keys = file.Keys();
        // Guards the setup. If the keys were already sorted, the final comparison would pass
        // without any sorting having taken place.
        ASSERT_FALSE(std::is_sorted(keys.begin(), keys.end()));
        for (const std::string& key : keys) {
            // Calling an empty std::function throws, so each optional check is tested before use.
            if (file.Found) {
                EXPECT_TRUE(file.Found(key)) << key;
            }
            if (file.Refused) {
                EXPECT_TRUE(file.Refused(key)) << key;
            }
        }
        file.Leave();
        // The expected order is made from the keys read before the checks. Equality therefore also
        // shows that no record was lost and that no refused append left a duplicate behind.
        std::vector<std::string> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(file.Keys(), sorted);
    }
}

}  // namespace
