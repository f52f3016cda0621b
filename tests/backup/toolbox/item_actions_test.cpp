// The item repairs and imports as a user runs them from the toolbox window: the question, the
// bridge file prompt, the markers, and the item file left whole when an import cannot finish.
#include "backup/toolbox/record_store.h"
#include "backup/toolbox/toolbox_window.h"
#include "documents/stock_copy.h"
#include "framework/warehouse_state.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/params.h"
#include "stock/ean_register.h"
#include "stock/price_list.h"
#include "tests/backup/toolbox/item_repairs_fixture.h"
#include "tests/wrong_length.h"

#include <memory>

namespace {

using Keys = std::vector<std::string>;

// A test writes its files, queues clicks and keys on Ui, and lets RunToolbox play them against the
// modal toolbox window. The results are then read back from disk, from the log of shown boxes, and
// from the counters of appended rows. A check that needs the screen must be queued with Do, since
// by the time RunToolbox returns the window is closed.
class ItemActionsTest : public ItemRepairsTest {
protected:
    void SetUp() override {
        // The base comes first because the files below go into its Start and Data folders.
        // TearDown goes the other way and drops the headless screen before the folders' own
        // clean-up.
        ItemRepairsTest::SetUp();
        WriteBytes(Start / "master.job", std::string(kJobTableBytes, '\0'));
        tWarehouseState state = NewWarehouseState();
        WriteBytes(Data / "sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
        Ui = std::make_unique<tHeadless>(132, 43);
    }
    void TearDown() override {
        Ui.reset();
        ItemRepairsTest::TearDown();
    }
    // The script so far, then Esc out of the toolbox; the wait keeps the Esc from the progress
    // shown while an action runs.
    void RunToolbox() {
        Ui->Wait(60000).Key(vkEscape);
        fSOS().ShowModal();
        // Keys left in the script would mean the window closed earlier than the test expected, so
        // the later checks would be about an action that never finished.
        EXPECT_TRUE(Ui->ScriptDone());
    }
    // The whole entry must match, including its leading word such as "warning: " or "message: ". A
    // part of the text is not enough.
    bool Logged(const std::string& entry) const { return std::find(Ui->Log.begin(), Ui->Log.end(), entry) != Ui->Log.end(); }
    // The file is read again on each call, so a result taken before an action does not show what
    // the action wrote.
    std::vector<tStockItem> Items(const char* file = "sk03.dta") { return ReadRecords<tStockItem>(DataPath(file)); }
    // A copy of the file in a dated backup folder of the start folder.
    bool BackedUp(const std::string& file) const {
        // Looks one level deep, in the folders directly under Start, and takes the first that
        // holds a file of this name. The date in the folder name is not checked.
        for (const auto& entry : fs::directory_iterator(Start))
            if (entry.is_directory() && fs::exists(entry.path() / file)) return true;
        return false;
    }
    std::unique_ptr<tHeadless> Ui;
};

// Warehouse 00100 has two items and is copied to 00200 and 00300, so four items join the three
// already there. The copies are sorted in among the others: 00200 comes before the existing 00250.
TEST_F(ItemActionsTest, DuplicationWritesASortedFileThatLookupsSearchAndAsksBeforeASecondRun) {
    WriteBytes(Data / "sk03.dta", RepairItemBytes({RepairItem("00100", "000000001", 5, 2), RepairItem("00100", "000000002", 1, 1),
                                                   RepairItem("00250", "000000001", 3, 1)}));
    WriteBytes(Data / "mustek.txt", "00100 00200\r\n00100 00300\r\n99999\r\n");
    // The counter says that one item stands unsorted at the end. As the run sorts the whole file,
    // it has to clear the counter, or a lookup would treat the last item as lying outside the
    // sorted part.
    SetJobParamIn("D:\\DATA\\", "SK03", "    1");
    Ui->Click("bDuplik")
        .Key(vkEnter)  // the offered bridge file
        .Do([&] { EXPECT_TRUE(Ui->ScreenContains("Počet duplikovaných skladů:    2"_cp)); })
        .Key(vkEnter)
        .Key('A')
        .Do([&] { EXPECT_TRUE(Ui->ScreenContains("Hotovo")); })
        .Key(vkEnter);
    RunToolbox();
    EXPECT_EQ(RepairKeys(Items()), (Keys{"00100000000001", "00100000000002", "00200000000001", "00200000000002", "00250000000001",
                                         "00300000000001", "00300000000002"}));
    EXPECT_EQ(DataKey("SK03"), "");
    tStockCopy lookup;
    ASSERT_TRUE(lookup.OpenItems());
    // Positions count from 1, so 7 is the last of the seven items. It is reached through the
    // ordinary lookup, which proves the order is the one that lookup relies on.
    EXPECT_EQ(lookup.Find("00300", "000000002"), 7);
    lookup.Close();
    // The action is remembered under the name of its button. This entry is what makes the second
    // run below ask before it repeats the duplication.
    EXPECT_NE(GetReg(DataPath("SOSAKCE.PAR"), "bDuplik"), "");

    // The same bridge file again: asked, declined, nothing written.
    const std::string once = ReadBytes(Data / "sk03.dta");
    // The two Enters accept the bridge file and the count of warehouses, so the question about
    // repeating comes only after them. N must leave the file untouched.
    Ui->Click("bDuplik").Key(vkEnter).Key(vkEnter).Do([&] {
        EXPECT_TRUE(Ui->ScreenContains("Akce již byla provedena, opakovat ?"_cp));
    }).Key('N');
    RunToolbox();
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), once));
}

