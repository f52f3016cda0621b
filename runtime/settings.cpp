/*
 * Fills the program's global settings once at start, first from the installation file and then
 * from the suite's stores. LoadGlobalSettings takes the scramble key and the restriction list
 * through InstallationSetting, which reads the file at its first use and keeps the values;
 * LoadFromStores then fills the rest if there is a master.job. A failure that must stop the start
 * is shown as a message and thrown as tStartStopped. The message is in code page 1250, the text of
 * the exception in UTF-8.
 */
#include "runtime/settings.h"

#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/lock_client.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/protocol.h"
#include "runtime/session.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The key of every installation that does not set its own; changing it would make the
// scrambled data of such installations unreadable.
constexpr const char* kDefaultScrambleKey = "K4vR8mQ2zT7nW1pX6";
constexpr std::size_t kScrambleKeyLength = 17;
constexpr const char* kDefaultSettingsFile = "/etc/ravoro/ravoro.conf";

// Unset until the file has been read; an absent default file still leaves an empty map here, so it
// is not looked for again.
std::optional<std::map<std::string, std::string>> gInstallation;
bool gSettingsLoaded = false;

// A variable set to an empty text counts as not set, so the default file applies and may be
// absent.
std::string RequestedSettingsFile() {
    const char* file = std::getenv("RAVORO_SETTINGS");
    return file && *file ? file : std::string();
}

// A file the installation named must be there: running on with the built-in values (the
// built-in scramble key above all) would garble the installation's data.
std::map<std::string, std::string> ReadInstallationSettings() {
    std::string requested = RequestedSettingsFile();
    std::string file = requested.empty() ? kDefaultSettingsFile : requested;
    std::map<std::string, std::string> values;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (requested.empty() && errno == ENOENT) return values;
        std::string text = "Nelze číst nastavení instalace "_cp + Utf8ToCp1250(file) + " - err " +
                           IntToStrW(ErrorNumberFromErrno(errno, file), 4);
        Messages().ShowMessage(text);
        throw tStartStopped(Cp1250ToUtf8(text));
    }
    std::string line;
    while (std::getline(in, line)) {
        // Lines ending in CR LF are accepted; the CR would otherwise become the last character of
        // the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        // The split is at the first "=", so "A=b=c" gives A the value "b=c". Blanks on either side
        // are kept, and of two lines with the same name the later one counts.
        values[line.substr(0, equals)] = Utf8ToCp1250(line.substr(equals + 1));
    }
    return values;
}

// Gives an empty text when there is no data folder, without asking for a master.job.
std::string DataJob(const std::string& key) {
    std::string folder = DataPath("");
    return folder.empty() ? std::string() : GetJobParamIn(folder, key);
}

// A counted string of two: the value without blanks, its first two characters.
std::string TwoWithoutBlanks(const std::string& value) { return RemoveSpaces(value).substr(0, 2); }

std::string ZeroPaddedTwo(const std::string& value) { return PadStr(value.substr(0, 2), "P", "0", 2); }

// A single blank is enough here, while NotBlank needs something besides blanks.
bool NotEmpty(const std::string& value) { return !value.empty(); }

bool NotBlank(const std::string& value) { return !RemoveSpaces(value).empty(); }

// A setting of blank-separated prefixes, compared exactly against the key's first characters.
bool HasPrefixFrom(const std::string& key, const char* setting, const char* defaultPrefixes) {
    // A setting that is present but empty stays empty and turns the switch off for every firm; the
    // default list holds only when the file does not name the setting.
    std::string prefixes = InstallationSetting(setting, defaultPrefixes);
    for (std::size_t at = 0; at < prefixes.size();) {
        std::size_t end = prefixes.find(' ', at);
        if (end == std::string::npos) end = prefixes.size();
        // Two blanks in a row give an empty prefix, which would match every key, so it is skipped.
        // A key shorter than the prefix does not match it.
        if (end > at && key.compare(0, end - at, prefixes, at, end - at) == 0) return true;
        at = end + 1;
    }
    return false;
}

// Step 4. A master.job that cannot take the "01" (full, read-only) is written once only, so
// the start goes on with "01" rather than trying for ever.
void LoadUser() {
    gUserNo = StrToInt0(GetJobParam("UZIVATEL").substr(0, 2));
    gUserCode = FormatPic("@@", gUserNo);
    if (gUserCode != "00") return;
    try {
        SetJobParam("UZIVATEL", "01");
    } catch (const tIoError&) {
    }
    gUserNo = 1;
    gUserCode = "01";
}

// Only an empty value becomes CZK: "EU" is filled up to "EU ", and a value of blanks stays blank.
std::string CurrencyOf(const std::string& value) {
    return value.empty() ? std::string("CZK") : (value.substr(0, 3) + "   ").substr(0, 3);
}

