// The ledger window TfSA over saldo.dta: numbering, the account exchange, deletion marks, the
// field checks, report SA03, the whole-file changes and a reader's refusals.
#include "tests/accounting/open_items_fixture.h"

#include "framework/question_window.h"
#include "runtime/settings.h"
#include "tests/golden_file.h"

namespace {

// Drives the ledger window by script and checks what it leaves in the file, the log and the
// report. A test writes saldo.dta, queues keys and Do checks on Ui(), and only then calls Show,
// which opens the window and plays the queue. Checks inside Do therefore see the live window,
// while those after Show see the finished file. Rights and rates must be set before Show, and
// anything queued after it misses that window.
class OpenItemsWindowTest : public OpenItemsTest {
protected:
    // The ledger window runs the script so far, which Esc then leaves.
    void Show() {
        Ui().Key(vkEscape);
        ShowOpenItemsLedger("saldo.dta");
    }
    std::string Box(int field) { return fSA().EditorControls.at(static_cast<std::size_t>(field)).Edit->Text(); }
    // Sends field - 1 Tabs from wherever the focus is, so the number is a field's own only when
    // starting at field 1. In the new-item test 8 leads to the counter account; the Tab after it
    // moves to field 9, and 3 then means two more, to the amount in field 11.
    tHeadless& ToItemField(int field) {
        for (int k = 1; k < field; ++k) Ui().Key(vkTab);
        return Ui();
    }
    // Counts entries from 1, with Home making the start certain. The right click with Ctrl comes
    // first because it enables the entries that are otherwise disabled; without it, entry 3 could
    // not be chosen.
    tHeadless& MenuItem(int k) {
        Ui().Click("sgRol", tMouseButton::Right, ssCtrl).Key(vkF10).Key(vkHome);
        for (int i = 1; i < k; ++i) Ui().Key(vkDown);
        return Ui().Key(vkEnter);
    }
    bool Logged(const std::string& line) { return std::count(Log.Log.begin(), Log.Log.end(), line) > 0; }
    // Three items for the report, the second of side 2 and negative.
    void WriteReportItems() {
        gFirmName = Padded("Firma s.r.o.", 24);
        std::vector<OpenItem> items = {LedgerItem("SA0001", "01", 10, "První"_cp), LedgerItem("SA0001", "02", -2.5, "Druhá"_cp),
                                       LedgerItem("SA0001", "03", 1234567.89, "Třetí"_cp)};
        items[1].Side = 2;
        WriteLedger(items);
    }
    // The name is matched without regard to case, and a report that was not written gives empty
    // text, so the golden comparison fails instead of the read.
    std::string Report(const std::string& name) {
        for (const auto& entry : fs::directory_iterator(Start))
            if (UpperCz(entry.path().filename().string()) == UpperCz(name)) return ReadBytes(entry.path());
        return "";
    }
};

}  // namespace

TEST_F(OpenItemsWindowTest, ANewItemFollowsTheLastNumberAndAsksForItsSide) {
    WriteLedger({LedgerItem("SA0199", "98", 10), LedgerItem("SA0199", "99", 20)});
    Ui().Key(vkF4).Do([&] { EXPECT_EQ(Application().ActiveForm(), &fDotaz()); });
    Ui().Key('A').Do([&] {
        EXPECT_EQ(Box(1), "SA");
        EXPECT_EQ(Box(2), "SA0200");
        EXPECT_EQ(Box(3), "01");
    });
    ToItemField(8);
    Type("311000").Key(vkTab);
    ToItemField(3);
    Type("100").Key(vkF2);
    Show();
    std::vector<OpenItem> items = Ledger();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].Agenda.Get(), "SA");
    EXPECT_EQ(items[2].Up.Get() + "/" + items[2].Line.Get(), "SA0200/01");
    EXPECT_EQ(items[2].CounterAccount.Get(), "311000");
    EXPECT_EQ(Currency::FromRaw(items[2].Amount).ToDouble(), 100);
    EXPECT_EQ(items[2].Side, 2);
    EXPECT_EQ(items[2].Period.Get(), "2407");
}