// Esc at the bridge file's name leaves both bridge runs before they start: no default file is
// taken for the name, nothing is written or remembered as done.
TEST_F(ItemActionsTest, EscAtTheBridgeNameChangesNothing) {
    const std::string items = RepairItemBytes({RepairItem("00100", "000000001")});
    WriteBytes(Data / "sk03.dta", items);
    // The bridge file that would be offered exists and holds a usable pair. A run that fell back
    // to it after Esc would show up as a changed item file, a backup or a remembered action.
    WriteBytes(Data / "mustek.txt", "00100 00200\r\n99999\r\n");
    for (const char* button : {"bDuplik", "Button13"}) {
        SCOPED_TRACE(button);
        Ui->Click(button).Key(vkEscape);
        RunToolbox();
        EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), items));
        EXPECT_FALSE(BackedUp("sk03.dta"));
        EXPECT_EQ(GetReg(DataPath("SOSAKCE.PAR"), button), "");
    }
}

// The limit counts lines of the bridge file, not different warehouses: here the same pair is
// repeated 40 times. The refusal comes before the backup is made, so no dated folder appears
// either.
TEST_F(ItemActionsTest, RenumberingByTheFortiethPairIsRefusedAndChangesNothing) {
    const std::string items = RepairItemBytes({RepairItem("00100", "000000001")});
    WriteBytes(Data / "sk03.dta", items);
    std::string bridge;
    for (int n = 1; n <= 40; ++n) bridge += "00100 00200\r\n";
    WriteBytes(Data / "mustek.txt", bridge);
    Ui->Click("Button13").Key(vkEnter).Do([&] { EXPECT_TRUE(Ui->ScreenContains("Víc jak    40 skladů"_cp)); }).Key(vkEnter);
    RunToolbox();
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), items));
    EXPECT_FALSE(BackedUp("sk03.dta"));
}

// The pairs form a chain, 00200 to 00100 and 00100 to 00300. Each item is renumbered once by its
// original warehouse: the one from 00200 ends in 00100 and is not carried on to 00300. The new
// order differs from the old, so the file is sorted and the counter cleared.
TEST_F(ItemActionsTest, RenumberingSortsTheFileAndClearsItsCounter) {
    WriteBytes(Data / "sk03.dta", RepairItemBytes({RepairItem("00100", "000000001"), RepairItem("00200", "000000001"),
                                                   RepairItem("00150", "000000001")}));
    WriteBytes(Data / "sklarna.txt", "00100 00300\r\n00200 00100\r\n");
    SetJobParamIn("D:\\DATA\\", "SK03", "    1");
    // The typed name takes the place of the offered one. This bridge file has no closing 99999
    // line and is read to its end.
    Ui->Click("Button13").Text("sklarna.txt").Key(vkEnter).Key('A');
    RunToolbox();
    EXPECT_EQ(RepairKeys(Items()), (Keys{"00100000000001", "00150000000001", "00300000000001"}));
    EXPECT_EQ(DataKey("SK03"), "");
    EXPECT_TRUE(BackedUp("sk03.dta"));
}

