// The check of the waste records, SKODPK: the documents' jobs and delivery notes, the items'
// waste codes, in the open period, a past closing and a range of closings.
#include "waste_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the waste check on a small data folder and searches the SKODPK.TXT it leaves for expected
// lines. One test goes through the menu; the others call CheckWasteData with a string of closings,
// where an empty one means the open period. The dialog script is queued before the check starts,
// because the check uses it up while it runs. SetUp adds a delivery note to the fixture's folder,
// and the tests then replace, rename or damage files there.
class WasteChecksTest : public tWasteTest {
protected:
    void SetUp() override {
        tWasteTest::SetUp();
        // The note joins the four already in the folder. An outside number is the note's seven
        // digits and its series: 0000005001 is note 0000005 of series 001, held in dl001h.dta.
        std::vector<tOrderExportHeader> notes = WasteRecords<tOrderExportHeader>(ReadBytes(Data / "dl001h.dta"));
        tOrderExportHeader note = DeliveryNote("0000005", "Firma 57", "Brno", "", "", "");
        note.PartnerNo = 57;
        notes.push_back(note);
        WriteBytes(Data / "dl001h.dta", WasteBytes(notes));
    }
    // SROT line 2 with the warehouse dialog accepted; SKODPK as it was shown.
    std::string CheckFromTheMenu() {
        TakeLine(2);
        AcceptWarehouses().ExpectTop("fPozri").Key(vkEscape).ExpectTop("fVyber").Key(vkEscape);
        EXPECT_EQ(Run(), kExitNormal);
        return Local("SKODPK.TXT");
    }
    // A document line up to its error columns.
    static std::string DocumentLine(const std::string& closing, const tWasteDocument& d) {
        // Warehouse 00090 and cost centre 00050 are what WriteWasteDocuments puts in the headers.
        // The text ends with a blank so that a test can append the error columns directly; with
        // nothing appended it finds the document whatever its fault.
        return closing + " " + d.Number + " " + d.Kind + " " + d.Date + " 00090 00050 " + Padded(d.Job, 10) + " " +
               Padded("Doklad " + d.Number, 20) + " " + Padded(d.Outside, 10) + " " + Padded(d.Flags, 3) + " ";
    }
};

