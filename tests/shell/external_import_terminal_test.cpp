// The import of an external warehouse's documents as a user runs it from the data-entry menu:
// the program on the demo installation, the exchange folder holding one receipt, in a 132 x 43
// terminal (tmux).
#include "documents/document_records.h"
#include "stock/stock_item.h"
#include "tests/shell/demo_terminal_fixture.h"

#include <fstream>

namespace {

// Seeds the demo installation with one receipt in the exchange folder, lets the running program
// import it through its menus, then checks what became of the files. Header and row are written as
// raw record bytes, and the row belongs to the header through HeaderSeq and Seq, both 1.
class ExternalImportTerminalTest : public tDemoTerminalTest {};

template <typename T>
void WriteRecord(const fs::path& file, const T& record) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(&record), sizeof record);
}

TEST_F(ExternalImportTerminalTest, TheImportTakesTheExternalReceipt) {
    fs::create_directories(Demo / "EXCH");
    // The parameter holds a DOS path while the files go to Demo / "EXCH", so the import finds them
    // just when C: maps to the demo root.
    std::ofstream(Demo / "start" / "SK.par", std::ios::binary) << "ImpDlVarl : C:\\EXCH\\\r\n";
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.MovementKind.Set("100");
    header.DocNo.Set("PR0100");
    header.DocDate.Set("050126");
    header.RowCount = 1;
    header.Seq = 1;
    WriteRecord(Demo / "EXCH" / "sk01h.dta", header);
    tDocRow row{};
    row.HeaderSeq = 1;
    row.Warehouse.Set("00001");
    row.MovementKind.Set("100");
    row.ItemNo.Set("000001002");
    row.Quantity = 4.0;
    row.Price = 10.0;
    // Kept equal to quantity times price: 4.0 x 10.0 = 40.0.
    row.Amount = 40.0;
    WriteRecord(Demo / "EXCH" / "sk01r.dta", row);

    tTmux tmux("import");
    Start(tmux, "", 132, 43);
    ASSERT_TRUE(tmux.Click("* Vstup dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Příjem dokladů z externího skladu (PERKO)")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Příjem dokladů z externího skladu (PERKO)")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Přijmi skl. položky a příjemky")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Přijmi skl. položky a příjemky")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("OK")) << tmux.Screen();
    tmux.Send({"Enter"});
    tmux.Send({"Escape"});
    // Waits until the import window is gone, so the file checks don't run while it is still open.
    ASSERT_TRUE(tmux.WaitFor("Přijmi skl. položky a příjemky", false)) << tmux.Screen();
    EXPECT_EQ(fs::file_size(Demo / "data" / "sk01h.dta"), sizeof header);
    // The import takes the header file out of the exchange folder.
    EXPECT_FALSE(fs::exists(Demo / "EXCH" / "sk01h.dta"));
}

}  // namespace
