#pragma once
// The main form on a temporary start and data folder, shown through the headless front end;
// every routine of other subsystems starts empty (the stand-in), tests put fakes there.
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "runtime/settings.h"
#include "shell/main_form.h"
#include "shell/routine_table.h"
#include "tests/runtime/runtime_fixture.h"

#include <memory>

class ShellTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ResetGlobalSettings();
        gUserCode = "01";
        ResetShellState();
        ShellRoutines() = {};
    }
    void TearDown() override {
        Form.reset();
        ShellRoutines() = {};
        ResetShellState();
        ResetGlobalSettings();
        RuntimeTest::TearDown();
    }

    // The headless front end; the messages go to Log rather than on screen.
    tHeadless& Ui() {
        if (!Headless) {
            Headless = std::make_unique<tHeadless>(80, 24);
            SetMessageSink(&Log);
        }
        return *Headless;
    }
    // A screen tall enough for the longest menu.
    void TallScreen() {
        Headless = std::make_unique<tHeadless>(132, 43);
        SetMessageSink(&Log);
    }
    TFORM1& Form1() {
        Ui();
        if (!Form) Form = std::make_unique<TFORM1>();
        return *Form;
    }
    // Shows the main form, runs the script given so far and ends with Esc unless the form closed.
    int Run() {
        TFORM1& form = Form1();
        Ui().Key(vkEscape);
        Application().Run(form);
        return form.ExitStatus;
    }

    void WriteState(const std::string& closing, const std::string& valuation) {
        tWarehouseState state{};
        state.ClosingNo.Set(closing);
        state.Valuation.Set(valuation);
        WriteBytes(Data / "sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
    }
    bool Logged(const std::string& entry) const {
        return std::find(Log.Log.begin(), Log.Log.end(), entry) != Log.Log.end();
    }

    std::unique_ptr<tHeadless> Headless;
    std::unique_ptr<TFORM1> Form;
};
