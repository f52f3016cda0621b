// Document entry beside another workstation, each a process of its own user on one data folder
// with the real locks: two receipts of one proposed number, one of them parked meanwhile, a
// receipt left and F5 used while another posts.
// A wait for the other's lock is held in real time: this workstation's first wait blocks until
// the other has been let go and has ended, so the script never runs ahead of it.
#include "documents/document_entry.h"
#include "documents/document_register.h"
#include "entry_fixture.h"
#include "platform/ui/application.h"
#include "reports/print_services.h"
#include "runtime/params.h"
#include "tests/reports/print_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <iostream>

RAVORO_FONTCONFIG_LIVES_ON

namespace {

constexpr int kRealMs = 60000;

class DocumentEntryWorkstationsTest : public DocumentEntryTest {
protected:
    void TearDown() override {
        SetPostingHook({});
        DocumentEntryTest::TearDown();
    }
    void SetUp() override {
        DocumentEntryTest::SetUp();
        WriteItems();
    }
    // Item 777 for the other workstation: 123 and 456 are this one's while its rows are open.
    void WriteItems() {
        std::vector<tStockItem> items = Items();
        items.insert(items.begin() + 2, Item("000000777", "Podložka"_cp, 0, 3, 0));
        WriteBytes("sk03.dta", ItemsBytes(items));
    }
    // User 02's receipt through its register, started once told: one row, 777: 1 at 3.00,
    // posted ("Zápis dokladu", ups lines above where the list of choices opens: on the last pick
    // of the start folder it shares with this workstation) without printing. Its posting is held
    // once its marker is set when held is given.
    pid_t OtherReceipt(const tSignal& start, const tSignal* held = nullptr, const tSignal* go = nullptr, int ups = 0) {
        return StartWorkstation("02", [this, &start, held, go, ups] {
            if (!start.Wait(kRealMs)) return false;
            if (held)
                SetPostingHook([held, go](tPostingPoint at, int) {
                    if (at != tPostingPoint::MarkerSet) return;
                    held->Raise();
                    go->Wait(kRealMs);
                });
            tHeadless ui(132, 43);
            SetMessageSink(&log);
            StartAt15January(ui);
            ui.Key(vkF4);
            for (const char* value : {"1", "1", "101"}) Type(ui, value).Key(vkDown);
            Type(ui.Key(vkDown), "00.00.00");
            for (int field = 5; field <= 8; ++field) ui.Key(vkDown);
            EnterRow(ui, "777", {"1", "3"}).Key(vkEscape);
            for (int up = 0; up < ups; ++up) ui.Key(vkUp);
            ui.Key(vkF2).Key(vkEscape);
            try {
                RunDocumentEntry();
            } catch (const std::exception& error) {
                std::cerr << "workstation 02: " << error.what() << "\n" << Warnings();
                return false;
            }
            return ui.ScriptDone() && Headers().back().DocNo.Get() == "PR0042";
        });
    }
    // The first wait of this workstation for a lock lets the other go and waits, in real time,
    // until it has ended; the wait window's text is kept.
    void LetTheOtherGoAtTheFirstWait(tHeadless& ui, pid_t other, const tSignal& go) {
        ui.Clock.OnAdvance = [this, other, &go](int64_t) {
            if (!WaitText.empty() || Application().ActiveForm() != &fErr()) return;
            WaitText = Cp1250ToUtf8(fErr().Label1.Caption);
            go.Raise();
            OtherStatus = ExitStatusOf(other, kRealMs);
        };
    }
    std::vector<std::string> Numbers() {
        std::vector<std::string> numbers;
        for (const tDocHeader& header : Headers()) numbers.push_back(header.DocNo.Get());
        return numbers;
    }

