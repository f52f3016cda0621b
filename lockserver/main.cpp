// lockserver [--address A] [--port P] [--keep-locks-on-disconnect] [--grace-seconds S]
// Holds the named locks of the suite's workstations. Listens on 127.0.0.1:5050 unless told
// otherwise; port 0 takes a free port. The listening address is printed on the first line.
// A workstation's locks go when its connection ends, unless --keep-locks-on-disconnect is
// given (--release-on-disconnect, the default, is still accepted). For the grace after a start
// or a lost connection, the workstations take back the locks they held, and only they; the
// grace is longer than the workstations' lease (see runtime/lock_client.h), or none.
#include "lockserver/lock_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

tLockServer* gServer = nullptr;
constexpr long kLeaseSeconds = 10;  // the workstations' (gLockServerLeaseMs)

void OnSignal(int) {
    if (gServer) gServer->Stop();
}

constexpr const char* kUsage =
    "usage: lockserver [--address A] [--port P] [--keep-locks-on-disconnect] [--grace-seconds S]\n"
    "  --address A                  the address or host name to listen on (127.0.0.1; ::1 for IPv6)\n"
    "  --port P                     the TCP port (5050); 0 takes a free one\n"
    "  --keep-locks-on-disconnect   a workstation's locks stay when its connection ends\n"
    "  --grace-seconds S            after the start and after a lost connection, the time (30 s)\n"
    "                               in which the workstations take back the locks they held:\n"
    "                               0, or longer than the workstations' lease of 10 s\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tLockServer::tOptions options;
    options.GraceMs = 30000;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (argument == "--address" && i + 1 < argc) {
            options.Address = argv[++i];
        } else if (argument == "--port" && i + 1 < argc) {
            char* end = nullptr;
            long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) return Usage();
            options.Port = static_cast<int>(port);
        } else if (argument == "--grace-seconds" && i + 1 < argc) {
            char* end = nullptr;
            long seconds = std::strtol(argv[++i], &end, 10);
            // Not longer than the workstations' lease, a grace could let a workstation take back
            // on its word a lock that another had after an earlier restart.
            if (*end != '\0' || seconds < 0 || (seconds > 0 && seconds <= kLeaseSeconds) || seconds > 3600)
                return Usage();
            options.GraceMs = seconds * 1000;
        } else if (argument == "--release-on-disconnect") {
            options.ReleaseOnDisconnect = true;
        } else if (argument == "--keep-locks-on-disconnect") {
            options.ReleaseOnDisconnect = false;
        } else {
            return Usage();
        }
    }
    tLockServer server(options);
    if (std::string failure = server.Listen(); !failure.empty()) {
        std::fprintf(stderr, "lockserver: %s\n", failure.c_str());
        return 1;
    }
    gServer = &server;
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    bool ipv6 = options.Address.find(':') != std::string::npos;
    std::printf("lockserver listening on %s%s%s:%d\n", ipv6 ? "[" : "", options.Address.c_str(), ipv6 ? "]" : "",
                server.Port());
    std::fflush(stdout);
    server.Run();
    return 0;
}
