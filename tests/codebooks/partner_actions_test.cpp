/*
 * Runs the bulk actions of the partner register against real files and compares what they leave on
 * disk. A typical test writes org.dta as raw records, opens it with TfOrg, queues keys in
 * tHeadless, calls the action and reads the records back by position after CloseList. The keys go
 * into the queue before the call because an action that opens a window consumes them before it
 * returns. Refusals are checked through the recorded messages together with an unchanged org.dta.
 * Global switches that a test sets are put back at its end, since they outlive the fixture object.
 */
#include "codebooks/partners.h"
#include "tests/stream_bytes.h"

#include "partner_fixture.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "reports/partner_scrambling.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/czech_text.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Adds the report files and the report viewer to the partner data folder, because a compaction
// ends by showing its list of new numbers in the viewer.
class PartnerActionTest : public tPartnerTest {
protected:
    void SetUp() override {
        tPartnerTest::SetUp();
        InstallReportFiles();
        InstallReportViewer();
    }
    // Compares whole log entries, so a message that merely contains the text does not count.
    bool Shown(const tHeadless& ui, const std::string& text) const {
        return std::find(ui.Log.begin(), ui.Log.end(), "message: " + text) != ui.Log.end();
    }
    // Gives the partners the numbers 1 to count in file order, so a record's number equals its
    // position until an action moves it. OnFile(n) reads by position, which lets a test tell the
    // two apart.
    void Partners(int count) {
        std::vector<tPartner> partners;
        for (int n = 1; n <= count; ++n) partners.push_back(Partner(n, "Firma " + std::to_string(n)));
        WritePartners(partners);
    }
    // Reads from the test folder itself, where the mail files are written. The leading :: selects
    // the free function that takes a path.
    std::string ReadHere(const std::string& name) {
        return ::ReadBytes(folder / name);
    }
};

// A partner number is stored in 16 bits, so 65,535 is the largest that fits. From 100 records, 80
// would shrink the file and 65,536 would wrap to number 0; only 120 may take effect.
TEST_F(PartnerActionTest, GrowFileUpToTheSixteenBits) {
    Partners(100);
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    for (const char* answer : {"80", "65536", "120"}) {
        // Ctrl+A selects what the input already holds, so the typed answer replaces it instead of
        // being appended.
        ui.Key('A', ssCtrl).Text(answer).Key(vkEnter);
        form.GrowFile();
    }
    form.CloseList();
    ASSERT_EQ(CountOnFile(), 120) << "80 and 65,536 change nothing";
    // Record 100 is the last old one, 101 the first added and 120 the last added: the added
    // records continue the numbering by position.
    for (int n : {100, 101, 120}) EXPECT_EQ(static_cast<int>(OnFile(n).Number), n);
    EXPECT_EQ(TrimRightBlanks(OnFile(120).Adr1.Get()), "");
}

// Follows two steps that belong together: the compaction moves whole records without touching
// their bytes, and the renumbering then sets each number to its position and corrects references
// to the old numbers.
TEST_F(PartnerActionTest, CompactKeepsTheMarkedThenRenumberFollowsTheReferences) {
    std::vector<tPartner> partners;
    for (int n = 1; n <= 6; ++n) partners.push_back(Partner(n, "Firma " + std::to_string(n)));
    partners[1].InvoicingPlace = 5;  // partner 2 is invoiced to partner 5
    WritePartners(partners);
    std::string before = ReadBytes("org.dta");
    // Puts an org.dt1 beside org.dta so that its removal by the compaction can be seen below.
    WriteBytes("org.dt1", std::string(48, '\0'));
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    form.MarkRecord(2);
    form.MarkRecord(5);
    // The check runs while the report is on the screen, inside CompactMarked; Escape then closes
    // the report so that the call can return.
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("    2 ->     1") && ui.ScreenContains("    5 ->     2")) << ui.Dump(); })
        .Key(vkEscape);
    form.CompactMarked();
    // The uncompacted file must survive byte for byte as org.old.
    EXPECT_EQ(ReadBytes("org.old"), before);
    ASSERT_EQ(CountOnFile(), 2);
    // A record takes 586 bytes, so partner 2 starts at 586 and partner 5 at 4 * 586 = 2344. Equal
    // bytes mean that the records still carry the numbers 2 and 5 at this point.
    EXPECT_EQ(Bytes(OnFile(1)), before.substr(586, 586));
    EXPECT_EQ(Bytes(OnFile(2)), before.substr(4 * 586, 586));
    EXPECT_FALSE(std::filesystem::exists(Data("org.dt1")));
    // The open form must follow the shorter file, as the renumbering below works through the same
    // form.
    EXPECT_EQ(form.RecordCount, 2);

    form.RenumberPartners();
    form.CloseList();
    EXPECT_EQ(static_cast<int>(OnFile(1).Number), 1);
    EXPECT_EQ(static_cast<int>(OnFile(2).Number), 2);
    // Partner 2, now number 1, referred to partner 5. That partner stands second after the
    // compaction, so the reference has to change from 5 to 2.
    EXPECT_EQ(static_cast<int>(OnFile(1).InvoicingPlace), 2) << "the place of invoicing follows partner 5 to number 2";
}

