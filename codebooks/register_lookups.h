#pragma once
// The public registers a new partner is looked up in: the business register (a JSON service,
// by IČO) for name and address, and the VAT-payer register (a SOAP service) for the reliability
// status and the published bank account; and the business register's web page of a firm.
//
// Only a valid IČO (runtime/check_digits.h) goes into a request or an address. Answers stay in
// memory (at most 1 MiB), are parsed whole by real parsers, and count only when they hold what
// a found record holds; texts come back in code page 1250. The addresses are installation
// settings (AresUrl, AresWebUrl, DphUrl, DphNamespace, RegistrConnectMs, RegistrTimeoutMs).
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

#include <string>

extern const std::string kBadIco;           // "Chybné IČO"
extern const std::string kBadRegisterReply;  // "Chybná odpověď registru"
extern const std::string kNoConnection;      // "Chyba spojení"

struct tRegisterRecord {
    std::string Dic, TaxOffice, Country, Psc, Town, HouseNumber, Street, Name;
};

struct tVatPayerStatus {
    std::string BankCode, Status, Account;
    bool HasAccount = false;  // the register published an account
};

// Each shows its own failure ("Chybné IČO", the register's error text, "Chybná odpověď
// registru", "Chyba spojení") and returns false, leaving the out value as it was.
bool FetchRegisterRecord(const std::string& ico, tRegisterRecord& record);
bool CheckVatPayerReliability(const std::string& ico, tVatPayerStatus& status);

// The answers as the services give them: true with the values, else false with the text to
// show in message.
bool ParseRegisterRecord(long httpStatus, const std::string& body, tRegisterRecord& record, std::string& message);
bool ParseVatPayerStatus(long httpStatus, const std::string& body, tVatPayerStatus& status);

// The web page of the register with the query key set to the value (its blanks at the end
// dropped): '' when the key is "ico" and the value is no valid IČO ("Chybné IČO" is shown).
std::string RegisterPageUrl(const std::string& key, const std::string& value);
// Opens the page in the browser of a graphical session (xdg-open, not waited for); in a
// terminal alone it shows the address.
void ShowRegisterPage(const std::string& url);

// The small wait between tries: a borderless window that closes itself after the time (on the
// Clock) or at Esc.
class TfCekej : public tForm {
public:
    TfCekej();
    tTimer Timer1{100, false};
    bool Cancelled = false;
    void Wait(int milliseconds);
};

TfCekej& fCekej();
