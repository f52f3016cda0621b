// The toolbox buttons of the document repairs, copies, reconciliations and report corrections,
// clicked in the window: what the user marks, the question, the backup and the messages.
#include "backup/toolbox/toolbox_window.h"
#include "framework/data_file.h"
#include "platform/ui/headless.h"
#include "tests/backup/toolbox/document_repairs_fixture.h"
#include "tests/stream_bytes.h"
#include "tests/wrong_length.h"

#include <memory>

namespace {

// Clicks the repair buttons of the toolbox in a headless window and checks the files they leave in
// a working folder. ClickThen lines up the click, the extra keys and the closing Esc, then runs
// the window modally, so everything a test sends has to be given beforehand. Questions and
// messages go to the fixture's log, which also answers them, while error boxes are picked out of
// the window's own log. Tests compare the data files before and after, and where it matters the
// dated backup folders too.
class tRepairActionsTest : public tDocumentRepairsTest {
protected:
    void SetUp() override {
        tDocumentRepairsTest::SetUp();
        // Questions are answered yes unless a test says otherwise, so an action runs through
        // without further steps.
        log.DefaultAnswer = true;
        WriteState(NewWarehouseState());  // each activation of the toolbox reads it
    }
    // A click on the button, the steps given, then Esc out of the toolbox. The error boxes the
    // window showed, when they are expected.
    std::vector<std::string> ClickThen(const std::string& button, const std::function<void(tHeadless&)>& steps = {},
                                       bool errorsExpected = false) {
        // A new window for each click, so that its log holds the errors of this run alone.
        tHeadless ui(132, 43);
        ui.ErrorsExpected = errorsExpected;
        SetMessageSink(&log);
        ui.Click(button);
        if (steps) steps(ui);
        // The last key has to reach the toolbox itself. The steps must therefore close whatever
        // they open, or ShowModal would not return.
        ui.Key(vkEscape);
        fSOS().ShowModal();
        std::vector<std::string> errors;
        for (const std::string& entry : ui.Log)
            if (entry.rfind("error: ", 0) == 0) errors.push_back(entry);
        return errors;
    }
    // The whole line has to match, so the text must be given complete, with its question mark.
    bool Asked(const std::string& text) const {
        for (const std::string& line : log.Log)
            if (line == "ask: " + text) return true;
        return false;
    }
    // The dated backup folders the guard made in the current folder.
    std::vector<std::filesystem::path> BackupFolders() const {
        std::vector<std::filesystem::path> folders;
        // The folders are known only by a name of ten characters, so a test must not make another
        // folder with a name that long. Their order is not defined.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_directory() && entry.path().filename().string().size() == 10) folders.push_back(entry.path());
        return folders;
    }
};

// Every action over the document headers names a header file of a wrong length in its error box
// before it writes anything: no copy of the journal, no work file, no report, no backup (the
// dialogs' places in the settings aside).
TEST_F(tRepairActionsTest, AHeaderFileOfAWrongLengthIsNamedBeforeAnythingIsWritten) {
    // Three good headers with bytes inserted, so the file's length is no longer a whole number of
    // records.
    WriteBytes(kDocHeaderFile, BytesInserted(BytesOf(std::vector<tDocHeader>(3, RepairHeader("101", "PR0001", 0, 1, 5)))));
    // The snapshot takes path and bytes of each file, so a new file shows as well as a changed
    // one. The names left out are files the window may write by itself.
    auto tree = [this] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && !name.starts_with("FOT.") && name != "PROTOKOL.PRT" && !name.ends_with(".tab") &&
                !name.ends_with(".ses") && !name.ends_with(".par"))
                files[entry.path().string()] = ::ReadBytes(entry.path());
        }
        return files;
    };
    std::map<std::string, std::string> before = tree();
    // Each button comes with the keys needed before it reads the headers. Only bStorno needs one,
    // F2.
    for (auto [button, keys] : std::vector<std::pair<std::string, std::vector<uint16_t>>>{
             {"bFermilo", {}}, {"Button2", {}}, {"Button3", {}}, {"Button4", {}}, {"Button14", {}}, {"bStorno", {vkF2}}}) {
        SCOPED_TRACE(button);
        keys.push_back(vkEnter);  // the error box
        std::vector<std::string> errors = ClickThen(button, [&](tHeadless& ui) { for (uint16_t key : keys) ui.Key(key); }, true);
        EXPECT_EQ(errors, std::vector<std::string>{"error: " + "Chybná délka souboru sk01h.dta"_cp});
        // Compared inside EXPECT_TRUE, so a failure does not print the bytes of whole files.
        EXPECT_TRUE(tree() == before);
        EXPECT_TRUE(BackupFolders().empty());
    }
}

TEST_F(tRepairActionsTest, AHeaderRepairAsksAndKeepsTheOldFile) {
    // All 750 headers start at row 5. The last, index 749, has to end at 5 + 1019 = 1024.
    std::vector<tDocHeader> headers(750, RepairHeader("101", "PR0001", 5, 1, 1));
    WriteBytes(kDocHeaderFile, BytesOf(headers));
    std::string before = ReadBytes(kDocHeaderFile);
    ClickThen("bSolo");
    EXPECT_TRUE(Asked("Opravdu provést: Posunutí hlaviček ?"_cp));
    EXPECT_EQ(int32_t(Headers()[749].FirstRow), 5 + 1019);
    std::vector<std::filesystem::path> folders = BackupFolders();
    // Exactly one backup is expected, and it must hold the bytes from before the shift.
    ASSERT_EQ(folders.size(), 1u);
    std::ifstream kept(folders[0] / kDocHeaderFile, std::ios::binary);
    EXPECT_EQ(StreamBytes(kept), before);

    log.DefaultAnswer = false;  // declined: nothing changes
    // The baseline is the file already shifted once, since the first run was accepted.
    std::string shifted = ReadBytes(kDocHeaderFile);
    ClickThen("bSolo");
    EXPECT_EQ(ReadBytes(kDocHeaderFile), shifted);
}

