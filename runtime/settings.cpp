#include "runtime/settings.h"

namespace {

// The key of every installation that does not set its own; changing it would make the
// scrambled data of such installations unreadable.
constexpr const char* kDefaultScrambleKey = "K4vR8mQ2zT7nW1pX6";
constexpr std::size_t kScrambleKeyLength = 17;

}  // namespace

bool gScrambleOutput = false;
std::string gScrambleKey = kDefaultScrambleKey;

void ApplyScrambleKeySetting(const std::string& configuredKey) {
    gScrambleKey = (configuredKey.empty() ? std::string(kDefaultScrambleKey) : configuredKey)
                       .substr(0, kScrambleKeyLength);
}

double gDpiScale = 1.0;
double gVatRate1 = 0, gVatRate2 = 0, gVatRate3 = 0;
std::string gVatRateText1, gVatRateText2, gVatRateText3;
std::string gRestrictionAdmins;
