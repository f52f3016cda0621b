/*
 * Follows a postal order from a partner's record to the printed page: the amount in words, the
 * filled boxes, the offset of the print and the choice of what gets printed. The set-up writes an
 * own company with a bank account, and the partners carry their amount as text in the first note.
 * The filling and drawing tests call the functions directly, while the printing tests go through
 * the partner list, its offset dialog and the printer dialog.
 */
#include "codebooks/postal_order.h"

#include "codebooks/own_company.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "tests/reports/print_fixture.h"

#include <algorithm>

RAVORO_FONTCONFIG_LIVES_ON

namespace {

tPartner Partner(int number, const std::string& note1) {
    tPartner p{};
    p.Number = static_cast<uint16_t>(number);
    p.Adr1.Set(PadStr("Firma " + std::to_string(number), "L", " ", 30));
    p.Adr3.Set(PadStr("Dlouhá 5"_cp, "L", " ", 30));
    p.Adr4.Set(PadStr("Brno", "L", " ", 30));
    p.Psc.Set("60200");
    p.OrderNo.Set(PadStr("12 34", "L", " ", 12));
    // The note is the one field that varies besides the number, because the order reads its amount
    // from it.
    p.Note1.Set(PadStr(note1, "L", " ", 50));
    return p;
}

class PostalOrderTest : public PrintTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since it resets the settings and gives the data folder used
        // below.
        PrintTest::SetUp();
        gUserCode = "01";  // the settings were reset: the own company is fmw01.dta
        tOwnCompany own{};
        own.Account.Set(PadStr("19-2000145399", "L", " ", 19));
        own.BankCode.Set("0800");
        WriteBytes(Data / "fmw01.dta", std::string(reinterpret_cast<const char*>(&own), sizeof own));
    }
    void WritePartners(const std::vector<tPartner>& partners) {
        std::string bytes;
        for (const tPartner& p : partners) bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
        WriteBytes(Data / "org.dta", bytes);
    }
    std::string Text(const std::string& edit) { return fPoukazkA().Edit(edit)->Text(); }
    // "Tisk Poukazek" over the partners, the offset X given, the printer dialog answered by key.
    void PrintMarked(const std::vector<int>& marked, const std::string& x, uint16_t printerKey) {
        TfOrg form;
        form.OpenPartners("org.dta");
        for (int n : marked) form.MarkRecord(n);
        // The script is queued before the click because both dialogs run inside it. Ctrl+A selects
        // the offset already in the box, so the typed one replaces it.
        ui.ExpectTop("fDotazy").Key('A', ssCtrl).Text(x).Key(vkF2).ExpectTop("fPrintDialog").Key(printerKey);
        form.TiskPoukazek1.OnClick(form.TiskPoukazek1);
        // A script left over would mean that one of the dialogs did not appear.
        EXPECT_TRUE(ui.ScriptDone());
        form.CloseList();
    }
};

TEST_F(PostalOrderTest, AmountInWords) {
    struct Case {
        double amount;
        std::string line1, line2;
    };
    // Up to 999 the words stay on the first line. From a thousand on it holds the millions and
    // thousands, and the rest goes to the second: 1234567 splits into 1234 thousands and 567 with
    // the currency. Round thousands leave the second line empty.
    std::vector<Case> cases = {
        {1, "jednakoruna", ""},
        {2, "dvěkoruny", ""},
        {5, "pětkorun", ""},
        {21, "dvacetjednakorun", ""},
        {11, "jedenáctkorun", ""},
        {100, "jednostokorun", ""},
        {1000, "jedentisíc", ""},
        {2000, "dvatisíce", ""},
        {22000, "dvacetdvatisíc", ""},
        {1000000, "jedenmilión", ""},
        {2000000, "dvamiliónů", ""},
        {0, "", ""},
        {1234567, "jedenmilióndvěstětřicetčtyřitisíc", "pětsetšedesátsedmkorun"},
    };
    for (const Case& c : cases) {
        std::string line1, line2;
        AmountInWords(c.amount, line1, line2);
        // The literals here are UTF-8 while the function answers in code page 1250, so they are
        // converted before comparing.
        EXPECT_EQ(line1, Utf8ToCp1250(c.line1)) << c.amount;
        EXPECT_EQ(line2, Utf8ToCp1250(c.line2)) << c.amount;
    }
}

