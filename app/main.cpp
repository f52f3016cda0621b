/*
 * Passes the arguments after the program name to RunRavoro and exits with its result.
 */
#include "shell/program.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return RunRavoro(std::vector<std::string>(argv + 1, argv + argc));
}
