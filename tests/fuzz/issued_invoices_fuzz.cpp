// The suite's issued-invoice files as its invoicing module, an older version or a damaged copy
// left them (the named pieces: invoice files "OF....dta", "ZF....dta", their VAT supplements
// "OFA....dta", and the series notes "ofcrp.dta"): the one-time layout conversions, the series
// table built from the files, and invoice numbers traced through it to their customers.
#include "accounting/invoice_series.h"
#include "codebooks/partners.h"
#include "tests/fuzz/fuzz_data_folder.h"
#include "tests/fuzz/fuzz_invoice_layouts.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"

#include <cctype>

namespace {

bool InvoiceFileName(const std::string& name) {
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.find('/') == std::string::npos && name != "." && name != ".." &&
           (upper.starts_with("OF") || upper.starts_with("ZF"));
}

struct tInvoiceFilesClosed {
    ~tInvoiceFilesClosed() {
        CloseInvoiceFiles();
        fRadyOF().CloseList();
        fOrg().CloseList();
    }
};

const tFuzzTarget kIssuedInvoicesTarget("issued_invoices", [](const std::string& input) {
    WriteSmallDataFolder();
    WriteInvoiceLayouts();
    for (const tFuzzFile& file : FuzzFiles(input))
        if (InvoiceFileName(file.Name)) FuzzSandbox().Write(FuzzSandbox().Data / file.Name, file.Bytes);
    tFuzzScreen screen;
    tInvoiceFilesClosed closed;
    TfRadyOF& series = fRadyOF();
    series.EditInvoiceSeries();
    OpenPartners("org.dta");
    TfOrg& partners = fOrg();
    for (const tInvoiceSeries& entry : series.Entries) {
        std::string last = entry.LastNumber.Get();
        CustomerPartnerField(last, partners);
        CustomerPartnerField(last.substr(0, 6) + "0001", partners);
    }
    CustomerPartnerField("0000000000", partners);
});

}  // namespace
