#pragma once
// External programs start here, by argument vector and never through a shell. The child reads
// /dev/null, and its standard error goes to /dev/null: the terminal belongs to this program.
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts argv[0] (searched in PATH when it has no "/") with its standard output on outputFd,
// or on /dev/null when outputFd is -1. Returns 0 and the child's pid, or the errno of the
// failed start.
int SpawnProgram(const std::vector<std::string>& argv, pid_t& pid, int outputFd = -1);

// Runs the program to its end and returns its standard output; nothing when it cannot start.
std::optional<std::string> RunProgramOutput(const std::vector<std::string>& argv);
