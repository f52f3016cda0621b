// The partner register's editor fields and F5 through the lists of the code lists.
#include "codebooks/partner_lists.h"

#include "codebooks/bank_accounts.h"
#include "codebooks/municipalities.h"
#include "codebooks/small_lists.h"
#include "partner_fixture.h"
#include "postcode_rows.h"
#include "platform/codepage.h"
#include "platform/ui/headless.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Pads with blanks or cuts to exactly the given width, as the fixed-width fields of the records
// need.
std::string Fit(const std::string& text, std::size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

// Lays the records end to end as they are in memory, which is also the layout of the files the
// lists read.
template <typename T>
std::string RecordBytes(const std::vector<T>& records) {
    std::string bytes;
    for (const T& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    return bytes;
}

// Derives the sort name with the program's own function, so the search meets the same key form as
// in a real file.
tMunicipality ListedMunicipality(const std::string& name, const std::string& postcode, const std::string& code,
                           const std::string& ico = "") {
    tMunicipality m;
    m.Ico.Set(Fit(ico, 8));
    m.Code.Set(Fit(code, 12));
    m.Name.Set(Fit(name, 30));
    m.SortName.Set(Fit(MunicipalitySortName(name), 30));
    m.Postcode.Set(postcode);
    return m;
}

// Edits partners through the form and the lists it opens. The tests queue keys in the shared ui,
// and the outcome is read from org.dta after the form has closed.
class PartnerListsTest : public tPartnerTest {
protected:
    void SetUp() override {
        tPartnerTest::SetUp();
        InstallReportFiles();
        InstallReportViewer();
        // The program's own tables, such as the bank codes and postcodes, are read from folder 2,
        // apart from the data files.
        std::filesystem::create_directories(folder / "2");
    }
    void TearDown() override {
        // VortaF5FindsTownsByNameThenByPostcode sets the firm name, and being global it would
        // change how F5 behaves in later tests.
        gFirmName.clear();
        tPartnerTest::TearDown();
    }
    void WriteProgramTable(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / "2" / name, std::ios::binary) << bytes;
    }
    // The partner editor on record 1: tabs from the IČO to the field, then the script.
    void EditField(int field, const std::function<void()>& script) {
        TfOrg form;
        form.OpenPartners("org.dta");
        form.EditMode = true;
        ui.Key(vkSpace);
        // The editor opens on field 2, so reaching field n takes n - 2 tabs: 10 for the bank code
        // in field 12, 6 for the postcode in field 8.
        for (int i = 2; i < field; ++i) ui.Key(vkTab);
        // This only queues further keys; nothing is pressed until ShowModal runs.
        script();
        ui.Key(vkF2).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
        // Keys left over would mean that the windows did not follow the expected path, even if the
        // stored value happened to be right.
        EXPECT_TRUE(ui.ScriptDone());
    }
    tHeadless ui;
};

TEST_F(PartnerListsTest, BankCodeIsPaddedOnTheLeftAndBringsTheBankName) {
    tBankCode other{}, komercni{};
    other.Name.Set(Fit("Česká spořitelna"_cp, 50));
    other.Code.Set("0300");
    komercni.Name.Set(Fit("Komerční banka"_cp, 50));
    komercni.Code.Set("0800");
    WriteProgramTable("KodyBank.dta", RecordBytes(std::vector<tBankCode>{other, komercni}));
    WritePartners({Partner(1, "Firma")});
    // Typing 800 must lead to 0800. That code is on the second row, so a list that simply opened
    // on its first row would give 0300 and fail.
    EditField(12, [&] { ui.Key('A', ssCtrl).Text("800").Key(vkEnter).ExpectTop("fBankyKody").Key(vkEnter); });
    EXPECT_EQ(OnFile(1).BankCode.Get(), "0800");
    // The list holds the name in 50 characters and the partner in 20, so only the first 20 are
    // taken.
    EXPECT_EQ(OnFile(1).BankName.Get(), Fit("Komerční banka"_cp, 20));
}

TEST_F(PartnerListsTest, PostcodeListOffersThePartnersTownOnCtrlF3) {
    auto postcode = [](const std::string& code, const std::string& town) { return PostcodeRow(code, town, town, town); };
    WriteProgramTable("PSC.dta", RecordBytes(std::vector<tPostcode>{postcode("25601", "Benešov"_cp),
                                                                     postcode("28002", "Kolín 1"_cp),
                                                                     postcode("27601", "Mělník"_cp)}));
    tPartner partner = Partner(1, "Firma");
    // The town is written without the district number. The search has to get from "Kolín" to the
    // row "Kolín 1", which is neither first nor last in the table.
    partner.Adr4.Set(Fit("Kolín"_cp, 30));
    WritePartners({partner});
    EditField(8, [&] {
        // Enter opens the list and Ctrl+F3 a query that already contains the partner's town. F2
        // runs the query and returns to the list on the match, which Enter takes.
        ui.Key(vkEnter).ExpectTop("fPsc").Key(vkF3, ssCtrl).ExpectTop("fDotazy")
            .Do([&] { EXPECT_TRUE(ui.ScreenContains("Kolín"_cp)) << ui.Dump(); })
            .Key(vkF2).ExpectTop("fPsc").Key(vkEnter);
    });
    EXPECT_EQ(OnFile(1).Psc.Get(), "28002");
}

TEST_F(PartnerListsTest, OwnAccountTakesTheChosenRow) {
    tBankAccount first{}, second{};
    first.Designation.Set("A");
    first.BankName.Set(Fit("Banka jedna", 20));
    second.Designation.Set("B");
    second.BankName.Set(Fit("Banka dvě"_cp, 20));
    WriteBytes("bako.dta", RecordBytes(std::vector<tBankAccount>{first, second}));
    WritePartners({Partner(1, "Firma")});
    EditField(25, [&] {
        ui.Key(vkEnter).ExpectTop("fBankKody").Key(vkDown).Key(vkEnter);
    });
    // What is stored is the row's position counted from 1, not its designation B.
    EXPECT_EQ(OnFile(1).OwnAccount, 2);
}

// obce.dta is in the order of the names with their blanks: "NOVA VES" before "NOVAKY", but
// without the blanks "NOVAKY" sorts first, so a search by the key over the file would miss.
TEST_F(PartnerListsTest, VortaF5FindsTownsByNameThenByPostcode) {
    // This F5 command depends on the firm name, so it has to be set before the form is opened.
    gFirmName = "VORTA s.r.o.";
    WriteBytes("obce.dta", RecordBytes(std::vector<tMunicipality>{
                               ListedMunicipality("Nová Ves"_cp, "27752", "534234"),
                               ListedMunicipality("Nováky"_cp, "97271", "500001"),
                               ListedMunicipality("Nové Dvory"_cp, "28531", "534480", "00236179"),
                               ListedMunicipality("Nové Město"_cp, "25401", "532517", "00241393"),
                               ListedMunicipality("Podhradí"_cp, "35201", "554057")}));
    std::vector<tPartner> partners;
    // Partner 4's "Nové Město 2" must still find "Nové Město", so a trailing district number does
    // not prevent a match.
    for (const char* town : {"Nová Ves", "Nováky", "Nové Dvory", "Nové Město 2", "Neznámo", "Jinde", "Praha"}) {
        tPartner p = Partner(static_cast<int>(partners.size()) + 1, "Firma");
        p.Adr4.Set(Fit(Utf8ToCp1250(town), 30));
        p.Psc.Set("00000");
        partners.push_back(p);
    }
    // Partner 3 is named as the municipality itself and therefore takes its IČO from the list.
    // Partner 4 finds a row with an IČO too, but is an ordinary firm and must not get it.
    partners[2].Adr1.Set(Fit("Obec Nové Dvory"_cp, 30));
    partners[4].Psc.Set("35201");                   // unknown town, known postcode
    partners[5].Dic.Set(Fit("SK2020", 16));          // not a Czech partner
    partners[6].OrderNo.Set(Fit("999", 12));         // unknown anywhere
    WritePartners(partners);
    TfOrg form;
    form.OpenPartners("org.dta");
    // The check reads the report of partners that were not found, where 7 appears with its town.
    // The two Escapes close the report and then the register.
    ui.Key(vkF5).Key('A', ssShift)
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("    7:Praha")) << ui.Dump(); })
        .Key(vkEscape).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    struct Case {
        int n;
        std::string postcode, code, ico;
    };
    // Partner 5 gets its code through the postcode, as its town is unknown. Partners 6 and 7 must
    // come out unchanged, including the order number 999 that was there before.
    std::vector<Case> cases = {{1, "27752", "534234", ""},        {2, "97271", "500001", ""},
                               {3, "28531", "534480", "00236179"}, {4, "25401", "532517", ""},
                               {5, "35201", "554057", ""},         {6, "00000", "", ""},
                               {7, "00000", "999", ""}};
    for (const Case& c : cases) {
        tPartner p = OnFile(c.n);
        EXPECT_EQ(p.Psc.Get(), c.postcode) << c.n;
        EXPECT_EQ(TrimRightBlanks(p.OrderNo.Get()), c.code) << c.n;
        EXPECT_EQ(TrimRightBlanks(p.Ico.Get()), c.ico) << c.n;
    }
    // The command rewrites the whole file and keeps the previous one under this name.
    EXPECT_TRUE(std::filesystem::exists(Data("org.old")));
}

}  // namespace
