// A parameter text file (sys.par, okna2.par, UCPARAM.DTA...) as another workstation or program
// left it: any line ends, lines without a colon, blank slots, keys in any case or twice. A key
// the file did not hold reads back as stored, and the compaction keeps every value.
#include "runtime/params.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_target.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kParameterFile = "par\\sys.par";

// The keys of the file's first lines (the text before the colon less its last character) and
// a few the program asks for.
std::vector<std::string> KeysToTry(const std::string& content) {
    std::vector<std::string> keys{"stredniky", "Zdroj", "DiskBilaHmota"};
    std::size_t start = 0;
    for (int line = 0; line < 4 && start < content.size(); ++line) {
        std::size_t end = content.find_first_of("\r\n", start);
        std::string text = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::size_t colon = text.find(':');
        if (colon != std::string::npos && colon > 1) keys.push_back(text.substr(0, colon - 1));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return keys;
}

bool Mentions(const std::string& content, const std::string& upperKey) {
    std::string upper = content;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find(upperKey) != std::string::npos;
}

void StoreAndReadBack(const std::string& key, const std::string& value) {
    SetReg(kParameterFile, key, value);
    std::string read = GetReg(kParameterFile, key);
    if (read != value) FuzzFinding("parameter " + key + " stored as " + value + " reads " + read);
}

const tFuzzTarget kParameterFileTarget("parameter_file", [](const std::string& input) {
    FuzzSandbox().Write(FuzzSandbox().Start / "par" / "sys.par", input);
    std::vector<std::string> keys = KeysToTry(input);
    for (const std::string& key : keys) GetReg(kParameterFile, key);
    // Only the first 10000 lines take part in a change.
    bool fewLines = std::count(input.begin(), input.end(), '\n') + std::count(input.begin(), input.end(), '\r') < 9000;
    if (!fewLines) return;
    if (!Mentions(input, "ZFUZZ")) StoreAndReadBack("Zfuzz", "C:\\DATA\\");
    SetReg(kParameterFile, keys.back(), "A");
    SetReg(kParameterFile, "stredniky", "");
    std::vector<std::string> before;
    for (const std::string& key : keys) before.push_back(GetReg(kParameterFile, key));
    SetReg(kParameterFile, "", "");
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (GetReg(kParameterFile, keys[k]) != before[k]) FuzzFinding("the compaction changed parameter " + keys[k]);
});

}  // namespace