    std::string WaitText;  // UTF-8
    int OtherStatus = -2;
};

// Both receipts were proposed PR0042; the other posts first while this one's rows are open:
// this one is told the number changed, confirms it in field 4 and posts PR0043.
TEST_F(DocumentEntryWorkstationsTest, TheSecondOfTwoReceiptsOfOneNumberIsRenumberedInItsWindow) {
    tSignal start;
    pid_t other = OtherReceipt(start);
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    int otherStatus = -2;
    EnterReceipt(ui, 0, [&] {
        start.Raise();
        otherStatus = ExitStatusOf(other, kRealMs);
    });
    ConfirmMovedNumber(ui);
    ui.Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_EQ(otherStatus, 0);
    EXPECT_TRUE(Logged("Pozor změna čísla příjemky"_cp));
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"PR0041", "PR0042", "PR0043"}));
    EXPECT_EQ(Rows().size(), 6u);
    EXPECT_EQ(ReadState().LastReceiptNo.Get(), "PR0043");
    EXPECT_DOUBLE_EQ(ReadItem("000000777").Quantity, 1);
    EXPECT_DOUBLE_EQ(ReadItem("000000123").Quantity, 14);
    EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingReceipt, 0);
    EXPECT_TRUE(TakenSlots().empty());
}

// This workstation parks its receipt (PR0042 proposed); the other posts PR0042; the parked
// receipt, resumed, is told the number changed and is posted as PR0043, not PR0042 twice.
TEST_F(DocumentEntryWorkstationsTest, AParkedReceiptWhoseNumberAnotherPostedIsRenumberedWhenResumed) {
    tSignal start;
    pid_t other = OtherReceipt(start, nullptr, nullptr, 3);
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    EnterReceipt(ui, 4);
    RunDocumentEntry();
    ASSERT_TRUE(Exists("skh01.dta") && Exists("skr01.dta"));
    start.Raise();
    ASSERT_EQ(ExitStatusOf(other, kRealMs), 0);

    ui.Key(vkEscape);  // the parked header, as the next entry opens it
    ConfirmMovedNumber(ui);
    ui.Key(vkUp).Key(vkUp).Key(vkUp).Key(vkF2).Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_TRUE(Logged("Pozor změna čísla příjemky"_cp));
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"PR0041", "PR0042", "PR0043"}));
    EXPECT_EQ(ReadState().LastReceiptNo.Get(), "PR0043");
    EXPECT_DOUBLE_EQ(ReadItem("000000123").Quantity, 14);
    EXPECT_FALSE(Exists("skh01.dta") || Exists("skr01.dta"));
}

// This workstation leaves its rows while the other's posting is held under "ZAPIS P-V": it waits
// in the waiting window naming the other, and then posts (renumbered), not parks.
TEST_F(DocumentEntryWorkstationsTest, AReceiptLeftWhileAnotherPostsWaitsAndIsNotParked) {
    tSignal start, held, go;
    pid_t other = OtherReceipt(start, &held, &go);
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    LetTheOtherGoAtTheFirstWait(ui, other, go);
    EnterReceipt(ui, 0, [&] {
        start.Raise();
        EXPECT_TRUE(held.Wait(kRealMs));
    });
    ui.Wait(5000);  // room for the wait that leaving the rows meets
    ui.Key(vkF2);   // "Zápis dokladu": the posting finds the number taken under its lock
    ConfirmMovedNumber(ui);
    ui.Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fPVHS") << "posted"; });
    ui.Key(vkEscape);
    RunDocumentEntry();
    ui.Clock.OnAdvance = nullptr;
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_EQ(OtherStatus, 0);
    EXPECT_TRUE(WaitText.starts_with("Soubor ZAPIS P-V ") && WaitText.find(" užívá 02 ") != std::string::npos) << WaitText;
    EXPECT_FALSE(Exists("skh01.dta") || Exists("skr01.dta")) << "parked";
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"PR0041", "PR0042", "PR0043"}));
    EXPECT_EQ(Job("PV-ZAPIS"), "");
}

