/*
 * Keeps the register of fuzz targets, splits inputs into pieces and files, and runs the chosen
 * target on one input. Targets register from their constructors before main; LLVMFuzzerInitialize
 * or the driver then chooses one, and LLVMFuzzerTestOneInput needs that choice. Each run resets
 * the sandbox, installs a fixed clock and a recording message sink, calls the target, sorts out
 * its exceptions and finally checks the folders. Whatever is judged wrong ends in FuzzFinding,
 * which aborts the process.
 */
#include "tests/fuzz/fuzz_target.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/ui/headless.h"
#include "shell/program.h"
#include "tests/fuzz/fuzz_sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <typeinfo>

namespace {

// A static inside the function, because targets in other source files register during static
// initialisation, whose order between files is not fixed.
std::map<std::string, const tFuzzTarget*>& Targets() {
    static std::map<std::string, const tFuzzTarget*> targets;
    return targets;
}

const tFuzzTarget* gChosen = nullptr;
// Points at a local of LLVMFuzzerTestOneInput and is null between inputs.
tRecordingMessages* gInputMessages = nullptr;

// A window loop shows what a handler raised in a box: an I/O error is the program's way of
// telling the user, any other text is an internal exception that reached the user.
void WindowShowedError(const std::string& entry) {
    if (!entry.starts_with("error: Chyba ")) FuzzFinding("a window showed an internal error: " + entry);
}

}  // namespace

// There is one piece more than there are separators: "a\n~~\nb" gives "a" and "b", and an empty
// input gives one empty piece.
std::vector<std::string> FuzzPieces(std::string_view input) {
    std::vector<std::string> pieces;
    for (;;) {
        std::size_t at = input.find(kFuzzPieceSeparator);
        pieces.emplace_back(input.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        input.remove_prefix(at + kFuzzPieceSeparator.size());
    }
}

// "A.TXT\r\nxy" becomes the name "A.TXT" with the bytes "xy". A piece with no line end is dropped
// even when it holds text; a name with nothing after its line end gives an empty file.
std::vector<tFuzzFile> FuzzFiles(std::string_view input) {
    std::vector<tFuzzFile> files;
    for (std::string& piece : FuzzPieces(input)) {
        std::size_t end = piece.find('\n');
        if (end == std::string::npos) continue;
        std::string name = piece.substr(0, end);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) files.push_back({name, piece.substr(end + 1)});
    }
    return files;
}

// Valid only while a target runs; outside that the pointer is null.
tRecordingMessages& FuzzMessages() { return *gInputMessages; }

// The abort raises SIGABRT, on which the driver saves the current input.
void FuzzFinding(const std::string& what) {
    std::fprintf(stderr, "FUZZ FINDING in %s: %s\n", gChosen ? gChosen->Name : "?", what.c_str());
    std::abort();
}

// The register keeps the address, so a target has to live as long as the process. A second target
// of the same name replaces the first.
tFuzzTarget::tFuzzTarget(const char* name, tRun run) : Name(name), Run(std::move(run)) { Targets()[name] = this; }

const tFuzzTarget* FindFuzzTarget(const std::string& name) {
    auto found = Targets().find(name);
    return found == Targets().end() ? nullptr : found->second;
}

void ChooseFuzzTarget(const tFuzzTarget& target) { gChosen = &target; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tHeadless::UnexpectedError = WindowShowedError;
    // What the program installs at its start: the readers run with the same services.
    InstallStartUpServices();
    const char* name = std::getenv("RAVORO_FUZZ_TARGET");
    if (!name) return 0;  // the driver chooses
    const tFuzzTarget* target = FindFuzzTarget(name);
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", name);
        std::exit(2);
    }
    ChooseFuzzTarget(*target);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (!gChosen) {
        std::fprintf(stderr, "RAVORO_FUZZ_TARGET names no fuzz target\n");
        std::exit(2);
    }
    tFuzzSandbox& sandbox = FuzzSandbox();
    sandbox.Reset();
    {
        // The clock starts at the same moment for every input, so a result can't depend on the day
        // of the run.
        tVirtualClock clock{{2026, 3, 16, 9, 30, 0, 0}};
        tScopedClock scopedClock(clock);
        tRecordingMessages messages;
        gInputMessages = &messages;
        // Declared after messages and so destroyed before it: the sink never outlives the object
        // it writes to.
        tScopedMessageSink scopedMessages(messages);
        // The first two exceptions are normal ends of a run, and the folder check still follows
        // them.
        try {
            gChosen->Run(std::string(reinterpret_cast<const char*>(data), size));
        } catch (const tIoError&) {
            // the program's input/output error: the caller shows it
        } catch (const tFrontEndClosed&) {
            // a window wanted more keys than the target's script gives
        } catch (const std::exception& error) {
            FuzzFinding(std::string("an exception left the reader: ") + typeid(error).name() + ": " + error.what());
        }
        // Comes after the handlers, so a run cut short by an I/O error is logged too.
        if (std::getenv("RAVORO_FUZZ_LOG"))
            for (const std::string& entry : messages.Log) std::fprintf(stderr, "  %s\n", Cp1250ToUtf8(entry).c_str());
        gInputMessages = nullptr;
    }
    sandbox.CheckNothingWrittenOutside();
    return 0;
}
