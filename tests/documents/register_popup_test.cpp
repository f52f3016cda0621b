// The register's popup entries "Kontrola cen" (SK99), "Tisk DL" (DL11) and the job code
// repair, each chosen with the right mouse button in the register of document entry.
#include "codebooks/partners.h"
#include "documents/document_entry.h"
#include "documents/document_register.h"
#include "entry_fixture.h"
#include "runtime/locks.h"
#include "stock/price_list.h"
#include "tests/golden_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace {

// The popup's lines: Tisk PV, Tisk DL, Kontrola cen, the separator (skipped), the three flag
// entries and the job code repair.
enum tPopupLine { kDeliveryNote = 1, kPriceCheck = 2, kJobRepair = -1 };

tHeadless& ChooseFromPopup(tHeadless& ui, tPopupLine line) {
    ui.Click("lStav1", tMouseButton::Right).ExpectTop("PopupMenu1");
    for (int i = 0; i < line; ++i) ui.Key(vkDown);
    for (int i = 0; i > line; --i) ui.Key(vkUp);
    return ui.Key(vkEnter);
}

class RegisterPopupTest : public tReportingEntryTest {
protected:
    // The register with the script, Esc leaving it at the end.
    void RunRegister(tHeadless& ui) {
        ui.Key(vkEscape);
        RunDocumentEntry();
        EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
    }
};

// ---- Kontrola cen ----

