// The consignment store from the main form's button, shown at its installation only.
#include "tests/shell/shell_fixture.h"

#include "documents/document_records.h"
#include "runtime/params.h"
#include "shell/generated_document_routines.h"
#include "stock/stock_item.h"
#include "tests/record_bytes.h"

namespace {

// Receives a delivery note through the consignment window, then checks the document header it
// produced and that the note's file has moved, unchanged, from the PRIJ folder to KONS.
TEST_F(ShellTest, TheConsignmentButtonReceivesDeliveryNotes) {
    // Set before the program runs, because the button is shown only at its installation.
    gInstallNo = 187;
    InstallGeneratedDocumentRoutines();
    WriteBytes(Data / "sk02.dta", Bytes(std::vector<tWarehouseState>{NewWarehouseState()}));
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set("00111");
    item.ItemNo.Set("000001234");
    item.Price = 100.0;
    WriteBytes(Data / "sk03.dta", Bytes(std::vector<tStockItem>{item}));
    fs::create_directories(Root / "PRIJ");
    fs::create_directories(Root / "KONS");
    fs::create_directories(Start / "par");
    SetReg("par\\sklad.par", "Prijate", "D:\\PRIJ\\");
    SetReg("par\\sklad.par", "Konsig", "D:\\KONS\\");
    std::string note = "0000004170120261234" + std::string(36, ' ') + "000250";
    WriteBytes(Root / "PRIJ" / "dl.txt", "*RUDEX\r\n" + note + "\r\n");

    // The six Backspaces clear the field so that 12 stands there alone; it comes back as the first
    // two digits of document number 120000.
    Ui().Click("bKonsig").ExpectTop("fKonsig").Click("bPrijRun").Key(vkBack).Key(vkBack).Key(vkBack).Key(vkBack).Key(vkBack).Key(vkBack).Text("12").Key(vkEnter).Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    std::string headers = ReadBytes(Data / "sk01h.dta");
    ASSERT_EQ(headers.size(), sizeof(tDocHeader)) << ::testing::PrintToString(Log.Log);
    tDocHeader header;
    std::memcpy(&header, headers.data(), sizeof header);
    EXPECT_EQ(header.DocNo.Get(), "120000");
    EXPECT_EQ(header.MovementKind.Get(), "100");
    EXPECT_EQ(ReadBytes(Root / "KONS" / "dl.txt"), "*RUDEX\r\n" + note + "\r\n");
    EXPECT_FALSE(fs::exists(Root / "PRIJ" / "dl.txt"));
}

}  // namespace
