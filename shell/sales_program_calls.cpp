/*
 * Starts the sales program for delivery notes, orders and offers. Data passes through job
 * parameters and a work file, which a scoped object clears before the first run and after the
 * last.
 */
#include "shell/sales_program_calls.h"

#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/users.h"
#include "shell/outside_programs.h"
#include "shell/routine_table.h"

namespace {

constexpr const char* kDeliveryWork = "=DLMF.wrk";

// The hand-over with the sales program, emptied when the object is made and when it ends.
class tHandOver {
public:
    explicit tHandOver(std::string key) : Key(std::move(key)) { Clear(); }
    ~tHandOver() { Clear(); }
    tHandOver(const tHandOver&) = delete;
    tHandOver& operator=(const tHandOver&) = delete;

private:
    // Both ends clear the same three things, so nothing left from an earlier session enters the
    // first run. The destructor also does it when an exception leaves the loop.
    void Clear() {
        SetJobParam("FIRMA" + gUserCode, "");
        DeleteFiles(DataPath(kDeliveryWork));
        SetJobParam(Key, "");
    }
    std::string Key;
};

// The program run again while the user asks for another; a run that failed ends the loop.
void RunSalesProgram(const std::string& argument, const std::string& question, bool handClosing) {
    do {
        std::string closingKey = "DLPV" + gUserCode;
        // Only a closing other than the current one is handed over: 11 selected with 12 current
        // passes 11, while 12 with 12 passes nothing. It is set anew each round, because it is
        // cleared after every run.
        if (handClosing && !gRetailMode && !gPlanEvalMode && gSelectedClosingNo != gCurrentClosingNo)
            SetJobParam(closingKey, gSelectedClosingNo);
        bool ran = RunSuiteProgram(ProgPath("\\dl\\dl"), {argument}, true);
        if (handClosing) SetJobParam(closingKey, "");
        // After a failed run the question is not asked.
        if (!ran) return;
    } while (AskYesNo(30, 10, question));
}

void LaunchOrders(bool moveOrderKey, const char* argument, const std::string& question) {
    if (moveOrderKey) {
        std::string orders = GetJobParamIn(DataPath(""), "SKOBJ");
        if (!orders.empty()) {
            // The copy is written before the source is emptied, so a break between them loses no
            // key. An empty SKOBJ leaves SKOBJP untouched.
            SetJobParamIn(DataPath(""), "SKOBJP", orders);
            SetJobParamIn(DataPath(""), "SKOBJ", "");
        }
    }
    tHandOver handOver("DLOBS" + gUserCode + "Z");
    RunSalesProgram(argument, question, false);
}

}  // namespace

void LaunchDeliveryNotes() {
    tHandOver handOver("DLDLS" + gUserCode + "Z");
    RunSalesProgram(gRetailMode || gPlanEvalMode ? gDeliveryJob : "DLS", "Další dodací list ?"_cp, true);
}

void LaunchReceivedOrders() { LaunchOrders(true, "OPS", "Další objednávku ?"_cp); }
void LaunchIssuedOrders() { LaunchOrders(false, "OVS", "Další objednávku ?"_cp); }
void LaunchOffers() { LaunchOrders(true, "NPS", "Další nabídku ?"_cp); }

void InstallSalesProgramCalls() {
    tShellRoutines& r = ShellRoutines();
    r.LaunchDeliveryNotes = LaunchDeliveryNotes;
    r.LaunchReceivedOrders = LaunchReceivedOrders;
    r.LaunchIssuedOrders = LaunchIssuedOrders;
    r.LaunchOffers = LaunchOffers;
}