// Items with the same warehouse and number become one. Quantities add up, 2 + 3 = 5, and the first
// item's price is kept, so the value is 5 * 1.5 = 7.5. An item without a duplicate is written too.
// The merge file keeps what it had, the new items follow it, and the item file still has its
// three.
TEST_F(ItemActionsTest, MergedDuplicatesAreAppendedToTheMergeFile) {
    WriteBytes(Data / "sk03.dta", RepairItemBytes({RepairItem("00100", "000000001", 2, 1.5), RepairItem("00100", "000000001", 3, 9),
                                                   RepairItem("00100", "000000002", 1, 4)}));
    WriteBytes(Data / "sk03x.dta", RepairItemBytes({RepairItem("00900", "000000009", 1, 1)}));
    Ui->Click("Button22").Key('A');
    RunToolbox();
    std::vector<tStockItem> merged = Items("sk03x.dta");
    ASSERT_EQ(RepairKeys(merged), (Keys{"00900000000009", "00100000000001", "00100000000002"}));
    EXPECT_EQ(static_cast<double>(merged[1].Quantity), 5.0);
    EXPECT_EQ(static_cast<double>(merged[1].Value), 7.5);
    EXPECT_EQ(Items().size(), 3u);
}

// The number 42 finds item 000000042 although it is written without the leading zeros. That item
// is in two warehouses, and the later one in the file, 00300, is taken. No item 43 exists, so its
// record keeps the warehouse 00700.
TEST_F(ItemActionsTest, EanRecordsGetTheirItemsWarehouse) {
    WriteBytes(Data / "sk03.dta", RepairItemBytes({RepairItem("00100", "000000042"), RepairItem("00300", "000000042")}));
    std::vector<tEanCode> eans(2);
    eans[0].ItemNo.Set("42");
    eans[1].ItemNo.Set("43");
    eans[1].Warehouse.Set("00700");
    WriteBytes(Data / "skean.dta", std::string(reinterpret_cast<const char*>(eans.data()), eans.size() * sizeof(tEanCode)));
    Ui->Click("bEANBroFr").Key('A');
    RunToolbox();
    std::vector<tEanCode> repaired = ReadRecords<tEanCode>(DataPath("skean.dta"));
    EXPECT_EQ(repaired[0].Warehouse.Get(), "00300");
    EXPECT_EQ(repaired[1].Warehouse.Get(), "00700");
    EXPECT_EQ(fSOS().Button("bEANBroFr").Caption, "000000042");
}

// A repair over an item or EAN file of a wrong length names the file and leaves it as it was.
TEST_F(ItemActionsTest, ARepairOverAFileOfAWrongLengthNamesItAndChangesNothing) {
    WriteBytes(Data / "sk03.dta", RepairItemBytes({RepairItem("00100", "000000042")}));
    // One record of blanks has a correct length, so the byte added below is the reason for the
    // refusal.
    WriteBytes(Data / "skean.dta", std::string(sizeof(tEanCode), ' '));
    for (auto [button, file, spoil] : std::vector<std::tuple<std::string, std::string, std::string (*)(std::string)>>{
             {"Button9", "sk03.dta", LastByteCut}, {"bEANBroFr", "skean.dta", ByteAdded}}) {
        SCOPED_TRACE(button);
        std::string whole = ReadBytes(Data / file), spoilt = spoil(whole);
        WriteBytes(Data / file, spoilt);
        Ui->Click(button).Key('A').Key(vkEnter);  // the question, the warning
        RunToolbox();
        EXPECT_TRUE(Logged("warning: " + "Chybná délka souboru "_cp + file)) << ::testing::PrintToString(Ui->Log);
        EXPECT_EQ(ReadBytes(Data / file), spoilt);
        // The whole file goes back before the next case. The EAN repair also reads the items, and
        // a spoilt item file left behind could be the one it complains about.
        WriteBytes(Data / file, whole);
    }
}

