// The norms against their archive: the first run only archives, the changes found are listed,
// and the archive is renewed only when the user says so.
#include "tests/production/listing_fixture.h"

#include "production/norm_archive.h"

namespace {

class NormArchiveTest : public tListingTest {
protected:
    std::vector<std::string> Changes() const {
        std::vector<std::string> changes;
        for (const std::string& line : Lines("RM17"))
            if (line.rfind("00001 ", 0) == 0 || line == " Nenalezeny změny"_cp) changes.push_back(line);
        return changes;
    }
};

TEST_F(NormArchiveTest, TheFirstRunArchivesAndASecondFindsNoChanges) {
    CompareNormsWithArchive();
    EXPECT_EQ(ReadBytes("rm01ho.dta"), ReadBytes("rm01h.dta"));
    EXPECT_EQ(ReadBytes("rm01ro.dta"), ReadBytes("rm01r.dta"));
    EXPECT_FALSE(std::filesystem::exists(folder / "RM17.TXT"));

    CompareNormsWithArchive();  // no question: the script holds no answer
    EXPECT_TRUE(ui->ScriptDone());
    EXPECT_EQ(Changes(), std::vector<std::string>{" Nenalezeny změny"_cp});
}

TEST_F(NormArchiveTest, NewAndChangedNormsAreListedUntilTheArchiveIsRenewed) {
    CompareNormsWithArchive();
    // The rolls get a second row (a changed count), the dough's salt becomes a semi-product row
    // (the type is not compared), and a new norm 000000400 appears; the norms are sorted, as the
    // register leaves them.
    WriteBytes("rm01h.dta", Bytes(std::vector{ListedNorm("000000100", "Rohlík"_cp, 2, 6), ListedNorm("000000200", "Těsto"_cp, 2, 3, "P"),
                                              ListedNorm("000000400", "Nový"_cp, 1, 8), ListedNorm("120000100", "Chléb"_cp, 3, 0)}));
    WriteBytes("rm01r.dta", Bytes(std::vector{NormRow(" ", "000000001", 60), NormRow(" ", "000000077", 5),
                                              NormRow("P", "000000200", 40), NormRow("P", "000000002", 50),
                                              NormRow(" ", "000000003", 25), NormRow(" ", "000000001", 10),
                                              NormRow(" ", "000000001", 10), NormRow(" ", "000000002", 1),
                                              NormRow(" ", "000000003", 1)}));
    std::vector<std::string> expected = {"00001 000000100 Rohlík                  Změna"_cp,
                                         "00001 000000400 Nový                    Nová norma"_cp};
    std::string archived = ReadBytes("rm01ro.dta");
    No();
    CompareNormsWithArchive();
    EXPECT_EQ(Changes(), expected);
    EXPECT_EQ(ReadBytes("rm01ro.dta"), archived);

    Yes();
    CompareNormsWithArchive();
    EXPECT_EQ(Changes(), expected);
    EXPECT_EQ(ReadBytes("rm01ro.dta"), ReadBytes("rm01r.dta"));

    CompareNormsWithArchive();
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(Changes(), std::vector<std::string>{" Nenalezeny změny"_cp});
}

TEST_F(NormArchiveTest, AQuantityChangedOrAnArchivedRowBeyondItsFileIsAChange) {
    CompareNormsWithArchive();
    std::string rows = ReadBytes("rm01r.dta");
    // The rolls' flour: 10 → 10.5.
    WriteBytes("rm01r.dta", rows.substr(0, 5 * sizeof(tNormRow)) + Bytes(std::vector{NormRow(" ", "000000001", 10.5)}));
    No();
    CompareNormsWithArchive();
    EXPECT_EQ(Changes(), std::vector<std::string>{"00001 000000100 Rohlík                  Změna"_cp});

    // The archive's rows cut short: the rolls' archived row lies beyond them and reads as blank.
    WriteBytes("rm01r.dta", rows);
    WriteBytes("rm01ro.dta", rows.substr(0, 5 * sizeof(tNormRow)));
    No();
    CompareNormsWithArchive();
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(Changes(), std::vector<std::string>{"00001 000000100 Rohlík                  Změna"_cp});
}

}  // namespace
