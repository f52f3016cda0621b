#include "shell/program.h"

#include "codebooks/code_list_pickers.h"
#include "codebooks/partners.h"
#include "framework/framework_dialogs.h"
#include "framework/vat_calculator.h"
#include "accounting/invoice_options.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/terminal.h"
#include "reports/print_services.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "reports/stored_reports.h"
#include "runtime/settings.h"
#include "shell/accounting_routines.h"
#include "shell/backup_routines.h"
#include "shell/codebook_routines.h"
#include "shell/main_form.h"
#include "shell/routine_table.h"
#include "shell/shutdown.h"
#include "shell/closing_routines.h"
#include "shell/generated_document_routines.h"
#include "shell/production_routines.h"
#include "shell/sales_program_calls.h"
#include "shell/stock_routines.h"
#include "shell/stock_taking_routines.h"
#include "shell/unattended.h"
#include "shell/waste_routines.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Until a front end shows them, the messages of the start (an unlisted drive, a session table
// that cannot be made) go to stderr, where the user who started the program reads them; the
// questions are answered no.
class tStartMessages : public tMessageSink {
public:
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "RAVORO: %s\n", Cp1250ToUtf8(text).c_str());
        std::fflush(stderr);
    }
    void ShowWarning(const std::string& text) override { ShowMessage(text); }
    void ShowTimedMessage(const std::string& text, int) override { ShowMessage(text); }
    bool AskYesNo(const std::string& question) override {
        ShowMessage(question);
        return false;
    }
    void Beep() override {}
};

// The start-up work of the subsystems before any window: the invoice options, the settings.
// False when the start cannot go on (the messages said why).
bool LoadStartUpSettings() {
    tStartMessages messages;
    tScopedMessageSink shown(messages);
    try {
        if (ShellRoutines().LoadInvoiceOptions) ShellRoutines().LoadInvoiceOptions();
        LoadGlobalSettings();
    } catch (const tStartStopped&) {
        return false;
    } catch (const tIoError& error) {
        messages.ShowMessage(IoErrorText(error));
        return false;
    }
    return true;
}

// The forms whose making does work of its own are made after the main form, in the program's
// order of forms; the others are made on first use.
void CreateStartUpForms() {
    const tShellRoutines& r = ShellRoutines();
    if (r.CreateCalendarForm) r.CreateCalendarForm();
    fCalc();
    if (r.CreateWasteExportForm) r.CreateWasteExportForm();
    if (r.CreateBackupConsole) r.CreateBackupConsole();
    if (r.CreateServiceToolbox) r.CreateServiceToolbox();
    if (r.CreateCarriedWindows) r.CreateCarriedWindows();
}

int RunMainForm(const std::vector<std::string>& arguments, tUnattended* unattended) {
    TFORM1 form;
    CreateStartUpForms();
    form.FirstParameter = arguments.empty() ? "" : Utf8ToCp1250(arguments[0]);
    form.Unattended = unattended != nullptr;
    if (unattended) {
        unattended->Patient = [&form] { return form.Timer3.Enabled(); };
        unattended->Answering = [&form] { return form.InBatchRun; };
    }
    try {
        Application().Run(form);
    } catch (const tNeedsUser& stop) {
        std::fprintf(stderr, "%s", Cp1250ToUtf8(stop.Why).c_str());
        form.ExitStatus = kExitNeedsUser;
    } catch (const tWaitLeft&) {
        // Left in a wait of the start, before any handler: the start is a step that failed.
        form.ExitStatus = kExitStepFailed;
    } catch (const tShutdown& shutdown) {
        form.ExitStatus = shutdown.Status;
    }
    // Windows left by an exception close as on Esc; the main form's close handler runs once.
    for (tForm* shown : std::vector<tForm*>(Application().ShownForms()))
        if (shown != &form) shown->Hide();
    if (form.Visible) form.Close();
    return form.ExitStatus;
}

}  // namespace

void InstallStartUpServices() {
    InstallFrameworkDialogs();
    InstallReportFiles();
    InstallReportViewer();
    InstallStoredReports();
    InstallPartnerRegister();
    InstallPrinting();
    ShellRoutines().CloseCodeLists = CloseCodeLists;
    InstallStockRoutines();
    InstallCodebookRoutines();
    InstallGeneratedDocumentRoutines();
    InstallSalesProgramCalls();
    InstallClosingRoutines();
    InstallProductionRoutines();
    InstallStockTakingRoutines();
    InstallAccountingRoutines();
    InstallWasteRoutines();
    InstallBackupRoutines();
}

int RunRavoro(const std::vector<std::string>& arguments) {
    // Before the settings loader, which runs only with a master.job in the start folder: the
    // VAT rates come from the data folder's master.job otherwise.
    ShellRoutines().LoadInvoiceOptions = LoadInvoiceOptions;
    InstallShutdownSignals();
    // A drive table with a mistake would put the data somewhere else: the start stops, naming
    // each problem, before any file is touched.
    std::vector<std::string> problems = DriveTableProblems();
    for (const std::string& problem : problems) std::fprintf(stderr, "RAVORO: %s\n", problem.c_str());
    if (!problems.empty()) return kExitCannotStart;
    if (!LoadStartUpSettings()) return kExitCannotStart;
    InstallStartUpServices();
    std::unique_ptr<tTerminal> terminal;
    std::unique_ptr<tUnattended> unattended;
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        terminal = std::make_unique<tTerminal>();
        // The terminal takes the signals at its wait for input; the shutdown is raised from there.
        terminal->OnQuit = [](int status) { throw tShutdown{status}; };
    } else {
        unattended = std::make_unique<tUnattended>();
    }
    tFrontEnd& front = terminal ? static_cast<tFrontEnd&>(*terminal) : *unattended;
    tSignalAwareFrontEnd signalAware(front);
    Application().SetFrontEnd(&signalAware);
    if (unattended) SetMessageSink(unattended.get());
    int status = RunMainForm(arguments, unattended.get());
    Application().SetFrontEnd(nullptr);
    return status;
}
