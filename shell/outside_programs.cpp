/*
 * Runs one program of the suite to its end and turns a failed start or a non-zero exit status into
 * a warning and false.
 */
#include "shell/outside_programs.h"

#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "platform/ui/application.h"

#include <string>

bool RunSuiteProgram(const std::string& program, const std::vector<std::string>& arguments, bool interactive) {
    std::vector<std::string> argv{MapHostPath(program)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    tFrontEnd* front = Application().FrontEnd();
    if (interactive && front) front->HandOverTerminal();
    tProgramRun run = RunProgramWaiting(argv, interactive, [] { Application().FireDueTimers(); });
    // The terminal comes back before the outcome is looked at, so that either warning below is
    // shown on our own screen again.
    if (interactive && front) front->TakeTerminalBack();
    if (run.StartError != 0) {
        ShowWarning("Nelze spustit "_cp + program);
        return false;
    }
    if (run.ExitStatus != 0) {
        ShowWarning(program + " skončil s chybou "_cp + std::to_string(run.ExitStatus));
        return false;
    }
    return true;
}
