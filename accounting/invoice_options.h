#pragma once
// The options of the suite's invoicing module that this program follows where it reads the
// invoice files, read at start-up before anything else, together with the VAT rates: the rates
// must be set also where the settings loader does not run (no master.job in the start folder).

struct tInvoiceOptions {
    // OF.PAR Nakupci exactly "ANO": field 34 of an issued invoice holds the buyer.
    bool BuyerField = false;
};
extern tInvoiceOptions gInvoiceOptions;

// OF.PAR of the current folder, then the rates of master.job DAN1..DAN3 (the start folder's,
// else the data folder's). Shows nothing and writes nothing.
void LoadInvoiceOptions();