// "Sraz označené, ostatní zruš" killed just before the rename of org.old or of org.dta leaves
// org.dta as it was and temporaries beside it; the next compaction removes them.
TEST_F(PartnerActionTest, ACompactionKilledBeforeARenameLeavesNoTemporaryPastTheNext) {
    Partners(4);
    std::string before = ReadBytes("org.dta");
    // Gives the two killed runs separate workstation codes, 02 and 03.
    int user = 2;
    for (const char* killedAt : {"/org.old", "/org.dta"}) {
        SCOPED_TRACE(killedAt);
        // The compaction runs in a child process, so killing it leaves the test alive to inspect
        // the files.
        pid_t pid = StartWorkstation("0" + std::to_string(user++), [killedAt] {
            // Matches the end of the target path, so the first round stops before the backup gets
            // its name and the second before the new org.dta does.
            KillBeforeRename(0, [killedAt](const std::string& target) { return target.ends_with(killedAt); });
            tHeadless ui;
            TfOrg form;
            form.OpenPartners("org.dta");
            form.MarkRecord(2);
            form.CompactMarked();
        });
        // Proves that the kill took place; a child that finished normally would make the checks
        // below meaningless.
        ASSERT_EQ(ExitStatusOf(pid), kCrashedExit);
        EXPECT_EQ(ReadBytes("org.dta"), before);
        // Temporaries must really be left here, or the final check that none remain would prove
        // nothing.
        ASSERT_NE(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{});
    }
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    form.MarkRecord(3);
    ui.Key(vkEscape);  // the report of the new numbers
    form.CompactMarked();
    form.CloseList();
    EXPECT_EQ(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{});
    ASSERT_EQ(CountOnFile(), 1);
    // Partner 3 was the only one marked, and its record starts after two others, at 2 * 586 =
    // 1172.
    EXPECT_EQ(Bytes(OnFile(1)), before.substr(2 * sizeof(tPartner), sizeof(tPartner)));
    EXPECT_EQ(ReadBytes("org.old"), before);
}

// Covers two separate guards: a file held by someone else refuses the renumbering and the
// blanking, and the menu entry for enlarging the file is enabled only for a user listed in
// gRestrictionAdmins.
TEST_F(PartnerActionTest, AnotherHolderRefusesAndOutsidersCannotEnable) {
    Partners(3);
    std::string before = ReadBytes("org.dta");
    // The fixture signs in as user 01, so a list with only 07 leaves this user outside.
    gRestrictionAdmins = "07";
    tOtherHolder other("org.dta");
    ASSERT_TRUE(other.Held);
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    // Enabled is read while the menu is open, as the script runs inside ShowModal.
    ui.Click("sgRol", tMouseButton::Right, ssCtrl).Do([&] { EXPECT_FALSE(form.ZvetsiOrg.Enabled); }).Key(vkEscape);
    form.ShowModal();
    ui.Key(vkEnter);
    form.RenumberPartners();
    form.MarkRecord(1);
    ui.Key(vkEnter);
    form.BlankMarked();
    form.CloseList();
    EXPECT_TRUE(other.Let());
    EXPECT_TRUE(Shown(ui, kFileInUse)) << ::testing::PrintToString(ui.Log);
    // One comparison covers both refused actions: neither new numbers nor a blanked record may
    // have reached the file.
    EXPECT_EQ(ReadBytes("org.dta"), before);

    // The codes are separated by a blank. Now that 01 is among them, the same click must find the
    // entry enabled.
    gRestrictionAdmins = "07 01";
    form.OpenPartners("org.dta");
    ui.Click("sgRol", tMouseButton::Right, ssCtrl).Do([&] {
        EXPECT_TRUE(form.ZvetsiOrg.Enabled);
        EXPECT_FALSE(form.A1.Enabled) << "the hint stays disabled";
    }).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    gRestrictionAdmins.clear();
}

