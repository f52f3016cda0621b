// The pick of a received invoice in a real terminal, as the journal editor will offer it: the
// test build ravoro_fakes on the demo installation, its routine behind "* Inventura" standing in
// for the editor's menu entry, and OF.PAR in the start folder read at start-up.
#include "accounting/received_invoices.h"
#include "runtime/text_format.h"
#include "tests/record_bytes.h"
#include "tests/shell/demo_terminal_fixture.h"

#include <gtest/gtest.h>

namespace {

std::string SeriesFile(int count) {
    std::vector<tReceivedInvoice> invoices(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        tReceivedInvoice& invoice = invoices[static_cast<std::size_t>(n - 1)];
        invoice.Number.Set(FormatPic("@@@@", n));
        invoice.SupplierNumber.Set(Padded("VS" + std::to_string(n), 10));
        invoice.IssueDate.Set("010124");
        invoice.Firm.Set("Dodavatel " + std::to_string(n));
    }
    return Bytes(invoices);
}

class InvoicePickTerminalTest : public tDemoTerminalTest {};

TEST_F(InvoicePickTerminalTest, UpAndEnterInBothListsGiveThePairingDatum) {
    WriteBytes(Demo / "data" / "DFDA123.DTA", SeriesFile(7));
    WriteBytes(Demo / "data" / "DFDB001.DTA", SeriesFile(2));
    WriteBytes(Demo / "data" / "2011Konv.dta", "Konverze2014 : Ano\r\n");
    WriteBytes(Demo / "start" / "OF.PAR", "Nakupci : ANO\r\n");
    tTmux tmux("invoicepick");
    Start(tmux, "invoice-pick");
    ASSERT_TRUE(tmux.Click("Inventura")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Seznam řad faktur přijatých")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("B001")) << tmux.Screen();
    tmux.Send({"Up"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Dodavatel 7")) << tmux.Screen();
    tmux.Send({"Up"});
    tmux.Send({"Up"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Párování 00A1230005 Nákupce")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Párování", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    EXPECT_FALSE(fs::exists(Demo / "data" / "OFA0000.dta"));
    EXPECT_FALSE(fs::exists(Demo / "data" / "OF0000.dta"));
}

}  // namespace