TEST_F(OpenItemsWindowTest, F5MovesTheMarkedItemsToAnotherOpenItemAccount) {
    WriteLedger({LedgerItem("SA0001", "01", 10), LedgerItem("SA0001", "02", 20), LedgerItem("SA0001", "03", 30)});
    // The first and the third marked.
    Ui().Key(vkHome).Key(vkInsert).Key(vkDown).Key(vkInsert);
    // Insert steps to the next row by itself, so the single Down between the two marks skips the
    // second item. The first two accounts are refused, one for not being in the chart and one for
    // keeping no open items. Neither refusal may clear the marks, since the third attempt still
    // has to move two items.
    Ui().Key(vkF5);
    Type("999999").Key(vkF2);
    Ui().Key(vkF5);
    Type("604000").Key(vkF2);
    Ui().Key(vkF5);
    Type("321000").Key(vkF2);
    Show();
    for (const std::string& message : {"Účet 999999 není v číselníku"_cp, "Účet 604000 není saldokontní"_cp,
                                        "Saldokontní účet zaměněn u 2 položek"_cp})
        EXPECT_TRUE(Logged("message: " + message)) << Cp1250ToUtf8(message);
    std::vector<OpenItem> items = Ledger();
    ASSERT_EQ(items.size(), 3u);
    // Code "3": the first three of the counter centre 00200.
    for (int k : {0, 2}) {
        EXPECT_EQ(items[static_cast<std::size_t>(k)].CounterAccount.Get(), "321000");
        EXPECT_EQ(items[static_cast<std::size_t>(k)].PairingKey.Get(), "002000000PR0001");
    }
    EXPECT_EQ(items[1].CounterAccount.Get(), "311000");
    EXPECT_EQ(items[1].PairingKey.Get(), "000000000PR0001");
}

TEST_F(OpenItemsWindowTest, F8MarksTheItemDeletedAndKeepsIt) {
    WriteLedger({LedgerItem("SA0001", "01", 10), LedgerItem("SA0001", "02", 20)});
    Ui().Key(vkF8);
    Show();
    std::vector<OpenItem> items = Ledger();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Up.Get(), "SA0001");
    EXPECT_EQ(items[1].Up.Get(), "?A0001");
    int64_t amount = items[1].Amount;
    EXPECT_EQ(amount, Currency::FromDouble(20).Raw);
}

TEST_F(OpenItemsWindowTest, TheFieldChecksNameWhatIsWrong) {
    WriteLedger({LedgerItem("SA0001", "01", 10)});
    struct Case {
        int Field;
        std::string Typed, Message;
    };
    const std::vector<Case> cases = {
        {2, "SAX001", "Chybné číslo účetního předpisu"_cp},
        {3, "00", "Chybné číslo řádku"_cp},
        {5, "999999", "Účet 999999 není v číselníku"_cp},
        {8, "604000", "Účet 604000 není saldokontní"_cp},
        {6, "77777", "Středisko 77777 není v čís. 30"_cp},
        {11, "0", "Nulová částka"_cp},
    };
    for (const Case& c : cases) {
        Ui().Key(vkSpace);
        ToItemField(c.Field);
        // The check runs later, during Show, when this loop is over, so the case is captured by
        // copy. The Tab after the typed value leaves the field, which sets off its check.
        Type(c.Typed).Key(vkTab).Do([&, c] {
            EXPECT_EQ(fSA().FieldWrong[static_cast<std::size_t>(c.Field)], 1) << c.Field;
        });
        Ui().Key(vkEscape);
    }
    // The script has not run yet, so these are the bytes as WriteLedger left them.
    std::string before = FileBytes("saldo.dta");
    Show();
    for (const Case& c : cases) EXPECT_TRUE(Logged("message: " + c.Message)) << Cp1250ToUtf8(c.Message);
    EXPECT_EQ(FileBytes("saldo.dta"), before);
}

TEST_F(OpenItemsWindowTest, ReportSa03FromTheCurrentItemOn) {
    WriteReportItems();
    Ui().Key(vkHome).Key(vkDown);
    MenuItem(1).Key(vkEscape);
    Show();
    ExpectGolden(Report("SA03.TXT"), "accounting/sa03_from_current.txt");
}

TEST_F(OpenItemsWindowTest, ReportSa03OfTheMarkedItems) {
    WriteReportItems();
    // The first and the third.
    Ui().Key(vkHome).Key(vkInsert).Key(vkDown).Key(vkInsert);
    // The marks decide here, not the current row, which has already moved past the first item.
    MenuItem(1).Key(vkEscape);
    Show();
    ExpectGolden(Report("SA03.TXT"), "accounting/sa03_marked.txt");
}