// Step 12, by the folders themselves: two spellings of one folder are one folder, and two
// folders whose names differ only in case are two here. A wrong True switches every named
// lock off.
void LoadStartFolder() {
    // getcwd allocates the buffer itself, hence the free. On failure it gives null, the text stays
    // empty and the start folder becomes a single backslash.
    char* cwd = ::getcwd(nullptr, 0);
    std::string host = cwd ? cwd : "";
    std::free(cwd);
    std::string folder = Utf8ToCp1250(host);
    for (char& c : folder)
        if (c == '/') c = '\\';
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    gStartFolder = UpperCz(folder);
    std::string data = DataPath("");
    struct stat start {}, shared {};
    // The same device and inode mean the same folder. Without a data folder, or when either stat
    // fails, the result is false, which leaves the named locks on.
    gDataIsStartFolder = !data.empty() && ::stat(".", &start) == 0 &&
                         ::stat(MapHostPath(data).c_str(), &shared) == 0 && start.st_dev == shared.st_dev &&
                         start.st_ino == shared.st_ino;
}

// A session table that can be neither read nor made stops the start, saying which file and what
// to do: going on would let the watchdog end the program for a table it never read.
void LoadSessionPin() {
    try {
        gSessionPin = ReadSessionPin();
    } catch (const tIoError& error) {
        std::string text = SessionTableFailureText(error);
        Messages().ShowMessage(text);
        throw tStartStopped(Cp1250ToUtf8(text));
    }
}

// LoadUser must run before LoadSessionPin, because gUserNo chooses the word of the session table
// that is read. LoadSessionPin can stop the start, so it comes after the other values, and
// gJobCacheMode changes only once it has succeeded.
void LoadFromStores() {
    gEventLogPath = DataPath("PROTB.TXT");
    LoadUser();
    // The address is stored in two parameters, joined without a separator and cut to 16
    // characters.
    gLockServerAddress = (DataJob("SERVER1") + DataJob("SERVER2")).substr(0, 16);
    LoadVatRates();
    gLedgerYear = TwoWithoutBlanks(GetReg("UCPARAM.DTA", "UcRok"));
    gLedgerPeriod = TwoWithoutBlanks(GetReg("UCPARAM.DTA", "UcObd"));
    gBillions = NotBlank(GetReg("UCPARAM.DTA", "Miliardy"));
    gJobAcctPeriod = ZeroPaddedTwo(DataJob("UCDAT"));
    gJobAcctYear = ZeroPaddedTwo(DataJob("UCROK"));
    gEuroRate = StrToReal(GetReg("UCPARAM.DTA", "KursEU"));
    gEuroCurrency = GetReg("UCPARAM.DTA", "MenaEU").substr(0, 3);
    gCurrency = CurrencyOf(GetJobParam("MENA"));
    gArj64 = NotEmpty(GetReg("arj.par", "arj64EXE"));
    gCsvSemicolons = GetReg("sys.par", "stredniky") == "Ano";
    gLeftMargin = StrToInt0(GetJobParam("TAB"));
    gPageLines = StrToInt0(GetJobParam("LIMRAD"));
    if (gPageLines == 0) gPageLines = 64;
    // The firm name loses its accents and lower case here but the prefixes do not, so those in the
    // installation file must be written in plain capitals to match.
    std::string firmKey = UpperCz(StripAccents(GetJobParam("ZAK1")));
    gCustPrelk = HasPrefixFrom(firmKey, kPrelkPrefixesSetting, "PRELK KELBAN DRUSK");
    gCustRvz = HasPrefixFrom(firmKey, kRvzPrefixesSetting, "RVZ");
    LoadStartFolder();
    gScrambleOutput = NotEmpty(DataJob("GDPR"));
    gCashBookMode = NotEmpty(DataJob("FJ"));
    gVatRoundDown = NotEmpty(GetJobParam("DAN_DOLU"));
    gAveragePrices = NotEmpty(DataJob("SKPRUM"));
    gVatByFirmData = UpperCz(GetJobParam("FMA343")) == "A";
    gPrintNewPage = GetJobParam("NovyList") == "A";
    gPrinterPort = StrToInt0(GetJobParam("OB_PORT"));
    gPrintFix = GetReg("par\\okna2.par", "CencTisk") == "A";
    gPrintDpiX = gPrintDpiY = 300;
    gDiacriticsMode = RemoveSpaces(GetJobParam("DIAKTISK")) == "N" ? 5 : 0;
    gFirmName = FirmName();
    gWorkstation = GetJobParam("POCITAC").substr(0, 4);
    gInstallNo = StrToInt0(gWorkstation);
    gCodeListState.fill(0);
    gSessionPinMisses = 0;
    LoadSessionPin();
    // From here every lookup reads master.job again, so values that other programs and users
    // write are seen.
    gJobCacheMode = 0;
}

}  // namespace

bool gScrambleOutput = false;
std::string gScrambleKey = kDefaultScrambleKey;

// An empty key brings the default back rather than leaving gScrambleKey as it was. Keys that
// differ only after the 17th character are the same key.
void ApplyScrambleKeySetting(const std::string& configuredKey) {
    gScrambleKey = (configuredKey.empty() ? std::string(kDefaultScrambleKey) : configuredKey)
                       .substr(0, kScrambleKeyLength);
}

