/*
 * Lets a test check which steps a launcher takes, in what order and with what arguments, without
 * printing anything. Each override adds one line of text to Calls, and the three flags decide the
 * answers the launcher gets back. Start has to be set before the item selection runs, since the
 * work file goes there.
 */
#pragma once
// Steps of the report launchers that record their calls instead of running them; the item
// selection writes Selection as =sk03v.wrk into the start folder.
#include "framework/shell_state.h"
#include "stockreports/report_steps.h"
#include "tests/shell/shell_fixture.h"

#include <functional>
#include <string>
#include <vector>

class tRecordingSteps : public tReportSteps {
public:
    std::vector<std::string> Calls;
    std::string Selection = std::string(216, 'x');  // what the item selection writes
    bool DocumentsFound = true, SnapshotReady = true, Movements = true;
    fs::path Start;

    void SelectItems(const std::string& sourceFile, const std::string& flags, bool shown) override {
        Calls.push_back("items " + sourceFile + " " + flags + (shown ? " shown" : " hidden"));
        WriteBytes(Start / "sk03v.wrk", Selection);
    }
    bool SelectDocuments(const std::string& mode) override {
        Calls.push_back("documents " + mode);
        return DocumentsFound;
    }
    bool PrepareClosingSnapshot(const std::string& itemFile) override {
        Calls.push_back("snapshot " + itemFile);
        gPeriodDataReady = SnapshotReady;
        return SnapshotReady;
    }
    bool BuildStockCardEntries(const std::string& source) override {
        Calls.push_back("entries " + source);
        // Clears the shared flag but does not set it, so an earlier PrepareClosingSnapshot() still
        // decides its value when there are movements.
        if (!Movements) gPeriodDataReady = false;
        return Movements;
    }
    void PrintSelectedStockCards(const std::string& closing) override { Calls.push_back("cards " + closing); }
    // The report function is left unnamed and not called.
    void Report(const std::string& name, const std::function<void(const std::string&)>&,
                const std::string& argument) override {
        Calls.push_back(name + " " + argument);
    }
};
