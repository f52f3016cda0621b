/*
 * Holds the single pointer through which partners are scrambled; it starts at, and falls back on
 * nullptr to, an object that shows a message and returns false.
 */
#include "reports/partner_scrambling.h"

#include "platform/codepage.h"
#include "platform/messages.h"

namespace {

class tMissingPartnerScrambling : public tPartnerScrambling {
public:
    bool ScrambleAllPartners() override {
        Messages().ShowMessage("Šifrování ORG není k dispozici"_cp);
        return false;
    }
};

tMissingPartnerScrambling gMissing;
tPartnerScrambling* gScrambling = &gMissing;

}  // namespace

void SetPartnerScrambling(tPartnerScrambling* scrambling) { gScrambling = scrambling ? scrambling : &gMissing; }
tPartnerScrambling& PartnerScrambling() { return *gScrambling; }
