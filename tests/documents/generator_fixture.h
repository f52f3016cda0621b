/*
 * Gives generator tests fixed input records and turns a generated set back into text they can
 * compare. TestLine and PricedItem make the issue lines and stock items; tFakeCodeLists answers
 * the generator's lookups from maps filled in its constructor, so a test may add or replace
 * entries before generating. HeaderDigest and RowDigest then write a header or row as one line,
 * with amounts passed through Amount2.
 */
#pragma once
// Lines, code lists and a printable digest of a generated set for the generator tests.
#include "documents/document_generator.h"
#include "documents_fixture.h"
#include "runtime/text_format.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The arguments are what tests vary; the centre, job, date and indicator are fixed. A line without
// an override carries nine zeros in KindOverride.
inline tIssueLine TestLine(const std::string& warehouse, const std::string& item, double quantity,
                           const std::string& override = "000000000", const std::string& outsideNo = "FA00000001") {
    tIssueLine line;
    line.Warehouse.Set(warehouse);
    line.ItemNo.Set(item);
    line.CostCentre.Set("00009");
    line.Job.Set("ZAK0000001");
    line.OutsideDocNo.Set(outsideNo);
    line.Text.Set(std::string(20, ' '));
    line.Date.Set("120326");
    line.Indicator.Set("B");
    line.Quantity = quantity;
    line.ReferenceItem.Set("000000000");
    line.KindOverride.Set(override);
    line.Reference.Set("00000 ");
    return line;
}

// The code lists in memory: warehouses 00001 (stock account 131000), 00003 (132000, not in the
// chart), 00004 ("STR:12" in its second name), centres 00009 and 12000 without a stock account;
// movement keys 200, 251, 101 on 131000 and 201 with two matching triples.
class tFakeCodeLists : public tGeneratorCodeLists {
public:
    tFakeCodeLists() {
        AddCentre("00001", "131000");
        AddCentre("00003", "132000");
        AddCentre("00004", "131000", "STR:12");
        AddCentre("00009", "      ");
        AddCentre("12000", "      ");
        AddKey("200", {{"131000", "501000", "1"}});
        AddKey("251", {{"131000", "501000", "1"}});
        AddKey("101", {{"131000", "321000", " "}});
        AddKey("201", {{"131000", "501000", "1"}, {"132000", "502000", "1"}, {"131000", "503000", "1"}});
        for (const char* account : {"131000", "321000", "501000", "503000"}) Accounts[account] = true;
    }
    // An unknown code gives nullopt, and find keeps the lookup from adding an empty centre to the
    // map. The caller gets a copy, so changing it leaves the list as it was.
    std::optional<tCostCentre> CostCentre(const std::string& code) override {
        auto at = Centres.find(code);
        return at == Centres.end() ? std::nullopt : std::optional<tCostCentre>(at->second);
    }
    std::optional<tMovementKey> MovementKey(const std::string& code) override {
        auto at = Keys.find(code);
        return at == Keys.end() ? std::nullopt : std::optional<tMovementKey>(at->second);
    }
    // The presence of the key decides, not the stored bool; a test takes an account out by erasing
    // it.
    bool HasAccount(const std::string& account) override { return Accounts.count(account) > 0; }

    // Adding a code again replaces its centre. The second name is filled with blanks to 30
    // characters, so "STR:12" gets 24 of them; name2 must not be longer than 30, or the unsigned
    // subtraction wraps round.
    void AddCentre(const std::string& code, const std::string& account, const std::string& name2 = "") {
        tCostCentre centre;
        centre.Code.Set(code);
        centre.Name.Set("Středisko " + code);
        centre.Name2.Set(name2 + std::string(30 - name2.size(), ' '));
        centre.Account.Set(account);
        Centres[code] = centre;
    }
    // A triple is stock account, account, centre flag, in that order. There must be no more
    // triples than the key has rows.
    void AddKey(const std::string& code, const std::vector<std::array<std::string, 3>>& triples) {
        tMovementKey key;
        key.Code.Set(code);
        // Blanking comes first so that rows beyond the given triples read as empty accounts;
        // DeviationAccount stays blank in the filled rows too.
        for (tMovementAccounts& row : key.Rows) {
            row.StockAccount.Set("      ");
            row.Account.Set("      ");
            row.DeviationAccount.Set("      ");
            row.CentreFlag.Set(" ");
        }
        for (std::size_t i = 0; i < triples.size(); ++i) {
            key.Rows[i].StockAccount.Set(triples[i][0]);
            key.Rows[i].Account.Set(triples[i][1]);
            key.Rows[i].CentreFlag.Set(triples[i][2]);
        }
        Keys[code] = key;
    }

    std::map<std::string, tCostCentre> Centres;
    std::map<std::string, tMovementKey> Keys;
    std::map<std::string, bool> Accounts;
};

// Two decimals make digests stable against floating-point noise: 12.5 gives "12.50", and a
// difference that rounds away does not show.
inline std::string Amount2(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

// "no kind wh/centre date |text| job amount debit/credit first+count IND"
inline std::string HeaderDigest(const tDocHeader& h) {
    // The bars keep the padding blanks of the text and the indicator visible in a failed
    // comparison. FirstRow and RowCount are joined as they are stored, so "2+1" is one row with
    // two before it.
    return h.DocNo.Get() + " " + h.MovementKind.Get() + " " + h.Warehouse.Get() + "/" + h.CostCentre.Get() + " " +
           h.DocDate.Get() + " |" + h.Text.Get() + "| " + h.Job.Get() + " " + Amount2(h.Amount) + " " +
           h.DebitAccount.Get() + "/" + h.CreditAccount.Get() + " " + std::to_string(h.FirstRow) + "+" +
           std::to_string(h.RowCount) + " |" + h.Indicator.Get() + "|";
}

// "item quantity price amount"
inline std::string RowDigest(const tDocRow& r) {
    // The movement kind stands between the item and the quantity, as in "000000456 101 5.00 5.00
    // 25.00".
    return r.ItemNo.Get() + " " + r.MovementKind.Get() + " " + Amount2(r.Quantity) + " " + Amount2(r.Price) + " " +
           Amount2(r.Amount);
}

// The value is taken as given and not computed from quantity and price, so a test can make them
// disagree. The designation is padded to 15 characters and must not exceed them.
inline tStockItem PricedItem(const std::string& warehouse, const std::string& number, double quantity, double price,
                             double value, const std::string& designation = "") {
    tStockItem item = TestItem(warehouse, number, "Položka " + number, quantity);
    item.Price = price;
    item.Value = value;
    item.Designation.Set(designation + std::string(15 - designation.size(), ' '));
    return item;
}