// Until LoadFromStores runs, these hold neutral values and not the defaults it applies: without a
// master.job gPageLines stays 0 instead of 64, and gCurrency stays empty instead of CZK.
double gDpiScale = 1.0;
double gVatRate1 = 0, gVatRate2 = 0, gVatRate3 = 0;
std::string gVatRateText1, gVatRateText2, gVatRateText3;
std::string gRestrictionAdmins;
std::string gLedgerYear, gLedgerPeriod;
bool gBillions = false;
std::string gJobAcctPeriod, gJobAcctYear;
double gEuroRate = 0;
std::string gEuroCurrency;
std::string gCurrency;
bool gArj64 = false;
bool gCsvSemicolons = false;
int gLeftMargin = 0;
int gPageLines = 0;
bool gCustPrelk = false, gCustRvz = false;
bool gCashBookMode = false;
bool gVatRoundDown = false;
bool gAveragePrices = false;
bool gVatByFirmData = false;
bool gPrintNewPage = false;
int gPrinterPort = 0;
bool gPrintFix = false;
int gPrintDpiX = 0, gPrintDpiY = 0;
int gDiacriticsMode = 0;
std::string gFirmName;
int gInstallNo = 0;
std::array<int, 100> gCodeListState{};
int gSessionPinMisses = 0;

// When the read throws, gInstallation stays unset and the next call tries the file again.
std::string InstallationSetting(const std::string& name, const std::string& defaultValue) {
    if (!gInstallation) gInstallation = ReadInstallationSettings();
    auto found = gInstallation->find(name);
    return found == gInstallation->end() ? defaultValue : found->second;
}

void LoadGlobalSettings() {
    if (gSettingsLoaded) return;
    // Set before the loading, so after a start stopped by an exception a second call returns at
    // once; ResetGlobalSettings clears it.
    gSettingsLoaded = true;
    // The installation file comes before the stores, so an unreadable one stops the start before
    // LoadUser or LoadSessionPin can write anything.
    ApplyScrambleKeySetting(InstallationSetting(kScrambleKeySetting, ""));
    gRestrictionAdmins = InstallationSetting(kRestrictionAdminsSetting, "");
    if (FileLength("master.job") >= 2) LoadFromStores();
}

void LoadVatRates() {
    gVatRate3 = StrToReal(GetJobParam("DAN3"));
    gVatRate1 = StrToReal(GetJobParam("DAN1"));
    gVatRate2 = StrToReal(GetJobParam("DAN2"));
    gVatRateText3 = FormatPic("##", gVatRate3);
    gVatRateText1 = FormatPic("##", gVatRate1);
    gVatRateText2 = FormatPic("##", gVatRate2);
}

double VatRate(const std::string& code) {
    double rate;
    // The codes win over rates of the same number: "2" gives gVatRate2, not 2 percent, while "21"
    // is read as 21.
    switch (StrToInt0(code)) {
    case 1: rate = gVatRate1; break;
    case 2: rate = gVatRate2; break;
    case 3: rate = gVatRate3; break;
    default: rate = StrToReal(code);
    }
    // The round trip through Real6 gives the rate the precision of a stored one, so it can be
    // compared with a rate read back from a record.
    return Real6(rate).ToDouble();
}

// The parts are joined without gaps, at most 8 characters from each: "ABC", "DEFGHIJK" and an
// empty third part give 11 characters and then 13 blanks.
std::string FirmName() {
    std::string name = GetJobParam("ZAK1").substr(0, 8) + GetJobParam("ZAK2").substr(0, 8) +
                       GetJobParam("ZAK3").substr(0, 8);
    return (name + std::string(24, ' ')).substr(0, 24);
}

// Keep this in step with the definitions above: a new global needs its initial value here too, or
// one test's setting would reach the next. Globals from other headers that the loader fills are
// cleared as well.
void ResetGlobalSettings() {
    // The next lookup asks for RAVORO_SETTINGS again, so a test can name another file.
    gInstallation.reset();
    gSettingsLoaded = false;
    gScrambleOutput = false;
    gScrambleKey = kDefaultScrambleKey;
    gDpiScale = 1.0;
    gVatRate1 = gVatRate2 = gVatRate3 = 0;
    gVatRateText1.clear(), gVatRateText2.clear(), gVatRateText3.clear();
    gRestrictionAdmins.clear();
    gLedgerYear.clear(), gLedgerPeriod.clear();
    gBillions = false;
    gJobAcctPeriod.clear(), gJobAcctYear.clear();
    gEuroRate = 0;
    gEuroCurrency.clear(), gCurrency.clear();
    gArj64 = gCsvSemicolons = false;
    gLeftMargin = gPageLines = 0;
    gCustPrelk = gCustRvz = gCashBookMode = gVatRoundDown = gAveragePrices = false;
    gVatByFirmData = gPrintNewPage = gPrintFix = false;
    gPrinterPort = gPrintDpiX = gPrintDpiY = gDiacriticsMode = gInstallNo = gSessionPinMisses = 0;
    gFirmName.clear();
    gCodeListState.fill(0);
    gEventLogPath.clear();
    gUserCode.clear();
    gUserNo = 0;
    gLockServerAddress.clear();
    gStartFolder.clear();
    gDataIsStartFolder = false;
    gWorkstation.clear();
    gSessionPin.clear();
}
