/*
 * Builds a data folder full of old-style dates and checks it after a conversion. One table drives
 * both ends: the builders write its stored dates into one record per row, SetUp puts those bytes
 * into the item and header files, and ExpectMended reads record i back and compares it with row i,
 * so the order of the rows is also the order of the records. Tree and PutTree take and put back a
 * snapshot of the folder, by which a test can show that a run changed nothing.
 */
#pragma once
// A data folder with dates written by old versions: item files and document headers (and their
// closing archives) carrying every kind of date, and price-list folders under cenden\ in both
// spellings.
#include "tests/backup/backup_fixture.h"

#include "documents/document_records.h"
#include "stock/stock_item.h"

#include <cstring>

struct tDateConversionCase {
    const char* Stored;
    const char* Mended;
};
// The characters at positions 0 and 4 are mended, O to 0 and l to 1: "0101O5" becomes "010105".
// The O of "01O105" stands in the month and stays, and five zeros are not taken for the empty
// date.
inline const std::vector<tDateConversionCase> kDateConversionCases = {
    {"0101O5", "010105"}, {"l01299", "101299"}, {"0101l0", "010110"}, {"01O105", "01O105"},
    {"000000", "      "}, {"00000", "00000"},   {"311224", "311224"},
};

inline std::string DateConversionItems() {
    std::string bytes;
    for (const tDateConversionCase& c : kDateConversionCases) {
        tStockItem item = BlankStockItem(false);
        item.LastReceipt.Set(c.Stored);
        item.LastIssue.Set(c.Stored);
        bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    return bytes;
}

inline std::string DateConversionHeaders() {
    std::string bytes;
    for (const tDateConversionCase& c : kDateConversionCases) {
        tDocHeader header = NewDocHeader();
        header.DocDate.Set(c.Stored);
        bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    }
    return bytes;
}

class DateConversionTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        for (const char* name : {"sk03.dta", "skn3.005", "SKN3.006"}) WriteBytes(Data / name, DateConversionItems());
        for (const char* name : {"sk01h.dta", "skn1h.005"}) WriteBytes(Data / name, DateConversionHeaders());
        // O50301 and l00115 can be renamed freely, O60101 collides with the existing 060101, and
        // the last two are right already.
        for (const char* folder : {"O50301", "l00115", "O60101", "060101", "250101"})
            fs::create_directories(Data / "cenden" / folder);
        WriteBytes(Data / "cenden" / "O60101" / "a.txt", "old spelling");
        WriteBytes(Data / "cenden" / "060101" / "b.txt", "new spelling");
    }
    // Every file and folder under the data folder, by its path, the markers of locks left out.
    std::map<std::string, std::string> Tree() const {
        std::map<std::string, std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator(Data)) {
            std::string name = fs::relative(entry.path(), Data).string();
            if (name.rfind("FOT.", 0) != 0 && name != "master.job" && name != "PROTOKOL.PRT")
                tree[name] = entry.is_directory() ? "<folder>" : ReadBytes(entry.path());
        }
        return tree;
    }
    // The data folder put back to a tree of Tree().
    void PutTree(const std::map<std::string, std::string>& tree) {
        for (const auto& entry : fs::directory_iterator(Data)) {
            std::string name = entry.path().filename().string();
            // The same names that Tree leaves out are spared here, since the snapshot could not
            // bring them back.
            if (name.rfind("FOT.", 0) != 0 && name != "master.job" && name != "PROTOKOL.PRT") fs::remove_all(entry.path());
        }
        // The map is sorted, so a folder comes before its contents and exists when they are
        // written.
        for (const auto& [name, bytes] : tree) {
            if (bytes == "<folder>") fs::create_directories(Data / name);
            else WriteBytes(Data / name, bytes);
        }
    }
    void ExpectMended() {
        for (const char* name : {"sk03.dta", "skn3.005", "SKN3.006"}) {
            std::string bytes = ReadBytes(Data / name);
            for (std::size_t i = 0; i < kDateConversionCases.size(); ++i) {
                tStockItem item = StockItemFromBytes(bytes.data() + i * kStockItemSize);
                EXPECT_EQ(item.LastReceipt.Get(), kDateConversionCases[i].Mended) << name << " " << i;
                EXPECT_EQ(item.LastIssue.Get(), kDateConversionCases[i].Mended) << name << " " << i;
            }
        }
        for (const char* name : {"sk01h.dta", "skn1h.005"}) {
            std::string bytes = ReadBytes(Data / name);
            for (std::size_t i = 0; i < kDateConversionCases.size(); ++i) {
                tDocHeader header;
                // Copied out because the bytes of a string need not be aligned for a header.
                std::memcpy(&header, bytes.data() + i * sizeof header, sizeof header);
                EXPECT_EQ(header.DocDate.Get(), kDateConversionCases[i].Mended) << name << " " << i;
            }
        }
    }
};

