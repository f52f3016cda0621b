// The waste registers: the waste-code list kept in code order, and the firm's operations with
// the checks of their editor.
#include "operations_fixture.h"

#include "runtime/master_job.h"
#include "waste/waste_code_register.h"

#include <gtest/gtest.h>

namespace {

class WasteRegistersTest : public tWasteTest {
protected:
    void SetUp() override {
        tWasteTest::SetUp();
        ShellRoutines().WasteExportWindow = nullptr;
        InstallWasteRoutines();
    }
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const tWasteCode& c : WasteRecords<tWasteCode>(ReadBytes(Data / "koodp.dta"))) codes.push_back(c.Code.Get());
        return codes;
    }
    std::vector<std::string> OperationCodes() const {
        std::vector<std::string> codes;
        for (const tOperation& o : StoredOperations(Data)) codes.push_back(TrimRightBlanks(o.Code.Get()));
        return codes;
    }
    // The script given so far runs in the operations register, opened by the export window's
    // button; it ends by leaving the register.
    void InOperations() {
        Ui().Key(vkEscape).ExpectTop("fMZP").Key(vkEscape);
        Ui().ExpectTop("fMZP");
        ShellRoutines().WasteExportWindow();
    }
    tHeadless& OpenOperations() { return Ui().ExpectTop("fMZP").Click("bfirma").ExpectTop("fprovozy"); }
    // F2 leaves the fields not yet left as Tab would: a blank ZUJ and subject type offer their
    // lists, the collection offers its list every time; Esc leaves each as it is.
    tHeadless& ConfirmWithListsLeft(bool blankCodes) {
        Ui().ExpectTop("fprovozyEditor").Key(vkF2);
        if (blankCodes) Ui().ExpectTop("fObce").Key(vkEscape).ExpectTop("fVyber").Key(vkEscape);
        return Ui().ExpectTop("fVyber").Key(vkEscape).ExpectTop("fprovozy");
    }
};

// SROT line 3: a new code goes to its place at once; the blank code drops out at the re-sort.
TEST_F(WasteRegistersTest, TheWasteCodesStayInCodeOrder) {
    std::vector<tWasteCode> codes = WasteRecords<tWasteCode>(ReadBytes(Data / "koodp.dta"));
    codes.push_back(WasteCode("", "Prázdný"));
    WriteBytes(Data / "koodp.dta", WasteBytes(codes));
    TakeLine(3).ExpectTop("fKodOdp").Do([] {
        EXPECT_EQ(fKodOdp().sgRol.Cells(1, 0), "CISLO");
        EXPECT_EQ(fKodOdp().sgRol.Cells(2, 0), "Text");
    });
    Ui().Key(vkF4).ExpectTop("fKodOdpEditor").Text("170101").Key(vkTab);
    Ui().Text("Beton"_cp).Key(vkF2).ExpectTop("fKodOdp").Key(vkEscape).ExpectTop("fVyber").Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"150101 O ", "160104 O ", "170101   ", "170405 O ", "200301 O "}));
}

TEST_F(WasteRegistersTest, AReadOnlyUserChangesNeitherRegister) {
    WriteBytes(Data / "provZP.dta", WasteBytes(ThreeOperations()));
    std::string codes = ReadBytes(Data / "koodp.dta"), operations = ReadBytes(Data / "provZP.dta");
    SetJobParam("CTENI", "A");
    TakeLine(3).ExpectTop("fKodOdp").Key(vkF4).ExpectTop("fKodOdp").Key(vkSpace).ExpectTop("fKodOdp");
    Ui().Key(vkF8).ExpectTop("fKodOdp").Key(vkEscape).ExpectTop("fVyber").Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    OpenOperations().Do([] {
        for (const tMenuItem* item : {&fprovozy().A1, &fprovozy().b1, &fprovozy().c1})
            EXPECT_TRUE(item->Visible && !item->Enabled) << item->Name;
    });
    Ui().Key(vkF4).ExpectTop("fprovozy").Key(vkSpace).ExpectTop("fprovozy").Key(vkF8).ExpectTop("fprovozy");
    InOperations();
    EXPECT_EQ(ReadBytes(Data / "koodp.dta"), codes);
    EXPECT_EQ(ReadBytes(Data / "provZP.dta"), operations);
}

TEST_F(WasteRegistersTest, ANewOperationCodeIsUpperCasedWithoutBlanks) {
    WriteBytes(Data / "provZP.dta", WasteBytes(ThreeOperations()));
    OpenOperations().Key(vkF4).ExpectTop("fprovozyEditor").Text(" a 1");
    ConfirmWithListsLeft(true);
    InOperations();
    EXPECT_EQ(OperationCodes(), (std::vector<std::string>{"0", "P1", "P2", "A1"}));
}

// The test of a new code against the register runs only when it holds two or more operations.
TEST_F(WasteRegistersTest, ADuplicateOperationIsRefusedOnlyInARegisterOfTwoOrMore) {
    struct Case {
        std::vector<tOperation> operations;
        std::vector<std::string> stored;
        bool refused;
    };
    std::vector<tOperation> three = ThreeOperations();
    for (const Case& c : std::vector<Case>{{three, {"0", "P1", "P2"}, true},
                                           {{three[1]}, {"P1", "P1"}, false}}) {
        SCOPED_TRACE(c.operations.size());
        Log.Log.clear();
        WriteBytes(Data / "provZP.dta", WasteBytes(c.operations));
        OpenOperations().Key(vkF4).ExpectTop("fprovozyEditor").Text("p 1").Key(vkTab);
        if (c.refused) Ui().ExpectTop("fprovozyEditor").Key(vkEscape);
        else ConfirmWithListsLeft(true);
        InOperations();
        EXPECT_EQ(Said("Tento provoz již existuje."_cp), c.refused);
        EXPECT_EQ(OperationCodes(), c.stored);
    }
}

