#pragma once
// Dialog tests run in a temporary current folder (the parameter files are relative to it)
// with the headless front end.
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

class tDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        Folder = std::filesystem::temp_directory_path() /
                 ("ravoro-dialogs-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(Folder / "par");
        OldFolder = std::filesystem::current_path();
        std::filesystem::current_path(Folder);
    }
    void TearDown() override {
        std::filesystem::current_path(OldFolder);
        std::filesystem::remove_all(Folder);
    }

    tHeadless ui;
    std::filesystem::path Folder, OldFolder;
};
