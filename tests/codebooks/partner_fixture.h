#pragma once
// A data folder with an installation settings file of the test's own (register addresses,
// time-outs, the restriction admins) and a fixed scramble key; helpers for org.dta's bytes.
#include "codebooks/partners.h"
#include "runtime/settings.h"
#include "tests/framework/data_folder_fixture.h"
#include "tests/runtime/workstations.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Workstation 02 with org.dta open (a shared lock) from construction until Release.
class tOtherHolder {
public:
    tOtherHolder() {
        Pid = StartWorkstation("02", [this] {
            tRecFile f;
            OpenRecFile(f, "org.dta", "i", sizeof(tPartner));
            Opened.Raise();
            Done.Wait(20000);
            CloseRecFile(f);
        });
        HasFile = Opened.Wait(20000);
    }
    // True when the workstation held the file and ended well.
    bool Release() {
        Done.Raise();
        return Finished(Pid) && HasFile;
    }

private:
    tSignal Opened, Done;
    pid_t Pid = 0;
    bool HasFile = false;
};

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
