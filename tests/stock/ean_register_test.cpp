// The EAN register: the check listing, the sort on closing and the firm-code repair.
#include "stock/ean_register.h"

#include "groups_fixture.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

namespace {

// Builds one register record with its text fields padded to full width; an empty item gives nine
// blanks, the form of a record without a number.
tEanCode Ean(const std::string& item, const std::string& ean, const std::string& ico, const std::string& material,
             const std::string& name = "Zboží") {
    tEanCode r{};
    r.ItemNo.Set(PadStr(item, "P", " ", 9));
    r.Warehouse.Set("00100");
    r.Ean.Set(PadStr(ean, "L", " ", 15));
    r.MaterialCode.Set(PadStr(material, "L", " ", 20));
    // Converted before padding, so that the width counts single-byte characters: "Třetí" is 7
    // bytes in UTF-8 but 5 in CP1250, and gets 15 blanks.
    r.Name.Set(PadStr(Utf8ToCp1250(name), "L", " ", 20));
    r.Ico.Set(PadStr(ico, "L", " ", 15));
    r.UnitWeight = 1.5;
    r.Type.Set("   ");
    return r;
}

// Five records out of item order, one of them without a number, serve all the tests. Their EANs,
// firm codes and material codes overlap just enough to tell a true match from a near one.
class EanRegisterTest : public tReportTest {
protected:
    void SetUp() override {
        tReportTest::SetUp();
        WriteBytes("skean.dta", RecordsBytes(std::vector<tEanCode>{
                                    Ean("000000003", "8590000000017", "12345678", "DORN", "Třetí"),
                                    Ean("000000001", "8590000000017", "12345678", "DORNX", "První"),
                                    Ean("000000002", "8590000000017", "87654321", "M-2", "Druhá"),
                                    Ean("", "8590000000024", "12345678", "BEZ POLOZKY", "Bez čísla"),
                                    Ean("000000004", "8590000000024", "12345678", "DORN 2", "Čtvrtá")}));
    }
    // The keys must be queued before the call, as ShowModal returns only once they have closed the
    // form. CloseList comes last because the sort of a changed register happens there.
    void RunRegister(tHeadless&) {
        TfEan& form = fEan();
        form.OpenEanRegister("skean.dta");
        form.EditMode = true;
        form.ShowModal();
        form.CloseList();
    }
    // Item numbers in file order, so a comparison checks the sorting as well as the content.
    std::vector<std::string> Items() {
        std::vector<std::string> items;
        for (const tEanCode& r : RecordsOf<tEanCode>(ReadBytes("skean.dta"))) items.push_back(r.ItemNo.Get());
        return items;
    }
};

// Items 3, 1 and 2 share one EAN, but item 2 belongs to another firm code. The record without a
// number and item 4 share the other EAN and a firm code, yet the report must carry a single mark.
TEST_F(EanRegisterTest, TheListingMarksAnEanRepeatedForOneCustomer) {
    std::string before = ReadBytes("skean.dta");
    // The page length is fixed because page breaks are part of the text compared with the golden
    // file.
    gPageLines = 64;
    tHeadless ui;
    ui.Key(vkF10).ExpectTop("fPozri").Key(vkEscape).Key(vkEscape).Key(vkEscape);
    RunRegister(ui);
    std::string report = Report("EANY.TXT");
    ExpectGolden(report, "stock/eany.txt");
    std::size_t marks = 0;
    for (std::size_t at = report.find("!!! opakuje se EAN !!!"); at != std::string::npos;
         at = report.find("!!! opakuje se EAN !!!", at + 1))
        ++marks;
    EXPECT_EQ(marks, 1u);
    EXPECT_EQ(ReadBytes("skean.dta"), before) << "the listing changes nothing";
}

TEST_F(EanRegisterTest, AClosedChangedRegisterIsSortedWithoutBlankItems) {
    // The unchanged pass has to come first: it expects all five records, and the changed pass
    // leaves only four in the file.
    for (bool changed : {false, true}) {
        tHeadless ui;
        // F4 followed by Escape is enough to count as a change, though no record is altered.
        if (changed) ui.Key(vkF4).Key(vkEscape);
        ui.Key(vkEscape);
        RunRegister(ui);
        if (changed)
            EXPECT_EQ(Items(), (std::vector<std::string>{"000000001", "000000002", "000000003", "000000004"}));
        else
            EXPECT_EQ(Items().size(), 5u);
    }
}

// The whole material code has to match: the first record's is replaced, while longer codes that
// begin with the same letters stay. The records also keep their file order, blank one included, so
// the repair does not bring on the sort at closing.
TEST_F(EanRegisterTest, TheRepairChangesOnlyDornAlone) {
    tHeadless ui;
    // The popup follows the listing: "Kontrolní opis", "Setřiď", "Oprav ICO DORN".
    ui.Key(vkF10).ExpectTop("fPozri").Key(vkEscape).Key(vkDown).Key(vkDown).Key(vkEnter).Key(vkEscape);
    RunRegister(ui);
    std::vector<std::string> codes;
    for (const tEanCode& r : RecordsOf<tEanCode>(ReadBytes("skean.dta"))) codes.push_back(r.MaterialCode.Get());
    EXPECT_EQ(codes, (std::vector<std::string>{PadStr("KOSTA", "L", " ", 20), PadStr("DORNX", "L", " ", 20),
                                               PadStr("M-2", "L", " ", 20), PadStr("BEZ POLOZKY", "L", " ", 20),
                                               PadStr("DORN 2", "L", " ", 20)}));
}

}  // namespace