TEST_F(PostalOrderTest, OrderTakesTheAmountFromNoteOneAndTheOwnAccount) {
    // The comma splits "1234,50" into 1234 and 50. One box is filled from the left with = to eight
    // characters, and the account prefix 19 gets zeros up to six digits.
    ASSERT_TRUE(FillPostalOrder(fPoukazkA(), Partner(7, "1234,50")));
    std::vector<std::pair<std::string, std::string>> expected = {
        {"hEdit1", "1234"},        {"hEdit2", "50"},           {"hEdit5", "50"},
        {"hEdit10", "====1234"},   {"hEdit17", "50"},          {"hEdit3", "jedentisíc"_cp},
        {"hEdit4", "dvěstětřicetčtyřikorun"_cp}, {"hPredc", "000019"}, {"hUcet", "2000145399"},
        {"hBK", "0800"},           {"hEdit11", "1234"},        {"hEdit18", "1234"},
        {"hEdit15", "60200"},      {"hEdit12", ""},
    };
    for (const auto& [edit, text] : expected) EXPECT_EQ(Text(edit), text) << edit;

    // The same form is filled again, so the words of the previous order must be gone: a zero
    // amount puts 40 asterisks on the first line and clears the second.
    ASSERT_TRUE(FillPostalOrder(fPoukazkA(), Partner(7, "0")));
    EXPECT_EQ(Text("hEdit3"), std::string(40, '*'));
    EXPECT_EQ(Text("hEdit4"), "");
}

TEST_F(PostalOrderTest, OffsetMovesEveryItem) {
    ASSERT_TRUE(FillPostalOrder(fPoukazkA(), Partner(7, "1234,50")));
    tPrintPage plain, moved;
    // The form is shared between tests, so both offsets are set to zero before the reference page
    // is drawn.
    fPoukazkA().PosX = fPoukazkA().PosY = 0;
    DrawPostalOrder(fPoukazkA(), plain);
    fPoukazkA().PosX = 30;
    DrawPostalOrder(fPoukazkA(), moved);
    ASSERT_EQ(plain.Texts.size(), moved.Texts.size());
    ASSERT_FALSE(plain.Texts.empty());
    // Only the X offset was changed, so a text that moves down as well is an error.
    for (std::size_t i = 0; i < plain.Texts.size(); ++i) {
        EXPECT_EQ(moved.Texts[i].X, plain.Texts[i].X + 30) << plain.Texts[i].Text;
        EXPECT_EQ(moved.Texts[i].Y, plain.Texts[i].Y);
    }
}

TEST_F(PostalOrderTest, SumsOutOfRangeAreWarnedAndOnlyTheRestPrinted) {
    // A negative sum and one of nine digits are refused, and 100 lies between them: three marked
    // partners give two warnings and one job of one page.
    WritePartners({Partner(1, "-5"), Partner(2, "100"), Partner(3, "100000000")});
    PrintMarked({1, 2, 3}, "30", vkEnter);
    EXPECT_EQ(GetReg("sek.par", "POSX"), "30");
    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(PdfPages(JobData(0)), 1);
    for (const char* number : {"    1", "    3"})
        EXPECT_TRUE(std::count(Said.Log.begin(), Said.Log.end(),
                               "warning: Poukázka pro firmu "_cp + number + " nevytištěna: částka mimo rozsah"_cp))
            << number;
}

TEST_F(PostalOrderTest, CancelInThePrinterDialogPrintsNothing) {
    WritePartners({Partner(1, "100")});
    PrintMarked({1}, "0", vkEscape);
    EXPECT_EQ(Jobs(), 0);
}

}  // namespace
