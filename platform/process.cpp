#include "platform/process.h"

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int SpawnProgram(const std::vector<std::string>& argv, pid_t& pid, int outputFd) {
    if (argv.empty()) return EINVAL;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// The output goes through an unlinked temporary file rather than a pipe: a server the program
// leaves running (tmux starts one) keeps the descriptors it inherited, and a pipe would never end.
std::optional<std::string> RunProgramOutput(const std::vector<std::string>& argv) {
    FILE* out = std::tmpfile();
    if (!out) return std::nullopt;
    pid_t pid = 0;
    if (SpawnProgram(argv, pid, fileno(out)) != 0) {
        std::fclose(out);
        return std::nullopt;
    }
    waitpid(pid, nullptr, 0);
    std::rewind(out);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
    std::fclose(out);
    return text;
}