// A refused compaction writes no report; the PRECISLO of an earlier run is not shown as if it
// were this run's.
TEST_F(PartnerActionTest, ARefusedCompactionShowsNoReport) {
    Partners(3);
    std::string before = ReadBytes("org.dta");
    // Plants a report as an earlier run would have left it, in the current directory. Its 7 -> 1
    // cannot come from this test, which has three partners.
    WriteBytes(std::filesystem::current_path() / "PRECISLO.TXT", "    7 ->     1                          \r\n");
    tOtherHolder other("org.dta");
    ASSERT_TRUE(other.Held);
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    form.MarkRecord(2);
    ui.Key(vkEnter);
    form.CompactMarked();
    form.CloseList();
    EXPECT_TRUE(other.Let());
    EXPECT_TRUE(Shown(ui, kFileInUse)) << ::testing::PrintToString(ui.Log);
    // The viewer logs its window when it opens, so a missing entry means that the old report was
    // not shown.
    EXPECT_EQ(std::find(ui.Log.begin(), ui.Log.end(), "show: fPozri"), ui.Log.end()) << ::testing::PrintToString(ui.Log);
    EXPECT_EQ(ReadBytes("org.dta"), before);
}

// The values are 16 characters wide, and the result keeps that width. A prefix before a hyphen is
// replaced by CZ, so 123-45678901 becomes CZ45678901; a number with a slash loses the slash part
// and gets SK, so 1234567890/1 becomes SK1234567890. A value that already has CZ and a blank one
// stay as they are.
TEST(PartnerDic, Normalised) {
    struct Case {
        std::string dic, expected;
    };
    std::vector<Case> cases = {
        {"CZ12345678      ", "CZ12345678      "},
        {"123-45678901    ", "CZ45678901      "},
        {"1234567890/1    ", "SK1234567890    "},
        {"                ", "                "},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalisePartnerDic(c.dic), c.expected) << c.dic;
    // With this switch on, the hyphenated number is left alone. It is global, so it is turned off
    // again below.
    gCustPrelk = true;
    EXPECT_EQ(NormalisePartnerDic("123-45678901    "), "123-45678901    ");
    gCustPrelk = false;
}

// Of 93 partners, 7 and 8 have no address, which leaves 91. Partners 1 to 92 fill the first file
// with 90, and partner 93 alone goes to the second.
TEST_F(PartnerActionTest, MailFilesHoldNinetyAddressesEach) {
    std::vector<tPartner> partners;
    for (int n = 1; n <= 93; ++n) {
        tPartner p = Partner(n, "Firma");
        if (n != 7 && n != 8) p.Email.Set(PadStr("a " + std::to_string(n) + "@x.cz", "L", " ", 40));
        partners.push_back(p);
    }
    WritePartners(partners);
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    form.WriteMailAddresses();
    form.CloseList();
    std::string first = ReadHere("Maily0.txt"), second = ReadHere("Maily1.txt");
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 90);
    EXPECT_EQ(first.substr(0, 9), "a1@x.cz\r\n") << "blanks removed";
    EXPECT_EQ(second, "a93@x.cz\r\n");
}