// F5 while the other's posting is held under "ZAPIS P-V": the counters' write waits for it, and
// then writes the eight counters only, so the other's posting stands beside them.
TEST_F(DocumentEntryWorkstationsTest, F5DuringAPostingWaitsAndBothWritesStand) {
    tSignal start, held, go;
    pid_t other = OtherReceipt(start, &held, &go);
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    LetTheOtherGoAtTheFirstWait(ui, other, go);
    ui.Do([&] {
        start.Raise();
        EXPECT_TRUE(held.Wait(kRealMs));
    });
    ui.Key(vkF5);
    Type(ui, "7").Key(vkF2).Wait(5000).Key(vkEscape);
    RunDocumentEntry();
    ui.Clock.OnAdvance = nullptr;
    EXPECT_TRUE(ui.ScriptDone());
    EXPECT_EQ(OtherStatus, 0);
    EXPECT_TRUE(WaitText.starts_with("Soubor ZAPIS P-V ")) << WaitText;
    tWarehouseState state = ReadState();
    EXPECT_DOUBLE_EQ(state.ReceiptCounter[0], 7);
    EXPECT_EQ(state.LastReceiptNo.Get(), "PR0042");
    EXPECT_EQ(state.DocCount, 2);
    EXPECT_EQ(state.RowCount, 4);
}

// The other workstation posts PR0042 while this one's register is shown: nothing tells the
// register at once, and then it shows the document and the new last receipt once a window it
// opened has closed (an editor, a dialog, the viewer), once it has noticed that the files
// changed, or on Ctrl+L.
TEST_F(DocumentEntryWorkstationsTest, TheRegisterShowsAnotherWorkstationsPosting) {
    struct Case {
        const char* how;
        std::function<void(tHeadless&)> keys;
    };
    // The viewer comes from the popup's "Tisk PV".
    for (const Case& c : std::vector<Case>{{"editor", [](tHeadless& ui) { ui.Key(vkSpace).Key(vkEscape); }},
                                           {"dialog", [](tHeadless& ui) { ui.Key(vkF5).Key(vkEscape); }},
                                           {"viewer", [](tHeadless& ui) { ui.Key(vkF10).Key(vkEnter).Key(vkEscape); }},
                                           {"files", [](tHeadless& ui) { ui.Wait(1500); }},
                                           {"Ctrl+L", [](tHeadless& ui) { ui.Key('L', ssCtrl); }}}) {
        SCOPED_TRACE(c.how);
        for (const auto& [name, bytes] : OnePostedFiles()) WriteBytes(name, bytes);
        WriteItems();
        tSignal start;
        pid_t other = OtherReceipt(start);
        tHeadless ui(132, 43);
        SetMessageSink(&log);
        StartAt15January(ui);
        auto shown = [&ui] {
            return ui.ScreenContains("PR0042") && fPVHS().StatusLine1.Caption.find("PR0042") != std::string::npos &&
                   fPVHS().RecordCount == 2;
        };
        int otherStatus = -2;
        ui.Do([&] {
            start.Raise();
            otherStatus = ExitStatusOf(other, kRealMs);
        });
        ui.Do([&] { EXPECT_FALSE(shown()) << "before anything told the register"; });
        c.keys(ui);
        ui.Do([&] { EXPECT_TRUE(shown()) << ui.Dump(); });
        ui.Key(vkEscape);
        RunDocumentEntry();
        EXPECT_TRUE(ui.ScriptDone());
        EXPECT_EQ(otherStatus, 0);
    }
}

}  // namespace

