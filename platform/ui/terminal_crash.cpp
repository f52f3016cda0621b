#include "platform/ui/terminal_crash.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];

// What the handler reads. Arm writes them only while the handler is disarmed, so plain globals do.
struct sigaction gPrevious[kSignalCount];
bool gInstalled = false;
termios gShellModes;
bool gHaveShellModes = false;
char gReset[512];
std::size_t gResetLength = 0;
volatile sig_atomic_t gArmed = 0;

// Room for the handler when the crash is a stack overflow.
alignas(16) char gCrashStack[64 * 1024];

void OnCrash(int number, siginfo_t* info, void*) {
    if (gArmed) {
        gArmed = 0;
        for (std::size_t done = 0; done < gResetLength;) {
            ssize_t n = write(STDOUT_FILENO, gReset + done, gResetLength - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (gHaveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &gShellModes);
    }
    for (int i = 0; i < kSignalCount; ++i)
        if (kCrashSignals[i] == number) sigaction(number, &gPrevious[i], nullptr);
    // A signal another process or raise() sent comes again to the handler found before; a fault
    // of the processor comes again by itself when the faulting instruction runs once more.
    if (info == nullptr || info->si_code <= 0) raise(number);
}

void UseAlternateStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;  // a sanitizer's
    stack_t ours{};
    ours.ss_sp = gCrashStack;
    ours.ss_size = sizeof gCrashStack;
    sigaltstack(&ours, nullptr);
}

}  // namespace

tCrashHandback::tCrashHandback() {
    gHaveShellModes = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &gShellModes) == 0;
}

tCrashHandback::~tCrashHandback() {
    gArmed = 0;
    if (!gInstalled) return;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kCrashSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
}

void tCrashHandback::Arm(const std::string& reset) {
    gArmed = 0;
    gResetLength = std::min(reset.size(), sizeof gReset);
    std::memcpy(gReset, reset.data(), gResetLength);
    if (!gInstalled) {
        UseAlternateStack();
        struct sigaction action {};
        action.sa_sigaction = OnCrash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kSignalCount; ++i) sigaction(kCrashSignals[i], &action, &gPrevious[i]);
        gInstalled = true;
    }
    gArmed = 1;
}

void tCrashHandback::Disarm() { gArmed = 0; }