TEST_F(WasteChecksTest, EachFaultOfTheWasteRecordsGetsItsLine) {
    // The documents have no rows, as their faults lie in the headers. A job is five places of
    // handling method and five of partner number, so the first one has the number "12 34".
    std::vector<tWasteDocument> documents = {
        {"100", "PR0101", "100124", " ", "AN3  12 34", "", {}},
        {"100", "PR0102", "110124", " ", "", "", {}},
        {"200", "VY0101", "120124", " D", "AN3  00058", "0000005001", {}},
        {"100", "PR0103", "130124", " D", "AN3  00001", "0000009001", {}},
        {"100", "PR0104", "140124", " ", "AN3  00001", "0000002001", {}},
        {"100", "PR0105", "150124", " D", "AN3  00057", "0000005001", {}},
        {"100", "PR0106", "160124", " ", "XX9  00002", "", {}},
    };
    WriteWasteDocuments(Data, documents);
    std::string report = CheckFromTheMenu();
    struct Case {
        const char* what;
        std::string line;
        bool printed;
    };
    // The method's error column is 12 wide: twelve blanks before Firma mean that the method was
    // accepted, and six blanks after the message for XX9 mean that the partner was. Note 0000002
    // is in dl001h.dta, but PR0104 has no D flag and is still reported as lacking a note.
    for (const Case& c : std::vector<Case>{
             {"a blank inside the partner number", DocumentLine("007", documents[0]) + Padded("", 12) + " Firma", true},
             {"a job of ten blanks", DocumentLine("007", documents[1]) + "Způsob nakl. Firma"_cp, true},
             {"the delivery note's partner differs",
              DocumentLine("007", documents[2]) + "nesouhlas čísla org.P-V x DL :   58 x    57"_cp, true},
             {"a number its delivery-note file does not hold",
              DocumentLine("007", documents[3]) + "pro P-V neexistuje DL", true},
             {"an outside number without the D flag", DocumentLine("007", documents[4]) + "pro P-V neexistuje DL", true},
             {"the delivery note found with the same partner", DocumentLine("007", documents[5]) + "nesouhlas", false},
             {"an unknown handling method", DocumentLine("007", documents[6]) + "Způsob nakl.      "_cp, true},
             {"an item whose code koodp.dta lacks",
              "007 00090 000000098 Odpad 98             150102 O   Chybný kód odpadu"_cp, true},
             {"an item with a known code", "007 00090 000000010", false},
             {"another warehouse's item", "007 00001 000000001", false},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(report.find(c.line) != std::string::npos, c.printed) << c.line;
    }
    EXPECT_NE(report.find("KONTROLA   P-V  pro NAKLÁDÁNÍ S ODPADY"_cp), std::string::npos);
    EXPECT_NE(report.find("KONTROLA skladů pro NAKLÁDÁNÍ S ODPADY"_cp), std::string::npos);
    EXPECT_EQ(GetReg(DataPath("sk.par"), "DLSKV1"), "00090");
}

// A past closing reads its own header and item files; a range reads the headers of each of its
// closings and the items of the last.
TEST_F(WasteChecksTest, PastClosingsReadTheirOwnFiles) {
    tWasteDocument early{"100", "PR0201", "100123", " ", "", "", {}};
    tWasteDocument late{"100", "PR0202", "100124", " ", "", "", {}};
    WriteWasteDocuments(Data, {early});
    // WriteWasteDocuments writes sk01h.dta anew, so the early header has to be moved away before
    // the late one is written.
    fs::rename(Data / "sk01h.dta", Data / "skn1h.005");
    WriteWasteDocuments(Data, {late});
    fs::rename(Data / "sk01h.dta", Data / "skn1h.006");
    fs::copy_file(Data / "sk03.dta", Data / "skn3.006");
    // With sk03.dta gone and no skn3.005, an item line can come from skn3.006 alone.
    fs::remove(Data / "sk03.dta");
    struct Case {
        std::string closings;
        bool early, late;
        std::string heading;
    };
    // Three places hold the first closing and three the last; blanks in the second half mean a
    // single closing.
    for (const Case& c : std::vector<Case>{{"006   ", false, true, "Číslo uzávěrky: 006"_cp},
                                           {"005006", true, true, "Číslo uzávěrky: 005 až 006"_cp}}) {
        SCOPED_TRACE(c.closings);
        AcceptWarehouses().ExpectTop("fPozri").Key(vkEscape);
        ShellRoutines().CheckWasteData(c.closings);
        std::string report = Local("SKODPK.TXT");
        // Both documents have a blank job, a fault that gets them printed. The closing number in
        // front tells which header file the line came from.
        EXPECT_EQ(report.find(DocumentLine("005", early)) != std::string::npos, c.early);
        EXPECT_EQ(report.find(DocumentLine("006", late)) != std::string::npos, c.late);
        EXPECT_NE(report.find("006 00090 000000098"), std::string::npos) << "the items of the last closing";
        EXPECT_NE(report.find(c.heading), std::string::npos);
    }
}

// A header or item file of the checked closings, or a delivery-note file their documents name,
// whose length is no whole number of records is named before the report: the previous SKODPK stays as it was. One end-of-file byte 0x1A
// after the records is no damage.
TEST_F(WasteChecksTest, AFileOfAWrongLengthIsNamedBeforeTheReport) {
    // The closings get copies of the open period's files. Documents in them with the D flag name
    // series 001, which brings dl001h.dta into the check.
    fs::copy_file(Data / "sk01h.dta", Data / "skn1h.005");
    fs::copy_file(Data / "sk01h.dta", Data / "skn1h.006");
    fs::copy_file(Data / "sk03.dta", Data / "skn3.006");
    auto inserted = [](std::string bytes) { return bytes.insert(10, "INSERT!"); };
    auto cut = [](std::string bytes) { return bytes.substr(0, bytes.size() - 1); };
    auto added = [](std::string bytes) { return bytes + "x"; };
    // This adds one byte, just as the x does, so the value of the last byte decides and not the
    // length.
    auto endMark = [](std::string bytes) { return bytes + "\x1a"; };
    struct Case {
        std::string Closings, File;
        std::function<std::string(std::string)> Spoil;
        bool Whole;
    };
    for (const Case& c : std::vector<Case>{
             {"", "sk01h.dta", cut, false},
             {"", "sk03.dta", inserted, false},
             {"005006", "skn1h.005", added, false},
             {"005006", "skn1h.006", inserted, false},
             {"005006", "skn3.006", cut, false},
             {"006", "skn3.006", added, false},
             {"", "dl001h.dta", added, false},
             {"005006", "dl001h.dta", inserted, false},
             {"005006", "skn3.006", endMark, true},
         }) {
        SCOPED_TRACE(c.Closings + " " + c.File);
        std::string good = ReadBytes(Data / c.File);
        WriteBytes(Data / c.File, c.Spoil(good));
        // A marker text that a newly written report would replace.
        WriteBytes(LocalPath("SKODPK.TXT"), "old");
        Log.Log.clear();
        AcceptWarehouses();
        // A damaged file ends the check before the viewer opens, so the viewer is scripted for the
        // whole file alone; ScriptDone then shows that no step was left over.
        if (c.Whole) Ui().ExpectTop("fPozri").Key(vkEscape);
        ShellRoutines().CheckWasteData(c.Closings);
        EXPECT_TRUE(Ui().ScriptDone());
        EXPECT_EQ(Said("Chybná délka souboru "_cp + c.File), !c.Whole) << ::testing::PrintToString(Log.Log);
        EXPECT_EQ(Local("SKODPK.TXT") == "old", !c.Whole);
        WriteBytes(Data / c.File, good);
    }
}

}  // namespace