TEST_F(tRepairActionsTest, TheMarkedDocumentOfRootAGoesToRootB) {
    // PR0001 begins at row 0 and PR0002 at row 1, so the two differ in both number and place.
    WriteRoot("SKA", "SK01H.dta",
              BytesOf(std::vector<tDocHeader>{RepairHeader("101", "PR0001", 0, 1, 5), RepairHeader("101", "PR0002", 1, 1, 7)}));
    WriteRoot("SKA", "SK01R.dta", BytesOf(std::vector<tDocRow>{TestDocRow(1, "101", "000000001", 1, 5, 5),
                                                               TestDocRow(2, "101", "000000002", 1, 7, 7)}));
    // The target files exist but are empty, so the copied document has to begin at row 0.
    WriteRoot("SKB", "SK01H.dta", "");
    WriteRoot("SKB", "SK01R.dta", "");
    // The browser opens on the last header: Insert marks it.
    ClickThen("bPrenosPV", [](tHeadless& ui) { ui.Key(vkInsert).Key(vkEscape); });
    std::vector<tDocHeader> copied = RecordsOf<tDocHeader>(ReadRoot("SKB", "SK01H.dta"));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].DocNo.Get(), "PR0002");
    // The row number is counted anew in the target: it was 1 in root A. The row itself arrives
    // byte for byte, and the row of PR0001 stays behind.
    EXPECT_EQ(int32_t(copied[0].FirstRow), 0);
    EXPECT_EQ(ReadRoot("SKB", "SK01R.dta"), BytesOf(TestDocRow(2, "101", "000000002", 1, 7, 7)));
}

TEST_F(tRepairActionsTest, AMissingRootIsNotMadeAnew) {
    // No root was written here. Enter closes the error box, so that the Esc after it reaches the
    // toolbox.
    std::vector<std::string> errors = ClickThen("bPrenosPV", [](tHeadless& ui) { ui.Key(vkEnter); }, true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("SK01H.dta"), std::string::npos);
    // Opening a missing file for the transfer must not create an empty one in its place.
    EXPECT_FALSE(std::filesystem::exists(Root("SKA", "SK01H.dta")));
}

TEST_F(tRepairActionsTest, ATooLongReturnListCopiesNothing) {
    std::ofstream list(Root("SKA", "ztorna.txt"));
    for (int i = 1; i <= 101; ++i) list << i << "\r\n";
    // Closed before the click, so that the program finds all 101 lines on the disk and not in a
    // buffer.
    list.close();
    WriteRoot("SKB", "SK01H.dta", "");
    ClickThen("Button16");
    EXPECT_TRUE(Logged("obsahuje 101 čísel dokladů"_cp));
    EXPECT_EQ(ReadRoot("SKB", "SK01H.dta"), "");
}

TEST_F(tRepairActionsTest, RestoredItemsRaiseTheAppendCounter) {
    tStockItem kept = TestItem("00001", "000000001", "Cihla", 1);
    tStockItem lost = TestItem("00001", "000000002", "Štěrk"_cp, 3);
    tStockItem other = TestItem("00001", "000000003", "Písek"_cp, 2);
    // This file holds all three items and the live one only the first, so two have to be brought
    // back.
    WriteItems({kept, lost, other}, "skn3.125");
    WriteItems({kept});
    // Starting from an empty counter, the 2 expected below counts just the restored items.
    ClearAppendCounter("SK03");
    ClickThen("bkontrCen", [](tHeadless& ui) { ui.Key(vkEscape); });  // out of the report
    EXPECT_EQ(Keys(), (std::vector<std::string>{"00001000000001", "00001000000002", "00001000000003"}));
    EXPECT_EQ(ReadAppendCounter("SK03"), 2);
}

TEST_F(tRepairActionsTest, TheClosingCorrectionAsksBeforeASecondRunOnTheSameReport) {
    tStockItem item = TestItem("00001", "000000001", "Cihla", 10);
    WriteItems({item});
    std::string state(100, '\0');
    state[39] = 3;
    // The same three characters stand in the name of the report written below, sk41004.txt.
    state.replace(40, 3, "004");
    WriteBytes("sk02.dta", state);
    std::string item1(70, ' ');
    item1.replace(0, 9, "000000001");
    item1.replace(61, 5, "*****");
    // The unnamed stream is closed at the end of the statement, so the report is complete before
    // the click.
    std::ofstream("sk41004.txt") << "Sklad: 00001\r\n" << item1 << "\r\nRozd.       1.00          0.00\r\n";
    ClickThen("bSrovnej");
    // The difference of 1.00 is taken off once: 10 - 1 = 9.
    EXPECT_DOUBLE_EQ(ReadItems()[0].Quantity, 9);
    EXPECT_FALSE(Asked("Akce již byla provedena, opakovat ?"_cp));
    // Only the first question gets this no, so the one about repeating has to come before any
    // other. The quantity then stays at 9.
    log.Answers = {false};
    ClickThen("bSrovnej");
    EXPECT_TRUE(Asked("Akce již byla provedena, opakovat ?"_cp));
    EXPECT_DOUBLE_EQ(ReadItems()[0].Quantity, 9);
}

}  // namespace
