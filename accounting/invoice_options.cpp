/*
 * Fills the shared gInvoiceOptions, whose BuyerField later picks an invoice field's caption.
 */
#include "accounting/invoice_options.h"

#include "runtime/params.h"
#include "runtime/settings.h"

tInvoiceOptions gInvoiceOptions;

void LoadInvoiceOptions() {
    gInvoiceOptions.BuyerField = GetReg("OF.PAR", "Nakupci") == "ANO";
    LoadVatRates();
}
