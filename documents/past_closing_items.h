#pragma once
// fSKM, the item register of a past closing: the stock items of the closing's work copy
// =skM3.wrk (documents/past_closing_files.h) in a plain item window: the item editor's fields,
// none of the register's own keys (no stock card, reservations, re-sort, VAT renumbering or
// central view). The past closing's rows editor picks its items here; the open period's
// register fSK is never used for a past closing.
#include "stock/item_register.h"

TfSK& fSKM();

// Opens the window on gCurrentItemFile (the past closing's =skM3.wrk) on its last item. The
// valuation is the closing's, from =skM2.wrk; a closing kept at average prices also writes
// SKPRUM "A" into the data folder's master.job.
void SetUpPastClosingItems(TfSK& form);