// Lines with the same number are variants: the item number is the delivered one times ten plus a
// running count, so 5, 5, 5, 6 give 50, 51, 52 and 60 in warehouse 00092. The old item of 00100 is
// gone. The counter is set to all four, in its width of five characters.
TEST_F(ItemActionsTest, VariantImportReplacesTheItemFileAndCountsItsItemsAsAppended) {
    WriteBytes(Data / "sk03.dta", RepairItemBytes({RepairItem("00100", "000000001")}));
    WriteBytes(Data / "sklad.csv", "h\n5;A;1;ks;1;1\n5;A;1;ks;1;1\n5;A;1;ks;1;1,01\n6;B;1;ks;1;1\n");
    Ui->Click("bQRD2").Key('A').Key(vkEscape);  // the item lookup shows the new file
    RunToolbox();
    EXPECT_TRUE(Logged("show: fSK3"));
    std::vector<tStockItem> items = Items();
    EXPECT_EQ(RepairKeys(items), (Keys{"00092000000050", "00092000000051", "00092000000052", "00092000000060"}));
    EXPECT_EQ(items[2].Nomenclature.Get(), "AAAAAAAAA");
    EXPECT_EQ(DataKey("SK03"), "    4");
}

// A missing input or a disk that fills up while the new file is written leaves the old one.
TEST_F(ItemActionsTest, AnImportThatCannotFinishLeavesTheOldItemFile) {
    const std::string old = RepairItemBytes({RepairItem("00100", "000000001")});
    WriteBytes(Data / "sk03.dta", old);
    SetJobParamIn("D:\\DATA\\", "SK03", "    2");
    Ui->Click("bSorfaCSV").Key('A').Key(vkEnter);
    RunToolbox();
    EXPECT_TRUE(Logged("message: Uz: 01  otvira soubor: D:\\DATA\\sklad.csv err      2"));
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), old));

    std::string lines = "h\n";
    for (int n = 1; n <= 20; ++n) lines += std::to_string(n) + ";NOM;x;Pila;ks;10;;;4\n";
    WriteBytes(Data / "sklad.csv", lines);
    // Clicks and keys are only queued here. The action itself runs in the block below, under the
    // size limit.
    Ui->Click("bSorfaCSV").Key('A').Key(vkEnter);
    {
        // The limit is set after sklad.csv is written and ends with the block, so it hits the new
        // item file alone and later writes of the test are free again.
        tFileSizeLimit full(2000);
        RunToolbox();
    }
    EXPECT_TRUE(Logged("message: Uz: 01  pise soubor: D:\\DATA\\sk03.dta err    101"));
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), old));
    EXPECT_EQ(DataKey("SK03"), "    2");
}

// A delivered file refused by its line leaves the old item file and says why in its own words.
TEST_F(ItemActionsTest, AnImportRefusedByALineLeavesTheOldItemFile) {
    const std::string old = RepairItemBytes({RepairItem("00100", "000000001")});
    WriteBytes(Data / "sk03.dta", old);
    WriteBytes(Data / "sklad.csv", "h\n1;NOM;x;Pila;ks;10;;;4\n2;NOM;x;Pila;ks;10;;;" + std::string(41, '9') + "\n");
    Ui->Click("bSorfaCSV").Key('A').Key(vkEnter);
    RunToolbox();
    EXPECT_TRUE(Logged("warning: " + "Soubor sklad.csv, řádek 3: chybné množství"_cp)) << ::testing::PrintToString(Ui->Log);
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), old));
}

// These two are declared ahead because the Tavnier test uses them before their definitions further
// down.
std::string ListBytes(const std::vector<tPriceListRow>& rows);
std::vector<std::string> RowKeys(const std::string& file);

