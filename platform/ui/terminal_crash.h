#pragma once
// A crash while the program holds the terminal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) would
// leave the user's terminal raw: no echo, no line editing, the alternate screen still on. While
// armed, the first of these signals writes the given reset sequences and puts back the terminal
// modes the shell had, with async-signal-safe calls only, and then lets the signal do what it did
// before: the handler found at installation (a sanitizer's report, or the default: a core dump and
// the signal's exit status) takes it over. A stack overflow is caught too: the handler runs on an
// alternate stack when the thread has none of its own.
#include <string>

class tCrashHandback {
public:
    tCrashHandback();   // notes the terminal modes the shell left; make it before the terminal is taken
    ~tCrashHandback();  // the handlers found at installation come back
    tCrashHandback(const tCrashHandback&) = delete;
    tCrashHandback& operator=(const tCrashHandback&) = delete;

    // The terminal is the program's: a crash writes `reset` and restores the noted modes.
    void Arm(const std::string& reset);
    // The terminal is someone else's (an outside program runs) or already given back.
    static void Disarm();
};
