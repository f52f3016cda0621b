#pragma once
// Fuzz targets: each hands one input of any bytes, as one or more files, to a reader of files
// that another program or another installation writes, in a sandbox whose folders are fresh
// for every input (fuzz_sandbox.h). What the reader must never do, it reports through
// FuzzFinding; a crash, a sanitizer report, a hang, an internal exception leaving the reader or
// a file written outside the sandbox's temporary folder is found by the entry around it.
//
// The entry is libFuzzer's (LLVMFuzzerTestOneInput): `make fuzz` links it with libFuzzer, the
// tests link it with fuzz_driver.cpp, which runs a target over its committed corpus and a
// fixed number of deterministic mutations of it.
//
// An input of several files is made of pieces, a line "~~" between two. A piece of a target
// that takes named files begins with the file's name on a line of its own.
#include "platform/messages.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kFuzzPieceSeparator = "\n~~\n";

std::vector<std::string> FuzzPieces(std::string_view input);

struct tFuzzFile {
    std::string Name;
    std::string Bytes;
};
// Each piece's first line (a CR before its LF dropped) is the name, the rest the bytes; pieces
// without a name are left out.
std::vector<tFuzzFile> FuzzFiles(std::string_view input);

// The messages of the input being run: what the user would have been shown, questions answered
// no. RAVORO_FUZZ_LOG=1 prints them after each input, to see what a reader made of a seed.
tRecordingMessages& FuzzMessages();

// The reader did what it must never do: the process aborts, and the runner keeps the input.
[[noreturn]] void FuzzFinding(const std::string& what);

class tFuzzTarget {
public:
    using tRun = std::function<void(const std::string& input)>;
    // Registers the target under its name, which is also the name of its corpus folder.
    tFuzzTarget(const char* name, tRun run);
    const char* const Name;
    const tRun Run;
};

const tFuzzTarget* FindFuzzTarget(const std::string& name);
// The target that LLVMFuzzerTestOneInput runs; under libFuzzer, RAVORO_FUZZ_TARGET names it.
void ChooseFuzzTarget(const tFuzzTarget& target);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size);
