#pragma once
// The partner register lies above the report layer; the stored-reports list scrambles its marked
// records through this call, which the register installs. Until then the step says that it is
// not available and the other steps go on.
class tPartnerScrambling {
public:
    virtual ~tPartnerScrambling() = default;
    // Opens the partner register on org.dta and rewrites its marked records scrambled.
    virtual void ScrambleMarkedPartners() = 0;
};

// nullptr removes the installed implementation. The caller keeps ownership.
void SetPartnerScrambling(tPartnerScrambling* scrambling);
tPartnerScrambling& PartnerScrambling();
