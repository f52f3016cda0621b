#pragma once
// The partner register lies above the report layer; the stored-reports list scrambles the
// partners through this call, which the register installs, before either of its commands turns
// scrambling on. Until then the step says that it is not available and stops the action.
class tPartnerScrambling {
public:
    virtual ~tPartnerScrambling() = default;
    // Stores every partner of org.dta that is stored in plain scrambled, whether scrambling is on
    // or not; scrambled ones stay as they are. False, with the message shown, when the file
    // could not be had alone or written: scrambling must not be turned on over partners stored
    // in plain.
    virtual bool ScrambleAllPartners() = 0;
};

// nullptr removes the installed implementation. The caller keeps ownership.
void SetPartnerScrambling(tPartnerScrambling* scrambling);
tPartnerScrambling& PartnerScrambling();
