/*
 * Puts every stock test on a reset program state above the data folder fixture and records the
 * program's messages in log. Item files are written and read as the raw bytes of tStockItem, one
 * record after another without a header, so a test sees what the program left on disk. A derived
 * fixture calls this SetUp first and adds its own files afterwards, as ItemRegisterTest does.
 */
#pragma once
// Item files for the tests: items built field by field, written as sk03.dta (or any name) into
// the test's own data folder, and read back.
#include "../framework/data_folder_fixture.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "stock/stock_item.h"
#include "stock_items.h"

#include <cstring>
#include <string>
#include <vector>

class tStockTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        ResetShellState();
        ResetGlobalSettings();
        gJobCacheMode = 0;
        // The globals are assigned after both resets so that a reset cannot undo them.
        gCurrentItemFile = "sk03.dta";
        gUserCode = "01";
        SetMessageSink(&log);
    }
    void TearDown() override {
        // The sink points at a member of this fixture, so it is taken back before the fixture goes
        // away.
        SetMessageSink(nullptr);
        tDataFolderTest::TearDown();
    }
    void WriteItems(const std::vector<tStockItem>& items, const std::string& name = "sk03.dta") {
        WriteBytes(name, ItemsBytes(items));
    }
    std::vector<tStockItem> ReadItems(const std::string& name = "sk03.dta") {
        std::string bytes = ReadBytes(name);
        // Whole-number division: an incomplete record at the end of the file is left out of the
        // result.
        std::vector<tStockItem> items(bytes.size() / sizeof(tStockItem));
        if (!items.empty()) std::memcpy(items.data(), bytes.data(), items.size() * sizeof(tStockItem));
        return items;
    }
    std::vector<std::string> Keys(const std::string& name = "sk03.dta") {
        std::vector<std::string> keys;
        for (const tStockItem& item : ReadItems(name)) keys.push_back(StockKey(&item));
        return keys;
    }
    std::string Job(const std::string& key) { return GetJobParamIn("D:\\DATA\\", key); }
    void SetJob(const std::string& key, const std::string& value) { SetJobParamIn("D:\\DATA\\", key, value); }
    bool Logged(const std::string& text) const {
        for (const std::string& line : log.Log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    tRecordingMessages log;
};
