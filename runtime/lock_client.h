#pragma once
// The client of the suite's lock server: one TCP connection for the run, one request text at a
// time, the reply taken as free text ("OK..." grants). The request carries no identifier, so a
// reply must never be taken for the answer of a later request: unread input is dropped before
// each request and a connection that timed out is replaced.
#include <string>

extern std::string gLockServerAddress;  // host of the lock server; '' keeps the locks in FOT.tab
extern int gLockServerPort;             // 5050
extern int gLockServerReplyTimeoutMs;   // how long a reply is awaited
extern int gLockServerConnectTimeoutMs;
extern std::string gLockServerReply;    // the last reply, at most 255 bytes, or "ERR 50"

int ConnectLockServer();  // 0 (connected, or no server configured) or 99 after the message
void DisconnectLockServer();
// Sends one request and waits for its reply into gLockServerReply.
void LockServerRequest(const std::string& command, const std::string& folder, const std::string& name,
                       const std::string& mode, const std::string& user);
std::string LockRequestText(const std::string& command, const std::string& folder, const std::string& name,
                            const std::string& mode, const std::string& user);
// The keep-alive timer: sends "Client<Vata>#$" once its 10 seconds have passed since the
// connection or the last request switched it on. The main loop calls it now and then.
void LockServerTimer();

// Back ends of the lock operations (folder upper-cased with its "\", name of 12, user of 4).
void ServerLock(const std::string& folder, const std::string& name, const std::string& mode, const std::string& user);
void ServerUnlock(const std::string& folder, const std::string& name, const std::string& user);
std::string ServerLockHolder(const std::string& folder, const std::string& name, const std::string& user);
bool ServerLockExclusive(const std::string& folder, const std::string& name, const std::string& user);