namespace {

class RegisterWorkstationsTest : public DocumentRegisterTest {
protected:
    void SetUp() override {
        DocumentRegisterTest::SetUp();
        // Year 99 after year 24, records 1 and 3 tie; record 3 is excluded.
        WriteHeaders({Dated("150124"), Dated("100124"), Dated("150124", "", "V  "), Dated("010199")});
    }
    // User code's register, opened once told; it tells when open and stays until let go.
    pid_t OtherRegister(const std::string& user, const tSignal& start, const tSignal* open = nullptr,
                        const tSignal* leave = nullptr) {
        return StartWorkstation(user, [this, &start, open, leave] {
            if (!start.Wait(kRealMs)) return false;
            tHeadless ui(132, 43);
            SetMessageSink(&log);
            // A wait for another's lock passes a millisecond of real time for each of its
            // rounds, and the script stands still for a virtual hour, so no key of it goes to
            // the waiting window.
            ui.Clock.OnAdvance = [](int64_t) {
                if (Application().ActiveForm() == &fErr()) ::usleep(1000);
            };
            ui.Wait(3'600'000);
            bool excluded = false;
            ui.Do([&] {
                excluded = fPVHS().ExcludedCount == 1;
                if (open) open->Raise();
                if (leave) leave->Wait(kRealMs);
            });
            ui.Key(vkEscape);
            RunDocumentEntry();
            return ui.ScriptDone() && excluded;
        });
    }
    const std::vector<std::pair<int32_t, int32_t>> kSorted = {{2, 2}, {1, 1}, {3, 3}, {4, 4}};
};

// The register open on another workstation: this one opens without sorting again, leaves the
// index as it stands (the same file, not rewritten), and still counts the excluded document.
TEST_F(RegisterWorkstationsTest, ASecondRegisterLeavesTheIndexAndCountsTheExcluded) {
    tSignal start, open, leave;
    pid_t other = OtherRegister("02", start, &open, &leave);
    start.Raise();
    ASSERT_TRUE(open.Wait(kRealMs));
    ASSERT_EQ(Index(), kSorted);
    struct stat before {};
    ::stat(Data("sk01h.dt1").c_str(), &before);
    OpenSeeingOneExcluded();
    struct stat after {};
    ::stat(Data("sk01h.dt1").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec * 1000000000LL + after.st_mtim.tv_nsec,
              before.st_mtim.tv_sec * 1000000000LL + before.st_mtim.tv_nsec);
    leave.Raise();
    EXPECT_EQ(ExitStatusOf(other, kRealMs), 0);
    EXPECT_EQ(Index(), kSorted);
}

// Three workstations open the register at the same moment: the index is whole, and no private
// copy of it is left behind.
TEST_F(RegisterWorkstationsTest, RegistersOpenedAtOnceLeaveOneWholeIndex) {
    std::filesystem::remove(Data("sk01h.dt1"));
    tSignal starts[3];
    pid_t others[3];
    for (int k = 0; k < 3; ++k) others[k] = OtherRegister("0" + std::to_string(k + 2), starts[k]);
    for (const tSignal& start : starts) start.Raise();
    for (pid_t other : others) EXPECT_EQ(ExitStatusOf(other, kRealMs), 0);
    EXPECT_EQ(Index(), kSorted);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "DATA")) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& name) { return name.starts_with("sk01h"); }), 2)
        << ::testing::PrintToString(files);
}

}  // namespace

namespace {

// The receipt's SK19 printed from the viewer with F10 goes to the spooler as one job (a fake
// `lp` first on PATH keeps it): a PDF of the document.
class DocumentPrintingTest : public DocumentEntryTest, protected tFakeSpooler {
protected:
    void SetUp() override {
        DocumentEntryTest::SetUp();
        StartSpooler(folder);
        InstallPrinting();
        SetReg("sys.par", "TiskDefault", "q1");
    }
    void TearDown() override {
        SetReportPrinting(nullptr);
        StopSpooler();
        DocumentEntryTest::TearDown();
    }
};

TEST_F(DocumentPrintingTest, F10InTheViewerSendsTheReceiptToTheSpooler) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    StartAt15January(ui);
    EnterReceipt(ui, 2);
    ui.Key(vkF10).Key(vkEscape).Key(vkEscape);
    RunDocumentEntry();
    EXPECT_TRUE(ui.ScriptDone());
    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(JobArgs(0), (std::vector<std::string>{"-d", "q1", "-t", "SK19.txt"}));
    // The text of the PDF without its layout: the heading's line is longer than the page.
    std::string text = PdfText(JobData(0));
    std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    EXPECT_NE(text.find("PŘÍJEMKAPR0042"), std::string::npos) << PdfText(JobData(0));
}

}  // namespace
