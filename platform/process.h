#pragma once
// External programs start here, by argument vector and never through a shell. The child reads
// /dev/null, and its standard error goes to /dev/null: the terminal belongs to this program.
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts argv[0] (searched in PATH when it has no "/") with its standard output on outputFd,
// or on /dev/null when outputFd is -1, and its standard input on inputFd, or /dev/null when
// inputFd is -1. Returns 0 and the child's pid, or the errno of the failed start.
int SpawnProgram(const std::vector<std::string>& argv, pid_t& pid, int outputFd = -1, int inputFd = -1);

// Runs the program to its end and returns its standard output; nothing when it cannot start.
std::optional<std::string> RunProgramOutput(const std::vector<std::string>& argv);

// Writes bytes to the program's standard input; false when the program no longer reads them.
using tInputWriter = std::function<bool(const void* bytes, std::size_t size)>;

struct tProgramRun {
    int StartError = 0;  // errno of a failed start; the program did not run
    int ExitStatus = 0;  // the exit code, or 128 + the signal that ended it
    bool InputTaken = true;  // false when the program closed its input before all was written
    bool Succeeded() const { return StartError == 0 && ExitStatus == 0 && InputTaken; }
};

// Runs the program with an input pipe: feed(write) produces the whole input through write, then
// the pipe closes and the run is waited for. The input streams, so it need not fit in memory.
tProgramRun RunProgramWithInput(const std::vector<std::string>& argv,
                                const std::function<void(const tInputWriter& write)>& feed);

// Runs the program to its end, calling meanwhile() about every 100 ms of real time while it
// runs. withTerminal: it reads and writes this process's terminal; else it gets /dev/null.
tProgramRun RunProgramWaiting(const std::vector<std::string>& argv, bool withTerminal,
                              const std::function<void()>& meanwhile);
