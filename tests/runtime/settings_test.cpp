/*
 * Checks how LoadGlobalSettings fills the global settings from the installation file, the
 * master.job stores of the start and data folders, sys.par and UCPARAM.DTA. Each fixture test
 * writes the files it needs, loads, and then reads the globals. A load after the first does
 * nothing until ResetGlobalSettings is called, so tests that load repeatedly reset in between. The
 * last test checks VatRate alone, on rates it sets itself.
 */
#include "runtime/settings.h"

#include "runtime/codecs.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "runtime_fixture.h"

#include <cstdlib>

namespace {

// A start folder with its stores; every test starts from the globals' initial values and an
// installation settings file of its own.
class SettingsTest : public RuntimeTest {
protected:
    // The globals belong to the whole process, so they are reset here and again in TearDown;
    // otherwise values would leak from one test into the next.
    void SetUp() override {
        RuntimeTest::SetUp();
        ResetGlobalSettings();
        SettingsFile = Root / "ravoro.conf";
        // The default content; tests that need other settings overwrite the file before they load.
        WriteBytes(SettingsFile, "# installation\nSpravciOmezeni=07 09\n");
        ::setenv("RAVORO_SETTINGS", SettingsFile.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("RAVORO_SETTINGS");
        ResetGlobalSettings();
        RuntimeTest::TearDown();
    }
    // The start folder's master.job with the given keys; "" values are left out.
    void StartJob(const std::vector<std::pair<std::string, std::string>>& keys) {
        // 3600 zero bytes are 200 empty slots of 18 bytes, so the parameters set next find room.
        WriteBytes(Start / "master.job", std::string(3600, '\0'));
        for (const auto& [key, value] : keys)
            if (!value.empty()) SetJobParamIn("", key, value);
        // Set after the writes, so the load starts from the same cache mode whatever they left
        // behind.
        gJobCacheMode = -1;
    }
    fs::path SettingsFile;
};

TEST_F(SettingsTest, UserCodeAlwaysEndsAsTwoDigitsAndMissingOnesAreStoredOnce) {
    struct Case {
        std::string stored, code, storedAfter;
    };
    // Text that gives no user number, such as 0 or AB, becomes 01 and is stored back. A usable
    // value is only adapted in memory: 7 reads as 07 and 123 as 12, while the store keeps what it
    // had.
    const std::vector<Case> cases = {
        {"", "01", "01"}, {"0", "01", "01"}, {"AB", "01", "01"}, {"7", "07", "7"}, {"123", "12", "123"},
    };
    for (const Case& c : cases) {
        // Without the reset, the loads after the first case would do nothing and the old code
        // would be checked again.
        ResetGlobalSettings();
        StartJob({{"UZIVATEL", c.stored}});
        LoadGlobalSettings();
        EXPECT_EQ(gUserCode, c.code) << c.stored;
        EXPECT_EQ(gUserNo, std::stoi(c.code)) << c.stored;
        EXPECT_EQ(GetJobParamIn("", "UZIVATEL"), c.storedAfter) << c.stored;
    }
}

TEST_F(SettingsTest, AFullMasterJobStillStartsAsUser01) {
    std::string full;
    for (int i = 0; i < 200; ++i) {
        // One 18-byte slot: byte 0 is the key length, the key follows, and byte 9 is set to 1. For
        // K7, byte 0 is 2 and bytes 1 and 2 hold the key; the rest stays blank.
        std::string key = "K" + std::to_string(i), slot(18, ' ');
        slot[0] = static_cast<char>(key.size());
        slot.replace(1, key.size(), key);
        slot[9] = 1;
        full += slot;
    }
    // With all 200 slots taken there is no room to store the missing user code: the start must go
    // on as 01 and leave the file unchanged, byte for byte.
    WriteBytes(Start / "master.job", full);
    LoadGlobalSettings();
    EXPECT_EQ(gUserCode, "01");
    EXPECT_EQ(ReadBytes(Start / "master.job"), full);
}

TEST_F(SettingsTest, StoresGiveTheirDefaultsAndExactSwitches) {
    StartJob({{"UZIVATEL", "5"}, {"LIMRAD", "0"}, {"MENA", "EU"}, {"ZAK1", "prélk"}, {"FMA343", "a"},
              {"NovyList", "a"}, {"DIAKTISK", " N "}, {"DAN1", "12"}, {"DAN2", "21"}, {"POCITAC", "0042"},
              {"TAB", "3"}});
    // Accents: the firm key compares after their removal.
    SetJobParamIn("", "ZAK1", "prélk"_cp);
    // Repeated because ZAK1 was written again after StartJob had set the mode.
    gJobCacheMode = -1;
    SetJobParamIn("D:\\DATA\\", "SERVER1", "lockhost");
    SetJobParamIn("D:\\DATA\\", "SERVER2", ".example");
    SetJobParamIn("D:\\DATA\\", "UCDAT", "7");
    SetJobParamIn("D:\\DATA\\", "GDPR", "1");
    // Only the exact spelling Ano turns the switch on; the lower-case ano must leave it off.
    WriteBytes(Start / "sys.par", "stredniky : ano\r\n");
    // The blank inside 2 6 is dropped, giving 26, and EURO is cut to the three characters EUR.
    WriteBytes(Start / "UCPARAM.DTA", "UcRok : 2 6\r\nMiliardy :  \r\nMenaEU : EURO\r\n");
    LoadGlobalSettings();

    EXPECT_EQ(gPageLines, 64);
    // The currency is padded to three characters.
    EXPECT_EQ(gCurrency, "EU ");
    EXPECT_FALSE(gCsvSemicolons);
    EXPECT_TRUE(gCustPrelk);
    EXPECT_FALSE(gCustRvz);
    EXPECT_TRUE(gVatByFirmData);
    EXPECT_FALSE(gPrintNewPage);
    EXPECT_EQ(gDiacriticsMode, 5);
    // SERVER1 and SERVER2 are joined without a separator, so the dot has to come from the stored
    // value.
    EXPECT_EQ(gLockServerAddress, "lockhost.example");
    EXPECT_EQ(gVatRateText2, "21");
    EXPECT_EQ(gLedgerYear, "26");
    EXPECT_FALSE(gBillions);
    EXPECT_EQ(gEuroCurrency, "EUR");
    EXPECT_EQ(gJobAcctPeriod, "07");
    EXPECT_EQ(gJobAcctYear, "00");
    EXPECT_TRUE(gScrambleOutput);
    EXPECT_EQ(gLeftMargin, 3);
    // The workstation keeps its leading zeros as text, while the number below drops them.
    EXPECT_EQ(gWorkstation, "0042");
    EXPECT_EQ(gInstallNo, 42);
    EXPECT_EQ(gPrintDpiX, 300);
    // Padded to 24 characters: 5 of the name, one byte each in the code page, and 19 blanks.
    EXPECT_EQ(gFirmName, "prélk"_cp + std::string(19, ' '));
    EXPECT_EQ(gRestrictionAdmins, "07 09");
    EXPECT_EQ(gEventLogPath, "D:\\DATA\\PROTB.TXT");
    EXPECT_EQ(gJobCacheMode, 0);  // from now on every lookup reads master.job

    WriteBytes(Start / "sys.par", "stredniky : Ano\r\n");
    LoadGlobalSettings();  // a second call does nothing
    EXPECT_FALSE(gCsvSemicolons);
    // The changed sys.par takes effect only after this reset.
    ResetGlobalSettings();
    LoadGlobalSettings();
    EXPECT_TRUE(gCsvSemicolons);
}

TEST_F(SettingsTest, CustomerPrefixesAndLongServerNamesFollowTheirSettings) {
    // The prefix matches Acme sro although the case differs.
    WriteBytes(SettingsFile, "PrelkFirmPrefixes=ACME\nRvzFirmPrefixes=\n");
    StartJob({{"ZAK1", "Acme sro"}});
    // Two parts of 8 characters must join into all 16, with nothing cut off.
    SetJobParamIn("D:\\DATA\\", "SERVER1", "12345678");
    SetJobParamIn("D:\\DATA\\", "SERVER2", "abcdefgh");
    LoadGlobalSettings();
    EXPECT_TRUE(gCustPrelk);
    EXPECT_FALSE(gCustRvz);  // an empty list switches nobody
    EXPECT_EQ(gLockServerAddress, "12345678abcdefgh");
}

TEST_F(SettingsTest, WithoutMasterJobOnlyTheInstallationSettingsCount) {
    // The key is cut to its first 17 characters, which end at the k of the word key.
    WriteBytes(SettingsFile, "ScrambleKey=an installation key longer than 17\nSpravciOmezeni=03\n");
    WriteBytes(Start / "master.job", "x");  // shorter than 2 bytes
    // Would turn semicolons on if it were read; the check below that they stay off shows that the
    // load skips sys.par when master.job is unusable.
    WriteBytes(Start / "sys.par", "stredniky : Ano\r\n");
    gJobCacheMode = 1;
    LoadGlobalSettings();
    EXPECT_EQ(gScrambleKey, "an installation k");
    EXPECT_EQ(gRestrictionAdmins, "03");
    EXPECT_EQ(gUserCode, "");
    // Still the initial 0, not the 64 that a load with a usable master.job gives.
    EXPECT_EQ(gPageLines, 0);
    EXPECT_EQ(gCurrency, "");
    EXPECT_FALSE(gCsvSemicolons);
    EXPECT_EQ(gJobCacheMode, 1);  // the start-up cache stays on
}

TEST_F(SettingsTest, InstallationSettingsFileIsUtf8AndANamedMissingFileStopsTheStart) {
    // Covers the line format: text converted from UTF-8 to the code page, a carriage return
    // dropped from the value, a line starting with # ignored even though it contains an equals
    // sign, and a name with nothing after the sign, which counts as set and so does not fall back
    // to the default.
    WriteBytes(SettingsFile, "# Name=value\nBrovaFirmPrefix=Žluť\r\nEmpty=\n");
    EXPECT_EQ(InstallationSetting("BrovaFirmPrefix", "x"), "Žluť"_cp);
    EXPECT_EQ(InstallationSetting("Empty", "x"), "");
    EXPECT_EQ(InstallationSetting("# Name", "none"), "none");
    EXPECT_EQ(InstallationSetting("Missing", "default"), "default");

    ResetGlobalSettings();
    ::setenv("RAVORO_SETTINGS", (Root / "nowhere.conf").c_str(), 1);
    EXPECT_THROW(LoadGlobalSettings(), tStartStopped);
    // ASSERT stops the test here, because back() on an empty log is undefined.
    ASSERT_FALSE(Log.Log.empty());
    EXPECT_NE(Log.Log.back().find("nowhere.conf"), std::string::npos);
    EXPECT_EQ(gScrambleKey.size(), 17u);  // the built-in key is kept but nothing may run on it
}

TEST_F(SettingsTest, DataIsStartFolderComparesTheFoldersNotTheirNames) {
    WriteBytes(Start / "master.job", std::string(3600, '\0'));
    LoadGlobalSettings();
    EXPECT_FALSE(gDataIsStartFolder);
    EXPECT_EQ(gStartFolder.back(), '\\');
    // The start folder is held in capitals, with backslashes and a closing one, so its text alone
    // cannot tell apart folders that differ only in case.
    EXPECT_EQ(gStartFolder, UpperCz(gStartFolder));
    EXPECT_EQ(gStartFolder.find('/'), std::string::npos);

    // The data folder named through another spelling of the start folder.
    ResetGlobalSettings();
    // data.adr is about to name another folder, so what is cached about folders is dropped along
    // with the settings before the next load.
    ResetFolderCaches();
    // The link leads to the start folder under another name; a comparison of the names would
    // answer false here.
    fs::create_directory_symlink(Start, Root / "ALIAS");
    WriteBytes(Start / "data.adr", "D:\\ALIAS\\\r\n");
    LoadGlobalSettings();
    EXPECT_TRUE(gDataIsStartFolder);

    // Same letters in another case are another folder here.
    ResetGlobalSettings();
    ResetFolderCaches();
    // A separate folder whose name matches the capitals of gStartFolder; a comparison of the names
    // would answer true here.
    fs::create_directories(Root / "START");
    WriteBytes(Start / "data.adr", "D:\\START\\\r\n");
    LoadGlobalSettings();
    EXPECT_FALSE(gDataIsStartFolder);

    ResetGlobalSettings();
    ResetFolderCaches();
    // With no data.adr at all, the flag stays off.
    fs::remove(Start / "data.adr");
    LoadGlobalSettings();
    EXPECT_FALSE(gDataIsStartFolder);
}

}  // namespace

namespace {

TEST(VatRateTest, RateCodesAndRatesAsText) {
    gVatRate1 = 21;
    gVatRate2 = 12;
    // 0.1 has no exact binary form, so storing it in a Real6 changes it, while 21 and 12 pass
    // through exactly.
    gVatRate3 = 0.1;
    struct Case {
        std::string code;
        double rate;
    };
    // The codes 1 and 2, with or without a leading blank, pick the rates set above. Longer text is
    // the rate itself, with a decimal comma: 15 means 15 percent, not code 1, and 10,5 gives 10.5.
    for (const Case& c : std::vector<Case>{{"1", 21}, {"2", 12}, {" 2", 12}, {"15", 15}, {"10,5", 10.5}, {"", 0}})
        EXPECT_DOUBLE_EQ(VatRate(c.code), c.rate) << c.code;
    EXPECT_EQ(VatRate("3"), Real6(0.1).ToDouble()) << "kept as a record stores it";
    // Shows that the rounding really happens; the check before it would also hold if Real6 kept
    // 0.1 exactly.
    EXPECT_NE(VatRate("3"), 0.1);
    // This test has no fixture to restore the rates, so it resets the globals itself.
    ResetGlobalSettings();
}

}  // namespace
