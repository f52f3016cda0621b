#pragma once
// Program-wide settings that the start-up loader fills and every subsystem reads.
//
// Two sources: the installation settings file of the host (named by RAVORO_SETTINGS, default
// /etc/ravoro/ravoro.conf beside the drive table; "Name=value" lines in UTF-8, "#" comments),
// which holds what an installation decides once for all its workstations, and the suite's own
// stores (master.job, the parameter files, UZIVATEL.tab), read by LoadGlobalSettings.
// Globals owned by other concepts stay in their headers (gUserCode in users.h, gWorkstation
// and gEventLogPath in protocol.h, gLockServerAddress in lock_client.h, gStartFolder in
// folders.h, gSessionPin in session.h).
#include <array>
#include <stdexcept>
#include <string>

// Report lines, fixed-width line files and picture copies are written scrambled
// (master.job GDPR of the data folder not empty).
extern bool gScrambleOutput;

// The key of the scrambled output. All workstations of an installation must use the same key,
// and it must not change while scrambled data exist. It is a setting of the installation,
// never shown or logged.
extern std::string gScrambleKey;

// Name of the installation setting that holds the scramble key; empty or missing keeps the
// built-in default.
inline constexpr const char* kScrambleKeySetting = "ScrambleKey";

// Takes the key from the installation's setting; the scrambler works with its first
// 17 characters.
void ApplyScrambleKeySetting(const std::string& configuredKey);

// Pixel sizes of the text windows are multiplied by it (1.25 on a 120-dpi screen).
extern double gDpiScale;

// The VAT rates of codes 1, 2 and 3 in percent, and each rate laid out by the picture "##".
extern double gVatRate1, gVatRate2, gVatRate3;
extern std::string gVatRateText1, gVatRateText2, gVatRateText3;

// The user codes (separated by blanks or commas) that may lift the restrictions an
// installation set for its users: the editor of forbidden menu lines and of forbidden options.
// Empty lets every user do it.
extern std::string gRestrictionAdmins;
inline constexpr const char* kRestrictionAdminsSetting = "SpravciOmezeni";

// Firm-name prefixes (blank-separated) of the two customer switches below.
inline constexpr const char* kPrelkPrefixesSetting = "PrelkFirmPrefixes";
inline constexpr const char* kRvzPrefixesSetting = "RvzFirmPrefixes";

extern std::string gLedgerYear, gLedgerPeriod;      // UCPARAM.DTA UcRok, UcObd: 2 characters
extern bool gBillions;                              // UCPARAM.DTA Miliardy not blank
extern std::string gJobAcctPeriod, gJobAcctYear;    // data folder's master.job UCDAT, UCROK: "07"
extern double gEuroRate;                            // UCPARAM.DTA KursEU
extern std::string gEuroCurrency;                   // UCPARAM.DTA MenaEU, 3 characters
extern std::string gCurrency;                       // master.job MENA: 3 characters, "CZK" when empty
extern bool gArj64;                                 // the backup uses the 64-bit archiver
extern bool gCsvSemicolons;                         // a one-column list (a CSV line) shows ";" as blanks
extern int gLeftMargin;                             // blanks before every printed line
extern int gPageLines;                              // lines of a printed page
// Customer switches: partners' VAT numbers are kept exactly as typed (Prelk); the accounting
// journal's variant (Rvz).
extern bool gCustPrelk, gCustRvz;
extern bool gCashBookMode;                          // a cash book instead of double-entry accounts
extern bool gVatRoundDown;                          // VAT amounts are rounded down
extern bool gAveragePrices;                         // stock valued at average prices
extern bool gVatByFirmData;
extern bool gPrintNewPage;                          // a printed list's first page starts with a form feed
extern int gPrinterPort;                            // parallel port of the raw printer set-up output
extern bool gPrintFix;                              // the alternative printer set-up path
extern int gPrintDpiX, gPrintDpiY;                  // assumed until a print measures the printer
extern int gDiacriticsMode;                         // 5: printed report lines lose their accents
extern std::string gFirmName;                       // 24 characters, for report headings
extern int gInstallNo;                              // number of the workstation (POCITAC)
extern std::array<int, 100> gCodeListState;         // [1..99]: 0 = that code-list window is not open
extern int gSessionPinMisses;

// The start cannot go on; what() holds the message the user was shown.
class tStartStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value of the installation settings file (code page 1250), or defaultValue when the file
// does not name it. Values are secrets as far as the program knows: never shown or logged.
// Reads the file at the first call; throws tStartStopped when a file named by RAVORO_SETTINGS
// is missing or unreadable (only the default path may be absent).
std::string InstallationSetting(const std::string& name, const std::string& defaultValue);

// Fills every global above from the stores; once per process, a second call does nothing.
// Without a master.job of at least 2 bytes in the start folder only the installation settings
// are taken. A session table (UZIVATEL.tab) that can be neither read nor made throws
// tStartStopped, after its message.
void LoadGlobalSettings();
// master.job DAN3, DAN1, DAN2 into the rates and their texts.
void LoadVatRates();
// The rate of a VAT rate code: "1", "2", "3" give the three rates, any other text is read as the
// rate itself; kept to what a record stores of it (a Real6).
double VatRate(const std::string& code);
// master.job ZAK1 + ZAK2 + ZAK3 in 24 characters.
std::string FirmName();

// Tests only: every global back to its initial value, the installation settings file to be
// read again, the loader to run again.
void ResetGlobalSettings();