// A delivered file that yields no item (a heading alone, lines of another layout) leaves the old
// item file and says so; a file of CR-only lines is read line by line.
TEST_F(ItemActionsTest, AnImportThatFindsNoItemKeepsTheItemFileAndSaysSo) {
    const std::string old = RepairItemBytes({RepairItem("00100", "000000001")});
    WriteBytes(Data / "sk03.dta", old);
    WriteBytes(Data / "sklad.csv", "cislo;nom;x;nazev;mj;cena;x;x;mn\r\n;;;\r\n");
    Ui->Click("bSorfaCSV").Key('A').Key(vkEnter);
    RunToolbox();
    EXPECT_TRUE(Logged("warning: " + "Soubor sklad.csv neobsahuje žádnou položku, nic nezměněno"_cp)) << ::testing::PrintToString(Ui->Log);
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), old));

    // Both ways of writing the price, with a dot or a space between the thousands, mean 1234.50.
    // Times the quantity 2 this gives the value 2469 for each item. Reading the CR-only file as
    // one long line would yield no items.
    WriteBytes(Data / "sklad.csv", "cislo;nom;x;nazev;mj;cena;x;x;mn\r401;N;;Matice;ks;1.234,50;;;2\r402;N;;Matice;ks;1 234,50;;;2\r");
    // A successful import is closed with Esc, where the refused one above needed Enter for its
    // warning.
    Ui->Click("bSorfaCSV").Key('A').Key(vkEscape);
    RunToolbox();
    std::vector<tStockItem> items = Items();
    ASSERT_EQ(RepairKeys(items), (Keys{"00092000000401", "00092000000402"}));
    for (const tStockItem& item : items) EXPECT_EQ(static_cast<double>(item.Value), 2469.0);
}

