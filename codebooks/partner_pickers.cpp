/*
 * Holds the one process-wide choice of picker lists, falling back to the code lists.
 */
#include "codebooks/partner_pickers.h"

#include "codebooks/partner_lists.h"

namespace {

tPartnerPickers* gPickers = nullptr;

}  // namespace

void SetPartnerPickers(tPartnerPickers* pickers) { gPickers = pickers; }
tPartnerPickers& PartnerPickers() { return gPickers ? *gPickers : CodeListPickers(); }