TEST_F(OpenItemsWindowTest, TheCtrlEntriesConvertToEuroAndMendThePeriodOnce) {
    gEuroRate = 25;
    std::vector<OpenItem> items = {LedgerItem("SA0001", "01", 100), LedgerItem("SA0001", "02", 10.01)};
    items[1].Period.Set("3406");
    WriteLedger(items);
    // Without Ctrl + right click both stay disabled.
    Ui().Key(vkF10).Do([&] {
        EXPECT_FALSE(fSA().PopupMenu1.Find("Sa3")->Enabled);
        EXPECT_FALSE(fSA().PopupMenu1.Find("Sa4")->Enabled);
    });
    Ui().Key(vkEscape);
    // The conversion disables its own entry once done, because a second run would divide again and
    // turn 4 into 0.16. The next menu call uses the same two Downs, which now pass over the
    // disabled entry and reach the period mend.
    MenuItem(3).Do([&] { EXPECT_FALSE(fSA().PopupMenu1.Find("Sa3")->Enabled); });
    Ui().Key(vkF10).Key(vkHome).Key(vkDown).Key(vkDown).Key(vkEnter);  // now the period mend
    Show();
    std::vector<OpenItem> now = Ledger();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(Currency::FromRaw(now[0].Amount).ToDouble(), 4);
    // 10.01 / 25 is 0.4004, which the four stored decimals could hold; the result is still rounded
    // to hundredths.
    EXPECT_EQ(Currency::FromRaw(now[1].Amount).ToDouble(), 0.4);
    EXPECT_EQ(now[0].Period.Get(), "2407");
    EXPECT_EQ(now[1].Period.Get(), "1206");
    EXPECT_EQ(std::count(Log.Log.begin(), Log.Log.end(), "message: OK"), 2);
}

TEST_F(OpenItemsWindowTest, TheRoundingRewritesEveryAmount) {
    std::vector<OpenItem> items = {LedgerItem("SA0001", "01", 0), LedgerItem("SA0001", "02", 0)};
    // Amounts are stored in ten-thousandths. The half in 10.005 must go up to 10.01, where
    // rounding to even would give 10.00, and -3.1249 must go to -3.12, where rounding down would
    // give -3.13.
    items[0].Amount = 10'0050;  // 10.005
    items[1].Amount = -3'1249;  // -3.1249
    WriteLedger(items);
    MenuItem(2);
    Show();
    std::vector<OpenItem> now = Ledger();
    int64_t first = now.at(0).Amount, second = now.at(1).Amount;
    EXPECT_EQ(first, 10'0100);
    EXPECT_EQ(second, -3'1200);
}

TEST_F(OpenItemsWindowTest, AReaderChangesNothing) {
    WriteLedger({LedgerItem("SA0001", "01", 10), LedgerItem("SA0001", "02", 20)});
    SetJob("CTENI", "A");
    std::string before = FileBytes("saldo.dta");
    Ui().Key(vkF4).Key(vkSpace).Key(vkF8).Key(vkF5);
    MenuItem(2);
    MenuItem(3);
    Ui().Do([&] { fSA().SortByColumn(4); });
    Show();
    SetJob("CTENI", "");
    EXPECT_EQ(FileBytes("saldo.dta"), before);
    // One warning for each refused action: four keys, two menu entries and the sort, which counts
    // as a change because it rewrites the file.
    EXPECT_EQ(std::count(Log.Log.begin(), Log.Log.end(), "warning: "s + "Nemáte práva na opravy dat"_cp), 7);
}

TEST_F(OpenItemsWindowTest, AColumnSortRewritesTheFileKeepingEqualItemsInOrderAndTheCurrentOne) {
    std::vector<OpenItem> items;
    const std::vector<std::tuple<std::string, std::string, double>> rows = {
        // pairing key, date, amount
        {"000000000PR0003", "010824", 30}, {"000000000PR0001", "150724", 10}, {"000000000PR0002", "310723", 20},
        {"000000000PR0001", "020124", 40}, {"000000000PR0001", "150724", 50}};
    for (const auto& [key, date, amount] : rows) {
        OpenItem item = LedgerItem("SA0001", IntToStrW(static_cast<int>(items.size()) + 1, 2), amount);
        item.PairingKey.Set(key);
        item.Date.Set(date);
        items.push_back(item);
    }
    WriteLedger(items);
    struct Case {
        int Column;
        std::vector<double> Amounts;
        int Current;
    };
    // The list opens on the last item, 50: it stays current wherever it goes.
    const std::vector<Case> cases = {
        {13, {10, 40, 50, 20, 30}, 3},  // equal keys in file order
        {12, {20, 40, 10, 50, 30}, 4},  // by YYMMDD, the equal dates as the file had them
        {11, {10, 20, 30, 40, 50}, 5},
    };
    // Each sort starts from the order the one before it left. The ledger is read while the window
    // is still open, so the new order must be on disk as soon as SortByColumn returns. Dates are
    // stored day first: compared as plain text, 310723 would come last, although it is the
    // earliest.
    for (const Case& c : cases)
        Ui().Do([&, c] {
            fSA().SortByColumn(c.Column);
            std::vector<double> now;
            for (const OpenItem& item : Ledger()) now.push_back(Currency::FromRaw(item.Amount).ToDouble());
            EXPECT_EQ(now, c.Amounts) << c.Column;
            EXPECT_EQ(fSA().CurrentRecord, c.Current) << c.Column;
        });
    Show();
}