// The source holds one record and the register three. Record 1 is overwritten, the count stays at
// 3 and partner 2 keeps its name, so the conversion neither appends nor clears the rest.
TEST_F(PartnerActionTest, MirdoConversionOverwritesRecordsByPosition) {
    Partners(3);
    std::string source(309, ' ');
    // The source fields are length-prefixed: the byte at the offset holds the text's length and
    // the text follows, so the eight digits put at 217 occupy 218 to 225.
    auto put = [&](std::size_t offset, const std::string& text) {
        source[offset] = static_cast<char>(text.size());
        source.replace(offset + 1, text.size(), text);
    };
    put(0, WinToKamenicky("Žlutý kůň"_cp));
    // Postcode and town share one source field. The conversion splits them and closes up the
    // postcode: "123 45 Žatec" gives 12345 and Žatec.
    put(62, WinToKamenicky("123 45 Žatec"_cp));
    put(217, "45274649");
    WriteBytes("odber.mps", source);
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    form.ConvertFromMirdo();
    form.CloseList();
    ASSERT_EQ(CountOnFile(), 3);
    tPartner first = OnFile(1);
    EXPECT_EQ(TrimRightBlanks(first.Adr1.Get()), "Žlutý kůň"_cp);
    EXPECT_EQ(TrimRightBlanks(first.Adr4.Get()), "Žatec"_cp);
    EXPECT_EQ(first.Psc.Get(), "12345");
    EXPECT_EQ(first.Ico.Get(), "45274649");
    EXPECT_EQ(TrimRightBlanks(OnFile(2).Adr1.Get()), "Firma 2");
}

// The layout's code page 852, or UTF-8 converted once; a last line without its line end is a
// partner like the others (it used to be left out).
TEST_F(PartnerActionTest, QuarnImportTakesCp852OrUtf8AndAnUnendedLastLine) {
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "852");
        Partners(1);
        // The literals are in code page 1250, so both variants are made from the same text and
        // must come back as that text after the import.
        auto coded = [&](const std::string& text) { return utf8 ? Cp1250ToUtf8(text) : MapUpperHalf(text); };
        // Counting from 1, field 2 is the name, 4 the street, 5 the town, 6 the postcode, 7 the
        // IČO and 8 the DIČ. Fields 9 to 13 are the figures that end up labelled in Note1.
        std::string line = ";" + coded("Lékárna Jiří"_cp) + ";x;" + coded("Polní 1"_cp) + ";" + coded("Žatec"_cp) +
                           ";438 01;12345678;CZ12345678;5;6;7;8;9;";
        // The title line is not a partner, so the one existing record and two data lines make
        // three. The stream is a temporary that closes at the end of the statement, so the import
        // finds the file complete.
        std::ofstream(folder / "q.csv", std::ios::binary) << "titles\r\n" << line << "\r\n" << line;
        tHeadless ui;
        TfOrg form;
        form.OpenPartners("org.dta");
        form.ImportQuarnFile((folder / "q.csv").string());
        form.CloseList();
        ASSERT_EQ(CountOnFile(), 3) << "the last line has no line end";
        EXPECT_EQ(TrimRightBlanks(OnFile(3).Adr1.Get()), "Lékárna Jiří"_cp);
        tPartner p = OnFile(2);
        EXPECT_EQ(static_cast<int>(p.Number), 2);
        EXPECT_EQ(TrimRightBlanks(p.Adr1.Get()), "Lékárna Jiří"_cp);
        EXPECT_EQ(TrimRightBlanks(p.Adr3.Get()), "Polní 1"_cp);
        EXPECT_EQ(TrimRightBlanks(p.Adr4.Get()), "Žatec"_cp);
        EXPECT_EQ(p.Psc.Get(), "43801");
        EXPECT_EQ(TrimRightBlanks(p.Note1.Get()), "Tuny:5;KM:6;Hod:7;Voz:8;Obj:9");
    }
}

// A line whose quotes do not close is refused by name before any partner is added: the file
// is not taken in part.
TEST_F(PartnerActionTest, QuarnImportRefusesAFileWithALineItCannotReadAndAddsNothing) {
    Partners(1);
    std::string line = ";Firma;x;Polní 1;Žatec;438 01;12345678;CZ12345678;5;6;7;8;9;";
    std::ofstream(folder / "q.csv", std::ios::binary)
        << "titles\r\n" << line << "\r\n;\"Trubka 1/2;x;y\r\n" << line << "\r\n";
    std::string before = ReadBytes("org.dta");
    tHeadless ui;
    tRecordingMessages messages;
    SetMessageSink(&messages);
    TfOrg form;
    form.OpenPartners("org.dta");
    form.ImportQuarnFile((folder / "q.csv").string());
    form.CloseList();
    // The sink is a local object, so it has to be taken out before the function ends and leaves a
    // dangling pointer.
    SetMessageSink(nullptr);
    EXPECT_EQ(ReadBytes("org.dta"), before);
    ASSERT_EQ(messages.Log.size(), 1u);
    EXPECT_EQ(messages.Log[0], "message: Soubor q.csv, řádek 3: neukončené uvozovky"_cp);
}

