#pragma once
// What a second workstation writes into the items while another's run is cut off: a receipt
// entered and posted as document entry does it, and a new item appended in the item register,
// each through the locks of the real routines.
#include "documents/posting.h"
#include "platform/host_path.h"
#include "stock/item_register.h"
#include "tests/documents/documents_fixture.h"

#include <fstream>
#include <stdexcept>
#include <vector>

// The user's receipt of quantity × item at price, its row registered in the movement monitor
// and the item as the rows editor registers it, then posted.
inline void EnterAndPostReceipt(const std::string& number, const std::string& item, double quantity, double price) {
    tDocHeader header = TestHeader("101", number, "160124", quantity * price);
    header.RowCount = 1;
    std::ofstream(MapHostPath(DataPath(HeaderWorkFile(gUserCode))), std::ios::binary) << BytesOf(header);
    std::vector<tEditRow> rows{TestEditRow(item, quantity, price, quantity * price)};
    rows.resize(kEditRows, EmptyEditRow());
    std::ofstream(MapHostPath(DataPath(RowsWorkFile(gUserCode))), std::ios::binary) << BytesOf(rows);
    TfSK& form = fSK();
    form.OpenItemRegister();
    form.OwnSlot = TestSlot(gUserCode, 1, item, "101", quantity);
    {
        tFileLock monitor(DataPath("skmon.dta"), "W");
        form.UpdateMovementMonitor(1);
    }
    form.CloseList();
    // Numbered as the series stands: renumbered once, as the register shows it again, when it
    // moved.
    tNumberSnapshot snapshot{"", ""};
    tPostOutcome outcome = PostDocument(snapshot).Outcome;
    if (outcome == tPostOutcome::Renumbered) outcome = PostDocument(snapshot).Outcome;
    if (outcome != tPostOutcome::Posted) throw std::runtime_error("not posted: " + number);
}

// The item appended as the register appends a new one.
inline void AppendItemInRegister(const tStockItem& item) {
    TfSK& form = fSK();
    form.OpenItemRegister();
    form.Item = item;
    form.AppendRecord();
    form.CloseList();
}