// tavn.csv with a byte-order mark is read; one without its column line, or without a line after
// it, changes nothing and says so instead of "Hotovo".
TEST_F(ItemActionsTest, TavnierFilesThatGiveNothingSaySo) {
    WriteBytes(Data / "sk03.dta", RepairItemBytes({RepairItem("00083", "000000042")}));
    const std::string items = ReadBytes(Data / "sk03.dta");
    WriteBytes(Data / "skcn007.dta", ListBytes({PriceRow("00083", "000000001", 0, 1)}));
    struct Case {
        std::string Content, Message;
    };
    const std::vector<Case> cases = {
        {"x;y\r\n00083;42;12,5;3\r\n", "Soubor tavn.csv nemá hlavičku CENIK, nic nezměněno"},
        {"CENIK;7;A;B;C\r\n", "Soubor tavn.csv neobsahuje žádnou položku, nic nezměněno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Content);
        WriteBytes(Data / "tavn.csv", c.Content);
        for (const char* button : {"Button8", "Button10"}) {
            // Without clearing, a warning from the previous button or content would satisfy the
            // check for this one.
            Ui->Log.clear();
            Ui->Click(button).Key('A').Key(vkEnter);
            RunToolbox();
            EXPECT_TRUE(Logged("warning: " + Utf8ToCp1250(c.Message))) << button << ::testing::PrintToString(Ui->Log);
            EXPECT_FALSE(Logged("warning: Hotovo")) << button;
        }
        EXPECT_TRUE(SameBytes(ReadBytes(Data / "sk03.dta"), items));
        EXPECT_EQ(RowKeys("skcn007.dta"), (Keys{"00083000000001=  1.00"}));
    }
    // The literal is split after the mark because C is a hex digit: written together, the last
    // escape would swallow it. The 7 in the heading chooses skcn007.dta, whose old row for item
    // 000000001 is replaced by the new list.
    WriteBytes(Data / "tavn.csv", "\xEF\xBB\xBF" "CENIK;7;A;B;C\r\n00083;42;1 234,50;3\r\n");
    Ui->Log.clear();
    Ui->Click("Button10").Key('A').Key(vkEnter);
    RunToolbox();
    EXPECT_TRUE(Logged("warning: Hotovo"));
    EXPECT_EQ(RowKeys("skcn007.dta"), (Keys{"00083000000042= 1234.50"}));
}

// The rows are taken as they lie in memory, which is also their layout in the list file, so
// ReadRecords in RowKeys can read them back.
std::string ListBytes(const std::vector<tPriceListRow>& rows) {
    return std::string(reinterpret_cast<const char*>(rows.data()), rows.size() * sizeof(tPriceListRow));
}

std::vector<std::string> RowKeys(const std::string& file) {
    std::vector<std::string> keys;
    for (const tPriceListRow& row : ReadRecords<tPriceListRow>(DataPath(file)))
        keys.push_back(row.Warehouse.Get() + row.ItemNo.Get() + "=" + FormatPic("###.##", row.Price));
    return keys;
}

// The rows appended for every warehouse follow the list's sorted part unsorted, as the editor's
// appends would: its counter goes up by them.
TEST_F(ItemActionsTest, PriceRowsOfAnItemAreAppendedForEachOfItsWarehouses) {
    WriteBytes(Data / "sk03.dta", RepairItemBytes({RepairItem("00100", "000000042"), RepairItem("00200", "000000042"),
                                                   RepairItem("00300", "000000007")}));
    WriteBytes(Data / "skcn001.dta", ListBytes({PriceRow("00100", "000000007", 0, 3), PriceRow("00100", "000000042", 0, 10),
                                                PriceRow("00100", "000000042", 5, 9)}));
    // The entry 2 is read as list 002, as the button's caption shows at the end. That list does
    // not exist, and the run passes over it without creating it.
    WriteBytes(Data / "sezcen.txt", "001\r\n2\r\n");
    SetJobParamIn("D:\\DATA\\", "SKCN001", "    1");
    Ui->Click("bCeniky").Key('A');
    RunToolbox();
    EXPECT_EQ(RowKeys("skcn001.dta"), (Keys{"00100000000007=  3.00", "00100000000042= 10.00", "00100000000042=  9.00",
                                            "00100000000042= 10.00", "00200000000042= 10.00", "00300000000007=  3.00"}));
    EXPECT_EQ(DataKey("SKCN001"), "    4");
    EXPECT_FALSE(fs::exists(Data / "skcn002.dta"));
    EXPECT_EQ(fSOS().Button("bCeniky").Caption, "002");
}

// Of three rows, the two of warehouse 30093 stay. All three were counted as appended, so the
// counter drops to 2 with the removed row. A list without any row of 30093 is left as it is
// instead of being emptied.
TEST_F(ItemActionsTest, ListsAreCutToTheRowsOf30093AndATavnierListIsBuilt) {
    const std::string other = ListBytes({PriceRow("00100", "000000001", 0, 1)});
    WriteBytes(Data / "skcn005.dta", ListBytes({PriceRow("00100", "000000001", 0, 1), PriceRow("30093", "000000001", 0, 2),
                                                PriceRow("30093", "000000002", 0, 3)}));
    WriteBytes(Data / "SKCN006.DTA", other);
    SetJobParamIn("D:\\DATA\\", "SKCN005", "    3");
    Ui->Click("bCenik30093").Key('A');
    RunToolbox();
    EXPECT_EQ(RowKeys("skcn005.dta"), (Keys{"30093000000001=  2.00", "30093000000002=  3.00"}));
    EXPECT_EQ(DataKey("SKCN005"), "    2");
    EXPECT_TRUE(SameBytes(ReadBytes(Data / "SKCN006.DTA"), other));

    // List 007 does not exist beforehand and is created by the run. Item 43 has the price 0 and
    // gets no row. The lines end after the price, so a quantity is not needed here.
    WriteBytes(Data / "tavn.csv", "CENIK;7;A;B;C\r\n00083;42;12,5\r\n00083;43;0\r\n");
    Ui->Click("Button10").Key('A').Key(vkEnter);
    RunToolbox();
    EXPECT_TRUE(Logged("warning: Hotovo"));
    EXPECT_EQ(RowKeys("skcn007.dta"), (Keys{"00083000000042= 12.50"}));
}

}  // namespace