// Both imports read the whole file before they add a partner: empty lines are skipped, a line
// short of the fields its layout needs or with a text longer than its field refuses the file by
// name, and the partners and shares stay as they were.
TEST_F(PartnerActionTest, CsvImportsSkipEmptyLinesAndRefuseLinesOutsideTheirLayout) {
    // Builds a full Quarn line in which only the name, field 2, and the IČO, field 7, vary.
    auto quarn = [](const std::string& name, const std::string& ico = "12345678") {
        return ";" + name + ";x;Polní 1;Žatec;438 01;" + ico + ";CZ12345678;5;6;7;8;9;";
    };
    struct Case {
        const char* What;
        bool Quarn;
        std::string Text;  // UTF-8
        std::vector<std::string> Added;  // the names of the partners added
        std::string Message;             // '' none
    };
    const std::vector<Case> cases = {
        {"Quarn: empty lines", true, "titles\r\n" + quarn("Firma A") + "\r\n\r\n;;;;\r\n  \r\n" + quarn("Firma B") + "\r\n\r\n",
         {"Firma A", "Firma B"}, ""},
        {"Quarn: a line without its last columns", true, "titles\r\n;Firma C;x;Polní 1;Žatec;438 01\r\n", {"Firma C"}, ""},
        {"Quarn: a line of another separator", true, "titles\r\n" + quarn("Firma A") + "\r\n,Firma B,x,Polní 1\r\n", {},
         "Soubor q.csv, řádek 3: chybí pole"},
        {"Quarn: a name longer than its field", true, "titles\r\n" + quarn(std::string(31, 'x')) + "\r\n", {},
         "Soubor q.csv, řádek 2: pole 2 delší než 30 znaků"},
        {"Quarn: an IČO longer than its field", true, "titles\r\n" + quarn("Firma A", "123456789") + "\r\n", {},
         "Soubor q.csv, řádek 2: pole 7 delší než 8 znaků"},
        {"Orlina: empty lines and an unended last line", false,
         "Firma A, Polní 1, 43801 Žatec;OBJ1\r\n\r\n;\r\nFirma B, Ulice 2, 12345 Praha;OBJ2", {"Firma A", "Firma B"}, ""},
        {"Orlina: a line of another separator", false, "Firma A, Polní 1, 43801 Žatec,OBJ1\r\n", {},
         "Soubor q.csv, řádek 1: chybí pole"},
        {"Orlina: an order number longer than its field", false, "Firma A, Polní 1, 43801 Žatec;" + std::string(13, '1') + "\r\n",
         {}, "Soubor q.csv, řádek 1: pole 2 delší než 12 znaků"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Starts every case again from one partner, so what an earlier case added cannot be
        // counted.
        Partners(1);
        // A marker that is no share record: it shows whether an import touched the shares file.
        WriteBytes("podily.dta", "shares before");
        std::ofstream(folder / "q.csv", std::ios::binary | std::ios::trunc) << Utf8ToCp1250(c.Text);
        tHeadless ui;
        tRecordingMessages messages;
        SetMessageSink(&messages);
        TfOrg form;
        form.OpenPartners("org.dta");
        if (c.Quarn) form.ImportQuarnFile((folder / "q.csv").string());
        else form.ImportOrlinaFile((folder / "q.csv").string());
        form.CloseList();
        SetMessageSink(nullptr);
        std::vector<std::string> added;
        // Position 1 holds the partner that was there before, so the added ones start at 2.
        for (int n = 2; n <= CountOnFile(); ++n) added.push_back(Cp1250ToUtf8(TrimRightBlanks(OnFile(n).Adr1.Get())));
        EXPECT_EQ(added, c.Added);
        if (c.Message.empty()) {
            EXPECT_TRUE(messages.Log.empty()) << ::testing::PrintToString(messages.Log);
        } else {
            ASSERT_EQ(messages.Log.size(), 1u);
            EXPECT_EQ(messages.Log[0], "message: " + Utf8ToCp1250(c.Message));
        }
        // An Orlina import that succeeds replaces the shares with one 58-byte record per partner,
        // so two partners give exactly 116 bytes and the marker is gone. A refused one leaves the
        // marker.
        if (!c.Quarn) {
            std::string shares = ReadBytes("podily.dta");
            if (c.Added.empty()) EXPECT_EQ(shares, "shares before");
            else EXPECT_EQ(shares.size(), c.Added.size() * 58);
        }
    }
    // The columns the short Quarn line does not reach are empty, not "***".
    Partners(1);
    std::ofstream(folder / "q.csv", std::ios::binary | std::ios::trunc) << "titles\r\n;Firma C;x;Polni 1\r\n";
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    form.ImportQuarnFile((folder / "q.csv").string());
    form.CloseList();
    ASSERT_EQ(CountOnFile(), 2);
    tPartner p = OnFile(2);
    // Compared without trimming, so the whole width of the field must be blanks.
    EXPECT_EQ(p.Adr4.Get(), std::string(30, ' '));
    EXPECT_EQ(p.Ico.Get(), std::string(8, ' '));
    EXPECT_EQ(p.Psc.Get(), std::string(5, ' '));
    EXPECT_EQ(TrimRightBlanks(p.Note1.Get()), "Tuny:;KM:;Hod:;Voz:;Obj:");
}

// Opening the register is what starts the repair. It may scramble plain records from number 15,000
// on, and only when the installation number matches the one in the settings.
TEST_F(PartnerActionTest, RepairScramblesOnlyPlainRecordsAtTheEnd) {
    gScrambleOutput = true;
    Settings("PartnerRepairInstallNo=321\n");
    // Set again because Settings resets the global settings; the installation number follows it
    // for the same reason.
    gScrambleOutput = true;
    gInstallNo = 321;
    std::vector<tPartner> partners;
    for (int n = 1; n <= 15001; ++n) {
        tPartner p = Partner(n, "Firma", "12345678");
        // Leaves two plain records, one on each side of the limit: 14999 must stay plain and 15001
        // must be repaired.
        if (n != 14999 && n != 15001) ScramblePartner(p);
        partners.push_back(p);
    }
    tPartner slovak = Partner(15000, "Slovenska", "SK12/345");
    ScramblePartner(slovak);
    // Index 14999 is partner 15000, the first inside the range. It is already scrambled, and its
    // unusual id must not get it scrambled a second time.
    partners[14999] = slovak;
    WritePartners(partners);
    std::string before = ReadBytes("org.dta");
    {
        TfOrg form;
        form.OpenPartners("org.dta");
        form.CloseList();
    }
    std::string after = ReadBytes("org.dta");
    tPartner repaired = Partner(15001, "Firma", "12345678");
    ScramblePartner(repaired);
    EXPECT_EQ(Bytes(OnFile(15001)), Bytes(repaired)) << "scrambled once";
    EXPECT_EQ(after.substr(0, 15000 * 586), before.substr(0, 15000 * 586)) << "below 15,000 and the Slovak id stay";
    {
        // Record 15001 is scrambled by now, so another pass over it would show as changed bytes.
        TfOrg form;
        form.OpenPartners("org.dta");
        form.CloseList();
    }
    EXPECT_EQ(ReadBytes("org.dta"), after) << "a second open changes no byte";
    gInstallNo = 0;
}

// Calls the step through the installed PartnerScrambling service, without a form. The second call
// must report success and still leave the bytes alone.
TEST_F(PartnerActionTest, ScrambleStepOfTheStoredReportsRunsOnce) {
    Partners(5);
    std::string before = ReadBytes("org.dta");
    InstallPartnerRegister();
    EXPECT_TRUE(PartnerScrambling().ScrambleAllPartners());
    for (int n = 1; n <= 5; ++n) {
        tPartner expected = Partner(n, "Firma " + std::to_string(n));
        ScramblePartner(expected);
        EXPECT_EQ(Bytes(OnFile(n)), Bytes(expected));
    }
    std::string once = ReadBytes("org.dta");
    gScrambleOutput = true;  // the list turns the switch on after the step
    EXPECT_TRUE(PartnerScrambling().ScrambleAllPartners());
    EXPECT_EQ(ReadBytes("org.dta"), once);
    // The service is global and would otherwise stay installed for later tests.
    SetPartnerScrambling(nullptr);
    // Guards the comparisons above: they would also hold if scrambling changed nothing.
    EXPECT_NE(once, before);
}

}  // namespace
