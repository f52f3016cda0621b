// The partner lists that other programs export as CSV, taken into the partner register by its
// two service imports (pieces: the first for the one of names and addresses in one column, the
// second for the one with column titles in code page 852), each over a register of one partner.
#include "codebooks/partners.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_screen.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

std::string OnePartner() {
    tPartner partner{};
    partner.Number = 1;
    partner.Adr1.Set(std::string(30, 'F'));
    return {reinterpret_cast<const char*>(&partner), sizeof partner};
}

void Import(const std::string& csv, void (TfOrg::*import)(const std::string&)) {
    tFuzzSandbox& box = FuzzSandbox();
    box.Write(box.Data / "org.dta", OnePartner());
    box.Write(box.Data / "org.csv", csv);
    tFuzzScreen screen;
    TfOrg form;
    form.OpenPartners("org.dta");
    (form.*import)("D:\\DATA\\org.csv");
    form.CloseList();
}

const tFuzzTarget kPartnerCsvTarget("partner_csv", [](const std::string& input) {
    std::vector<std::string> pieces = FuzzPieces(input);
    pieces.resize(2);
    Import(pieces[0], &TfOrg::ImportOrlinaFile);
    Import(pieces[1], &TfOrg::ImportQuarnFile);
});

}  // namespace
