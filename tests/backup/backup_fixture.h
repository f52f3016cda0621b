#pragma once
// A data folder D:\DATA\ with a few files of the built-in set, drive C for the copies (its
// copy root C:\qz3\ORVENA\), the headless front end for the windows the runs open.
#include "backup/copy_engine.h"
#include "backup/copy_folders.h"
#include "backup/copy_marker.h"
#include "backup/restore.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "runtime/settings.h"
#include "tests/runtime/runtime_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <memory>

class BackupTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ResetGlobalSettings();
        Copies = Root / "C";
        fs::create_directories(Copies);
        SetDriveRoot('C', Copies.string());
        WriteBytes(Start / "master.job", std::string(kJobTableBytes, '\0'));
        WriteBytes(Data / "master.job", std::string(kJobTableBytes, '\0'));
        WriteBytes(Data / "sk03.dta", std::string(300, 'I'));
        WriteBytes(Data / "sk01h.dta", std::string(120, 'H'));
        WriteBytes(Data / "sk01r.dta", std::string(400, 'R'));
        WriteBytes(Data / "sk02.dta", std::string(70, 'S'));
        WriteBytes(Data / "ucall.001", "ucall");
        WriteBytes(Data / "PROTOKOL.PRT", "protocol\r\n");
        WriteBytes(Data / "empty.dta", "");
        SetMtime(Data / "sk03.dta", 1700000000);
        Headless = std::make_unique<tHeadless>(132, 43);
        Headless->Clock.SetNow({2026, 12, 14, 9, 5, 3, 0});  // a Monday
        SetMessageSink(&Log);
    }
    void TearDown() override {
        Headless.reset();
        ::unsetenv("RAVORO_SETTINGS");
        ResetGlobalSettings();
        RuntimeTest::TearDown();
    }

    static void SetMtime(const fs::path& file, time_t seconds) {
        timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    }
    static int64_t MtimeNs(const fs::path& file) {
        struct stat info {};
        ::stat(file.c_str(), &info);
        return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    // The data files by name; master.job, the protocol and the share table left out (the runs
    // write them).
    std::map<std::string, std::string> DataFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(Data)) {
            std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name != "master.job" && name != "PROTOKOL.PRT" && name.rfind("FOT.", 0) != 0)
                files[name] = ReadBytes(entry.path());
        }
        return files;
    }
    fs::path CopyRootHost() const { return Copies / "qz3" / "ORVENA"; }
    std::string Key(const std::string& key) { return GetJobParamIn("D:\\DATA\\", key); }
    void SetKey(const std::string& key, const std::string& value) { SetJobParamIn("D:\\DATA\\", key, value); }
    bool Logged(const std::string& entry) const {
        return std::find(Log.Log.begin(), Log.Log.end(), entry) != Log.Log.end();
    }
    // A copy of the built-in set to drive C, the flash message of its end let go.
    void CopyNow(bool compress = false) {
        Ui().Wait(3500);
        StartCopy("ORVENA", "out", "C", compress, "");
    }
    tHeadless& Ui() { return *Headless; }
    // An installation settings file of these lines, read from now on.
    void Settings(const std::string& lines) {
        WriteBytes(Start / "ravoro.conf", lines);
        ::setenv("RAVORO_SETTINGS", (Start / "ravoro.conf").c_str(), 1);
        ResetGlobalSettings();
    }
    bool Protocolled(const std::string& line) const {
        return ReadBytes(Data / "PROTOKOL.PRT").find(line) != std::string::npos;
    }

    fs::path Copies;
    std::unique_ptr<tHeadless> Headless;
};