TEST_F(WasteRegistersTest, TheFirmAsAWholeTakesTheOwnCompanysData) {
    tOwnCompany own{};
    own.Ico.Set("12345678");
    own.Adr1.Set("Ravoro test s.r.o.");
    own.Adr2.Set("Provoz sever");
    own.Adr3.Set("Dlouhá 1"_cp);
    own.Psc.Set("60200");
    own.Phone.Set("541000111");
    own.Fax.Set("541000112");
    own.Email.Set("info@ravoro.cz");
    WriteBytes(Data / "fmw01.dta", WasteBytes(std::vector<tOwnCompany>{own}));
    OpenOperations().Key(vkF4).ExpectTop("fprovozyEditor").Text("0").Key(vkTab);
    ConfirmWithListsLeft(true);
    InOperations();
    std::vector<tOperation> stored = StoredOperations(Data);
    ASSERT_EQ(stored.size(), 1u);
    const tOperation& o = stored[0];
    EXPECT_EQ(o.Ico.Get(), "12345678");
    EXPECT_EQ(TrimRightBlanks(o.Name.Get()), "Ravoro test s.r.o.");
    EXPECT_EQ(TrimRightBlanks(o.Street.Get()), "Dlouhá 1"_cp);
    EXPECT_EQ(o.Postcode.Get(), "60200");
    EXPECT_EQ(TrimRightBlanks(o.Phone.Get()), "541000111");
    EXPECT_EQ(TrimRightBlanks(o.Fax.Get()), "541000112");
    EXPECT_EQ(TrimRightBlanks(o.Email.Get()), "info@ravoro.cz");
}

// A ZUJ out of range says so and opens the municipalities; the one taken gives its ZUJ.
TEST_F(WasteRegistersTest, AZujOutOfRangeOpensTheMunicipalities) {
    WriteBytes(Data / "provZP.dta", WasteBytes(std::vector<tOperation>{ThreeOperations()[0]}));
    OpenOperations().Key(vkSpace).ExpectTop("fprovozyEditor").Key(vkTab).Key(vkTab).Text("400000").Key(vkTab);
    Ui().ExpectTop("fObce").Key(vkEnter);
    ConfirmWithListsLeft(false);
    InOperations();
    EXPECT_TRUE(Said("Chybný kód. Je mimo rozmezí 500011-599999."_cp));
    std::string zuj = StoredOperations(Data)[0].Zuj.Get();
    EXPECT_TRUE(zuj == "582786" || zuj == "571431" || zuj == "554782") << zuj;
}

// A coded field out of range says so and offers its list, field 26 offers it every time: the
// line taken sets the code, Esc leaves the value.
TEST_F(WasteRegistersTest, TheCodedFieldsOfferTheirLists) {
    constexpr int kNoList = -1, kEsc = 0;
    struct Case {
        const char* what;
        int field;
        std::string typed;
        int line;  // of the list, or kNoList, kEsc
        std::string stored;
        bool message;
    };
    auto storedValue = [](const tOperation& o, int field) {
        return field == 4 ? o.SubjectType.Get() : field == 9 ? o.ReporterKind.Get() : o.Collection.Get();
    };
    for (const Case& c : std::vector<Case>{
             {"a subject type out of range", 4, "5", 3, "3", true},
             {"a blank subject type", 4, " ", 1, "1", true},
             {"a subject type in range", 4, "4", kNoList, "4", false},
             {"a reporter kind out of range", 9, "3", 1, " ", true},
             {"a blank reporter kind", 9, " ", kNoList, " ", false},
             {"the collection's list taken", 26, "1", 2, "0", false},
             {"the collection's list left", 26, "1", kEsc, "1", false},
         }) {
        SCOPED_TRACE(c.what);
        Log.Log.clear();
        WriteBytes(Data / "provZP.dta", WasteBytes(std::vector<tOperation>{ThreeOperations()[1]}));
        OpenOperations().Key(vkSpace).ExpectTop("fprovozyEditor");
        for (int field = 1; field < c.field; ++field) Ui().Key(vkTab);
        Ui().Text(c.typed).Key(vkTab);
        if (c.line == kEsc) Ui().ExpectTop("fVyber").Key(vkEscape);
        if (c.line > 0) Ui().ExpectTop("fVyber").DblClick("Entry" + std::to_string(c.line));
        if (c.field == 26) Ui().ExpectTop("fprovozyEditor").Key(vkF2).ExpectTop("fprovozy");
        else ConfirmWithListsLeft(false);
        InOperations();
        EXPECT_EQ(Said("Chybný kód."_cp), c.message);
        EXPECT_EQ(storedValue(StoredOperations(Data).at(0), c.field), c.stored);
    }
}

// Deleting marks the operation "."; the closing drops it, leaving nothing.
TEST_F(WasteRegistersTest, DeletingTheOnlyOperationLeavesAnEmptyRegister) {
    WriteBytes(Data / "provZP.dta", WasteBytes(std::vector<tOperation>{ThreeOperations()[0]}));
    Log.Answers.push_back(true);
    OpenOperations().Key(vkF8).ExpectTop("fprovozy").Do([this] {
        EXPECT_EQ(StoredOperations(Data).at(0).Code.Get(), "." + std::string(11, ' '));
    });
    InOperations();
    EXPECT_TRUE(Said("Zrušit záznam?"_cp));
    EXPECT_EQ(ReadBytes(Data / "provZP.dta"), "");
}

}  // namespace
