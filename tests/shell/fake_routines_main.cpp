// The program with fakes in its routine table, for the tests that run it as a process. The
// first argument names what is put there; the rest of the command line goes to the program:
//   window          behind the button "* Inventura" (SKINV), the record window of the
//                   record-window tests over TEST.DTA of the data folder,
//                   made once and kept to the end of the run, as the program's data forms
//                   are, its order kept in TEST.idx (which the window writes when it closes);
//   writes          behind the same button, 1000 records written to WRITES.DTA with
//                   ProcessMessages after each, and SIGTERM sent to itself after the 500th;
//   waste           the steps of the waste chain, each saying its name as a message;
//   waste-question  the same, but the third step asks a question;
//   invoice-pick    behind SKINV, the pick of a received invoice as the journal editor will
//                   call it, then a message with the pairing datum it gave and the caption of
//                   field 34 of an issued invoice (the start-up's invoice options);
//   anything else   no fakes: the program as it is.
// The exit status also goes to the file RAVORO_TEST_STATUS names: a killed terminal takes the
// shell that would print it along.
#include "accounting/invoice_series.h"
#include "accounting/issued_invoices.h"
#include "accounting/received_invoice_series.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "shell/program.h"
#include "shell/routine_table.h"
#include "tests/framework/record_form_fixture.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {

TfTestForm& fTest() {
    static TfTestForm form;
    return form;
}

void ShowTestWindow() {
    fTest().Open("TEST.DTA", 1);
    fTest().ShowModal();
    fTest().CloseList();
}

void WriteThousandRecords() {
    tRecFile f;
    OpenRecFile(f, "WRITES.DTA", "O", sizeof(tTestRecord));
    for (int n = 1; n <= 1000; ++n) {
        tTestRecord record = TestRecord(FormatPicD("@@@@@", n), "Záznam"_cp, n);
        WriteRec(f, &record);
        if (n == 500) std::raise(SIGTERM);
        Application().ProcessMessages();
    }
    CloseRecFile(f);
}

void FakeWasteChain(bool asking) {
    tShellRoutines& r = ShellRoutines();
    auto say = [](const std::string& step) { Messages().ShowMessage("step " + step); };
    r.SortMunicipalities = [say] { return say("SortMunicipalities"), true; };
    r.PrepareClosingSnapshot = [say](const std::string& file) { return say("PrepareClosingSnapshot " + file), true; };
    r.PrepareWasteMovements = [say, asking](const std::string& closing, const std::string& mode) {
        say("PrepareWasteMovements '" + closing + "' '" + mode + "'");
        if (asking) Messages().AskYesNo("Pokračovat ?"_cp);
        return true;
    };
    r.SummarizeWasteMovements = [say] { return say("SummarizeWasteMovements"), true; };
    r.ResortWasteSummary = [say] { return say("ResortWasteSummary"), true; };
    r.PrintWasteReport = [say](const std::string& closing) { return say("PrintWasteReport " + closing), true; };
}

void PickAReceivedInvoice() {
    std::string pairing = "0000PR0001";
    PickReceivedInvoice(pairing);
    fOF().BrowseInvoices("OF0000.dta");
    std::string buyerCaption = fOF().FieldDescriptors.Field(34).Caption;
    CloseInvoiceFiles();
    Messages().ShowMessage("Párování "_cp + pairing + " " + buyerCaption);
}

}  // namespace

int main(int argc, char** argv) {
    std::string routine = argc > 1 ? argv[1] : "";
    if (routine == "window") ShellRoutines().SKINV = ShowTestWindow;
    if (routine == "writes") ShellRoutines().SKINV = WriteThousandRecords;
    if (routine == "invoice-pick") ShellRoutines().SKINV = PickAReceivedInvoice;
    if (routine == "waste" || routine == "waste-question") FakeWasteChain(routine == "waste-question");
    int status = RunRavoro(std::vector<std::string>(argv + std::min(argc, 2), argv + argc));
    if (const char* file = std::getenv("RAVORO_TEST_STATUS")) std::ofstream(file) << status << '\n';
    return status;
}
