#pragma once
// A data folder of its own for each test: the current folder is a fresh temporary folder whose
// data.adr names D:\DATA\, drive D maps into the temporary folder, and the user is 01. Named
// locks then live in D:\DATA\FOT.tab as on a shared drive. Everything is removed at the end.
#include "platform/host_path.h"
#include "runtime/folders.h"
#include "runtime/users.h"
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <cstdlib>
#include <string>
#include <unistd.h>

class tDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = std::filesystem::current_path();
        // A new path for every test: the locks know a workstation's session by the host path of
        // the folder, and a forked workstation inherits the sessions its parent joined there.
        std::string pattern = (std::filesystem::temp_directory_path() / "ravoro_rec_XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(folder / "DATA");
        std::filesystem::create_directories(folder / "par");
        std::filesystem::current_path(folder);
        std::ofstream("data.adr") << "D:\\DATA\\\r\n";
        SetDriveRoot('D', folder.string());
        ResetFolderCaches();
        savedUser = gUserCode;
        gUserCode = "01";
    }
    void TearDown() override {
        gUserCode = savedUser;
        ResetFolderCaches();
        ResetDriveTable();
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path Data(const std::string& name) const { return folder / "DATA" / name; }
    std::string ReadBytes(const std::string& name) const {
        return ::ReadBytes(Data(name));
    }
    void WriteBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(Data(name), std::ios::binary) << bytes;
    }
    // Every file of the data folder by name with its bytes, but the share table and the
    // protocol, which every lock and open changes.
    std::map<std::string, std::string> DataFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "DATA")) {
            std::string name = entry.path().filename().string();
            if (name != "FOT.tab" && name != "PROTOKOL.PRT") files[name] = ReadBytes(name);
        }
        return files;
    }

    std::filesystem::path saved, folder;
    std::string savedUser;
};
