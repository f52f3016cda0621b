#pragma once
// A data folder with an installation settings file of the test's own (register addresses,
// time-outs, the restriction admins) and a fixed scramble key; helpers for org.dta's bytes.
#include "codebooks/partners.h"
#include "runtime/settings.h"
#include "tests/framework/data_folder_fixture.h"
#include "tests/runtime/other_holder.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>


class tPartnerTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        Settings(Extra);
        gScrambleKey = "Kl1c0vaSlova12345";
        gScrambleOutput = false;
    }
    void TearDown() override {
        ::unsetenv("RAVORO_SETTINGS");
        ResetGlobalSettings();
        tDataFolderTest::TearDown();
    }
    // Replaces the settings file; the settings are read again at their next use.
    void Settings(const std::string& lines) {
        std::string path = (folder / "ravoro.conf").string();
        std::ofstream(path) << lines;
        ::setenv("RAVORO_SETTINGS", path.c_str(), 1);
        ResetGlobalSettings();
        gUserCode = "01";
    }

    static tPartner Partner(int number, const std::string& name, const std::string& ico = "") {
        tPartner p{};
        p.Number = static_cast<uint16_t>(number);
        p.Adr1.Set((name + std::string(30, ' ')).substr(0, 30));
        p.Ico.Set((ico + std::string(8, ' ')).substr(0, 8));
        return p;
    }
    static std::string Bytes(const tPartner& p) { return std::string(reinterpret_cast<const char*>(&p), sizeof p); }
    void WritePartners(const std::vector<tPartner>& partners) {
        std::string bytes;
        for (const tPartner& p : partners) bytes += Bytes(p);
        WriteBytes("org.dta", bytes);
    }
    tPartner OnFile(int n) {
        std::string bytes = ReadBytes("org.dta");
        tPartner p;
        std::memcpy(&p, bytes.data() + (n - 1) * sizeof p, sizeof p);
        return p;
    }
    int CountOnFile() { return static_cast<int>(ReadBytes("org.dta").size() / sizeof(tPartner)); }

    std::string Extra;  // settings lines a test sets before SetUp
};
