#pragma once
// One receipt entered from the main form on the data folder of tests/documents/entry_fixture.h
// (PR0041 posted, PR0042 proposed), with the user's name in JMENA.tab and the own company's
// clerk in fmw01.dta for the print's signatures; and the files such a receipt leaves, as bytes.
#include "codebooks/own_company.h"
#include "tests/documents/entry_fixture.h"
#include "tests/record_bytes.h"

#include <map>

// JMENA.tab of the program folder: user 01 is "Jan Novák", the others have no name.
inline std::string UserNamesTable() {
    std::string names;
    for (int user = 0; user < 100; ++user) {
        std::string name = user == 1 ? "Jan Novák"_cp : "";
        names += static_cast<char>(name.size()) + name + std::string(24 - name.size(), ' ');
    }
    return names;
}

// fmw01.dta: the clerk's name is longer than the 11 places the print gives it.
inline std::string OwnCompanyOf01() {
    tOwnCompany company{};
    company.Adr1.Set("Strojírny Kolín"_cp);
    company.Clerk.Set("Marie Svobodová"_cp);
    return BytesOf(company);
}

// The files that test a receipt's posting, after 00001/123: 4 at 13.00 (50.00, deviation 2.00)
// and 00001/456: 2 at 5.00, posted as PR0042 of 15.01.24 into the data folder of OnePostedFiles.
inline std::map<std::string, std::string> PostedReceiptFiles() {
    std::vector<tStockItem> items = EntryItems();
    for (tStockItem& item : items) {
        if (item.ItemNo.Get() == "000000789") continue;
        bool screw = item.ItemNo.Get() == "000000123";
        item.Quantity = screw ? 14.0 : 2.0;
        item.Value = screw ? 175.0 : 10.0;
        item.LastReceipt.Set("150124");
        item.PendingReceipt = 0.0;
        item.MovedFlag.Set("A");
    }
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00001");
    header.MovementKind.Set("101");
    header.DocNo.Set("PR0042");
    header.DocDate.Set("150124");
    header.Text.Set(Padded("Dodávka šroubů"_cp, 20));
    header.Job.Set(Padded("ZAK01", 10));
    header.OutsideDocNo.Set("     DL-77");
    header.Amount = 60.0;
    header.PriceDeviation = 2.0;
    header.DebitAccount.Set("131000");
    header.CreditAccount.Set("111000");
    header.DeviationAccount.Set("388000");
    header.FirstRow = 3;
    header.RowCount = 2;
    header.Seq = 2;
    std::vector<tDocRow> rows = OnePostedRows();
    rows.push_back(TestDocRow(2, "101", "000000123", 4, 13, 50));
    rows.push_back(TestDocRow(2, "101", "000000456", 2, 5, 10));
    tWarehouseState state = OnePostedState();
    state.RowCount = 5;
    state.DocCount = 2;
    state.LastReceiptNo.Set("PR0042");
    state.LastReceiptDate.Set("150124");
    state.AccountingPending.Set("U ");
    state.ReceiptCounter[0] = 9.0;
    return {{"sk03.dta", ItemsBytes(items)},
            {kDocHeaderFile, BytesOf(std::vector<tDocHeader>{OnePostedHeader(), header})},
            {kDocRowFile, BytesOf(rows)},
            {kWarehouseStateFile, BytesOf(state)}};
}

// master.job's bytes: 200 slots of 18 bytes, a counted key of 8 and a counted value of 8; a key
// of length 0 is a free slot. The keys in use with their values, and a file of the keys given.
inline std::map<std::string, std::string> LiveJobKeys(const std::string& bytes) {
    std::map<std::string, std::string> keys;
    for (std::size_t at = 0; at + 18 <= bytes.size(); at += 18) {
        std::size_t keyLength = std::min<std::size_t>(static_cast<unsigned char>(bytes[at]), 8);
        std::size_t valueLength = std::min<std::size_t>(static_cast<unsigned char>(bytes[at + 9]), 8);
        if (keyLength > 0) keys[bytes.substr(at + 1, keyLength)] = bytes.substr(at + 10, valueLength);
    }
    return keys;
}
inline std::string JobFile(const std::map<std::string, std::string>& keys) {
    std::string bytes;
    for (const auto& [key, value] : keys)
        bytes += static_cast<char>(key.size()) + Padded(key, 8) + static_cast<char>(value.size()) + Padded(value, 8);
    bytes.resize(200 * 18, '\0');
    return bytes;
}