// org.dta of eight partners: 8 keeps price list "005", 3 " p1", 5 the list "009" nobody made.
// skcn005.dta prices item 123 only. The documents name their partner in the text.
class PriceCheckTest : public RegisterPopupTest {
protected:
    void SetUp() override {
        RegisterPopupTest::SetUp();
        WriteState(true);
        std::vector<tPartner> partners(8);
        for (int i = 0; i < 8; ++i) {
            partners[static_cast<std::size_t>(i)].Number = static_cast<uint16_t>(i + 1);
            partners[static_cast<std::size_t>(i)].Adr1.Set("Firma " + std::to_string(i + 1));
        }
        partners[2].PriceList.Set(" p1");
        partners[4].PriceList.Set("009");
        partners[7].PriceList.Set("005");
        WriteBytes("org.dta", BytesOf(partners));
        WriteBytes("skcn005.dta", BytesOf(PriceRow("00001", "000000123", 0, 20)));
        WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{TestDocRow(1, "101", "000000123", 3, 3.33, 10),
                                                             TestDocRow(1, "101", "000000456", 2, 5, 10),
                                                             TestDocRow(1, "101", "000000789", 1, 1, 1),
                                                             TestDocRow(2, "201", "000000456", 1, 5, 5)}));
        WriteDocuments("00008 Firma 8", "00008 Firma 8");
    }
    // The receipt PR0041 of three rows (123, 456, 789) and the issue VY0011 of one (456).
    void WriteDocuments(const std::string& receiptText, const std::string& issueText) {
        tDocHeader receipt = TestHeader("101", "PR0041", "100124", 21);
        receipt.Text.Set(receiptText);
        receipt.RowCount = 3;
        receipt.Seq = 1;
        tDocHeader issue = TestHeader("201", "VY0011", "120124", 5);
        issue.Text.Set(issueText);
        issue.FirstRow = 3;
        issue.RowCount = 1;
        issue.Seq = 2;
        WriteBytes(kDocHeaderFile, BytesOf(std::vector<tDocHeader>{receipt, issue}));
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(PriceCheckTest, TheRowsWithoutAPriceInThePartnersListAreNotedAndCounted) {
    tHeadless ui(132, 43);
    ui.Key(vkUp);  // the receipt
    ChooseFromPopup(ui, kPriceCheck).ExpectTop("fPozri").Key(vkEscape);
    RunRegister(ui);
    std::string report = Report("SK99");
    EXPECT_EQ(Count(report, " Tato položka není v ceníku 005"_cp), 2);
    std::string first = report.substr(report.find("|  1.      123 "), 120);
    EXPECT_EQ(first.find("Tato"), std::string::npos) << "123 has a price: " << first;
    EXPECT_NE(report.find("V dokladech nejsou   2 položky v ceníku"_cp), std::string::npos);
    ExpectGolden(report, "documents/sk99_price_check.txt");
    EXPECT_FALSE(std::filesystem::exists(folder / "SK19.TXT"));
}

TEST_F(PriceCheckTest, WhatTheTextAndThePartnerGiveDecidesTheCheck) {
    struct Case {
        const char* name;
        std::string receiptText, issueText;
        bool marked;  // both documents marked, else the issue alone (the current one)
        int notes;
        std::string countLine;
    };
    std::vector<Case> cases = {
        {"code \" p1\"", "00003 Firma 3", "00003 Firma 3", true, 0, ""},
        {"no partner in the text", "Dodávka"_cp, "Výdej"_cp, true, 0, ""},
        {"a partner past the file", "00009 Firma 9", "00009 Firma 9", true, 0, ""},
        {"the missing list 009", "00005 Firma 5", "00005 Firma 5", true, 4, "V dokladech nejsou   4 položky v ceníku"_cp},
        {"two documents", "00008 Firma 8", "00008 Firma 8", true, 3, "V dokladech nejsou   3 položky v ceníku"_cp},
        {"the issue alone", "00008 Firma 8", "00005 Firma 5", false, 1, "V dokladech není   1 položka v ceníku"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDocuments(c.receiptText, c.issueText);
        std::filesystem::remove(folder / "SK99.TXT");
        tHeadless ui(132, 43);
        if (c.marked) ui.Key(vkInsert).Key(vkUp).Key(vkInsert);
        ChooseFromPopup(ui, kPriceCheck).ExpectTop("fPozri").Key(vkEscape);
        ui.Do([&] { EXPECT_EQ(fPVHS().MarkedCount, 0); });
        RunRegister(ui);
        std::string report = Report("SK99");
        EXPECT_EQ(Count(report, " Tato položka není v ceníku "_cp), c.notes) << report;
        EXPECT_EQ(Count(report, "V dokladech"), c.countLine.empty() ? 0 : 1);
        if (!c.countLine.empty()) {
            EXPECT_NE(report.find(c.countLine), std::string::npos) << report;
        }
        EXPECT_EQ(Count(report, " Vyd.množ. MJ        Cena  Vyd.částka |"_cp), 1) << "the issue's own heading";
        EXPECT_FALSE(std::filesystem::exists(Data("skcn009.dta"))) << "a missing list is not created";
    }
}

// The check only reads the partners: without org.dta it stops naming the file, and makes no
// empty register that the suite's other programs would take for theirs.
TEST_F(PriceCheckTest, WithoutThePartnerRegisterTheCheckStopsAndMakesNone) {
    std::filesystem::remove(Data("org.dta"));
    tHeadless ui(132, 43);
    ui.ErrorsExpected = true;
    ui.Key(vkUp);
    ChooseFromPopup(ui, kPriceCheck).Key(vkEnter);  // the error's box
    RunRegister(ui);
    EXPECT_FALSE(std::filesystem::exists(Data("org.dta")));
    EXPECT_EQ(Report("SK99"), "");
    EXPECT_TRUE(std::any_of(ui.Log.begin(), ui.Log.end(), [](const std::string& entry) {
        return entry.rfind("error: Chyba 2 ", 0) == 0 && entry.find("org.dta") != std::string::npos;
    })) << ui.Dump();
}

// ---- Tisk DL ----

TEST_F(RegisterPopupTest, TheDeliveryNoteOpensTheEmptyReportDL11) {
    tDocHeader receipt = TestHeader("101", "PR0041", "100124");
    WriteBytes(kDocHeaderFile, BytesOf(receipt));
    WriteBytes(kDocRowFile, "");
    tHeadless ui(132, 43);
    // The viewer has nothing to show of a report without lines.
    ChooseFromPopup(ui, kDeliveryNote).ExpectTop("fMessage").Do([&] {
        EXPECT_TRUE(ui.ScreenContains("Prázdná tisková sestava"_cp)) << ui.Dump();
    });
    ui.Key(vkEnter);
    RunRegister(ui);
    EXPECT_EQ(Report("DL11"), "");
}

// ---- The job code repair ----

// Headers of kind 151 in 41600 with the jobs the repair rewrites and those it keeps, and
// headers of another kind and another warehouse with a rewritable job.
class JobRepairTest : public RegisterPopupTest {
protected:
    void SetUp() override {
        RegisterPopupTest::SetUp();
        std::vector<tDocHeader> headers;
        for (const tRow& row : Table()) {
            tDocHeader header = TestHeader(row.Kind, "PR0001", "100124");
            header.Warehouse.Set(row.Warehouse);
            header.Job.Set(row.Job);
            headers.push_back(header);
        }
        WriteBytes(kDocHeaderFile, BytesOf(headers));
        WriteBytes(kDocRowFile, "");
    }
    struct tRow {
        const char *Kind, *Warehouse, *Job, *After;
    };
    static std::vector<tRow> Table() {
        return {{"151", "41600", "12  X6789A", "A00  6789A"}, {"151", "41600", "0   Y1234B", "A00  1234B"},
                {"151", "41600", "0012X6789A", "0012X6789A"}, {"151", "41600", "AB12X6789A", "AB12X6789A"},
                {"151", "41600", "          ", "          "}, {"150", "41600", "12  X6789A", "12  X6789A"},
                {"151", "41601", "12  X6789A", "12  X6789A"}};
    }
    std::vector<std::string> Jobs() {
        std::vector<std::string> jobs;
        for (const tDocHeader& header : Headers()) jobs.push_back(header.Job.Get());
        return jobs;
    }
    struct tFileId {
        ino_t Inode;
        timespec Modified;
        bool operator==(const tFileId& other) const {
            return Inode == other.Inode && Modified.tv_sec == other.Modified.tv_sec &&
                   Modified.tv_nsec == other.Modified.tv_nsec;
        }
    };
    // As another workstation sees them: no posting lock, and the register's file held shared.
    static bool LocksBackToShared() {
        return Finished(StartWorkstation("03", [] {
            return LockHolder(DataPath("ZAPIS P-V")).empty() &&
                   LockHolder(DataPath(kDocHeaderFile)).substr(0, 1) != "W";
        }));
    }
    tFileId IdOf(const std::string& name) {
        struct stat info {};
        ::stat(Data(name).c_str(), &info);
        return {info.st_ino, info.st_mtim};
    }
};

TEST_F(JobRepairTest, TheMatchingJobsGetThePrefixAndASecondRunWritesNothing) {
    tHeadless ui(132, 43);
    tFileId afterFirst{};
    ui.Do([&] { EXPECT_EQ(fPVHS().h1.Caption, "Úprava zakázky DP151 SK41600"_cp); });
    ChooseFromPopup(ui, kJobRepair).Do([&] {
        std::vector<std::string> expected;
        for (const tRow& row : Table()) expected.push_back(row.After);
        EXPECT_EQ(Jobs(), expected);
        afterFirst = IdOf(kDocHeaderFile);
        EXPECT_TRUE(ui.ScreenContains("A00  6789A")) << "the register shows the new file";
    });
    ChooseFromPopup(ui, kJobRepair).Do([&] { EXPECT_TRUE(IdOf(kDocHeaderFile) == afterFirst); });
    ui.Do([&] { EXPECT_TRUE(LocksBackToShared()); });
    RunRegister(ui);
}

TEST_F(JobRepairTest, AnotherUserInTheRegisterStopsTheRepair) {
    std::string before = ReadBytes(kDocHeaderFile);
    tFileId id = IdOf(kDocHeaderFile);
    tSignal holding, done;
    pid_t other = StartWorkstation("02", [&] {
        LockFile(DataPath(kDocHeaderFile), "");
        holding.Raise();
        done.Wait(60000);
        UnlockFile(DataPath(kDocHeaderFile));
    });
    ASSERT_TRUE(holding.Wait(20000));
    tHeadless ui(132, 43);
    ChooseFromPopup(ui, kJobRepair).ExpectTop("fMessage").Do([&] {
        EXPECT_TRUE(ui.ScreenContains("S příjemkami se pracuje"_cp)) << ui.Dump();
    });
    ui.Key(vkEnter);
    ui.Do([&] { EXPECT_TRUE(LocksBackToShared()); });
    RunRegister(ui);
    done.Raise();
    EXPECT_TRUE(Finished(other));
    EXPECT_EQ(ReadBytes(kDocHeaderFile), before);
    EXPECT_TRUE(IdOf(kDocHeaderFile) == id);
}

}  // namespace
