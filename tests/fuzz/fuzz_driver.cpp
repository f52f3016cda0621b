// The runner of the tests: a target over its committed corpus (the seeds and every input that
// once found a fault), then a fixed number of mutations of it, the same on every run:
//
//   ravoro_fuzz <target> <corpus folder or one input file> [mutations]
//
// An input that ends the process (a sanitizer report, a finding, a hang of more than
// kHangSeconds) is written to fuzz-<target>-<kind> in the current folder and shown escaped.
// libFuzzer's own runner takes its place for `make fuzz`.
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/stream_bytes.h"

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// Present where a sanitizer is linked in; an optimised build of the tests has no report to catch.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace {

constexpr unsigned kHangSeconds = 30;

std::string gTargetName;
const std::string* gCurrent = nullptr;

void KeepInput(const char* kind) {
    if (!gCurrent) return;
    std::string file = "fuzz-" + gTargetName + "-" + kind;
    std::ofstream(file, std::ios::binary) << *gCurrent;
    std::string shown;
    for (unsigned char c : gCurrent->substr(0, 2000)) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, c >= 32 && c < 127 && c != '\\' ? "%c" : "\\x%02x", c);
        shown += escaped;
    }
    std::fprintf(stderr, "\nThe input (%zu bytes) is kept in %s:\n\"%s\"\n", gCurrent->size(), file.c_str(), shown.c_str());
    gCurrent = nullptr;
    RemoveFuzzSandbox();
}

void OnSanitizerReport() { KeepInput("crash"); }

void OnAbort(int) {
    KeepInput("finding");
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void OnHang(int) {
    std::fprintf(stderr, "FUZZ FINDING in %s: the input ran longer than %u s\n", gTargetName.c_str(), kHangSeconds);
    KeepInput("hang");
    std::_Exit(1);
}

void RunOne(const std::string& input) {
    gCurrent = &input;
    ::alarm(kHangSeconds);
    LLVMFuzzerTestOneInput(reinterpret_cast<const unsigned char*>(input.data()), input.size());
    ::alarm(0);
    gCurrent = nullptr;
}

// splitmix64: the same numbers on every machine, seeded by the target's name.
class tRandom {
public:
    explicit tRandom(const std::string& seed) {
        for (char c : seed) State = (State ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    uint64_t Next() {
        uint64_t z = (State += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }

private:
    uint64_t State = 0xcbf29ce484222325ULL;
};

// What the readers' formats make special: separators, line ends, signs, path characters.
const std::vector<std::string> kTokens = {
    "\r\n", "\n", ";", "\t", "\"", " ", ":", ",", ".", "-", "0", "9", "\x1a", std::string(1, '\0'), "\xff",
    "\\", "/", "..\\", "C:", "*", "?", "999999999999", "~~", std::string(kFuzzPieceSeparator)};

std::string Mutate(std::string input, const std::vector<std::string>& corpus, tRandom& random) {
    for (std::size_t steps = 1 + random.Below(4); steps > 0; --steps) {
        std::size_t at = random.Below(input.size() + 1);
        switch (random.Below(7)) {
        case 0:
            if (!input.empty()) input[std::min(at, input.size() - 1)] ^= static_cast<char>(1u << random.Below(8));
            break;
        case 1:
            if (!input.empty()) input[std::min(at, input.size() - 1)] = static_cast<char>(random.Next());
            break;
        case 2:
            input.insert(at, kTokens[random.Below(kTokens.size())]);
            break;
        case 3:
            input.erase(at, 1 + random.Below(16));
            break;
        case 4: {  // a part of the input repeated
            std::size_t from = random.Below(input.size() + 1);
            input.insert(at, input.substr(from, 1 + random.Below(64)));
            break;
        }
        case 5: {  // a part of another input
            const std::string& other = corpus[random.Below(corpus.size())];
            input.insert(at, other.substr(random.Below(other.size() + 1), 1 + random.Below(64)));
            break;
        }
        default:
            input.resize(at);
            break;
        }
    }
    return input;
}

std::vector<std::string> ReadCorpus(const fs::path& place) {
    std::vector<fs::path> files;
    if (fs::is_directory(place)) {
        for (const auto& entry : fs::directory_iterator(place))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(place);
    }
    std::vector<std::string> corpus;
    for (const fs::path& file : files) corpus.push_back(ReadBytes(file));
    return corpus;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s <target> <corpus folder or input file> [mutations]\n", argv[0]);
        return 2;
    }
    gTargetName = argv[1];
    const tFuzzTarget* target = FindFuzzTarget(gTargetName);
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> corpus = ReadCorpus(argv[2]);
    if (corpus.empty()) {
        std::fprintf(stderr, "no input in %s\n", argv[2]);
        return 2;
    }
    long mutations = argc == 4 ? std::atol(argv[3]) : 0;
    LLVMFuzzerInitialize(&argc, &argv);
    ChooseFuzzTarget(*target);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(OnSanitizerReport);
    std::signal(SIGABRT, OnAbort);
    std::signal(SIGALRM, OnHang);
    auto started = std::chrono::steady_clock::now();
    for (const std::string& input : corpus) RunOne(input);
    tRandom random(gTargetName);
    for (long k = 0; k < mutations; ++k) RunOne(Mutate(corpus[random.Below(corpus.size())], corpus, random));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %zu inputs of the corpus and %ld mutations in %.1f s\n", argv[1], corpus.size(), mutations, seconds);
    return 0;
}
