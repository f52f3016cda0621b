#pragma once
// The waste-code names of koodp.dta and the handling-method descriptions of zpnak.dta, kept in
// key order by their editors and read whole under a shared lock for one report run. A list
// missing or shorter than 2 bytes gives blank names; one that is not whole records is named and
// gives none.
#include "runtime/record_file.h"
#include "waste/waste_records.h"

#include <string>
#include <vector>

class tWasteCodeLists {
public:
    // False when a list could not be read as it stands (the open said why).
    bool Open(bool handlingMethods);
    void Close();
    std::string WasteCodeName(const std::string& code) const;  // 30 characters
    // handling code (4) + direction ("1" receipts, "2" issues); 50 characters
    std::string HandlingDescription(const std::string& key) const;
    bool HasWasteCode(const std::string& code) const;
    bool HasHandlingMethod(const std::string& key) const;

private:
    int FindCode(const std::string& code) const;
    int FindMethod(const std::string& key) const;
    tRecFile CodeFile, MethodFile;
    std::vector<tWasteCode> Codes;
    std::vector<tHandlingMethod> Methods;
};
