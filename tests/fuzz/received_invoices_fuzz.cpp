// The suite's received-invoice files as its module, an older version or a damaged copy left them
// (the named pieces: series files "DFD....DTA", the series notes "DFPOZN.DTA", and "SICH", the
// order of the list in master.job): the one-time layout conversion, the list of series, and an
// invoice of the series chosen picked for a journal entry.
#include "accounting/received_invoice_series.h"
#include "accounting/received_invoices.h"
#include "runtime/master_job.h"
#include "tests/fuzz/fuzz_data_folder.h"
#include "tests/fuzz/fuzz_invoice_layouts.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"

#include <cctype>

namespace {

bool ReceivedFileName(const std::string& name) {
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.find('/') == std::string::npos && name != "." && name != ".." &&
           (upper.starts_with("DFD") || upper == "DFPOZN.DTA");
}

struct tReceivedWindowsClosed {
    ~tReceivedWindowsClosed() {
        fDFD().CloseList();
        fDFRady().CloseList();
    }
};

const tFuzzTarget kReceivedInvoicesTarget("received_invoices", [](const std::string& input) {
    WriteSmallDataFolder();
    WriteInvoiceLayouts();
    for (const tFuzzFile& file : FuzzFiles(input)) {
        if (ReceivedFileName(file.Name)) FuzzSandbox().Write(FuzzSandbox().Data / file.Name, file.Bytes);
        if (file.Name == "SICH") SetJobParam("SICH", file.Bytes);
    }
    tFuzzScreen screen;
    screen.Key(vkEnd).Key(vkEnter).Key(vkDown).Key(vkEnter);  // the last series, its second invoice
    tReceivedWindowsClosed closed;
    std::string pairing;
    PickReceivedInvoice(pairing);
});

}  // namespace
