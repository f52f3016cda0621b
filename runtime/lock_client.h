#pragma once
// The client of the suite's lock server: one TCP connection for the run, one request text at a
// time, the reply taken as free text ("OK..." grants). The request carries no identifier, so a
// reply must never be taken for the answer of a later request, nor a request sent twice: a late
// reply is awaited on its own connection (in the waiting window, which the user may end), and
// unread input is dropped before each request. The client keeps the list of locks the server
// granted it; when a connection is lost, the new one first clears every name concerned on the
// server and takes those locks again, whether the server dropped or kept the old entries.
#include <string>

extern std::string gLockServerAddress;  // host of the lock server; '' keeps the locks in FOT.tab
extern int gLockServerPort;             // 5050
extern int gLockServerReplyTimeoutMs;   // how long a reply is awaited before the waiting window shows
extern int gLockServerConnectTimeoutMs;
extern std::string gLockServerReply;    // the last reply, at most 255 bytes, or "ERR 50"

// 0 (connected, already connected, or no server configured) or 99 after the message.
int ConnectLockServer();
void DisconnectLockServer();  // the end of the run: the server lets the locks go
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
// The user's workstations in the folder all ended without unlocking (their session bytes say
// so, and this one is the first again): a server that keeps locks after a disconnect releases
// what they left, as a share table's entries of theirs are freed. The user's locks on running
// connections stay; a server that does not know the request releases nothing.
void ServerReleaseGoneWorkstations(const std::string& folder, const std::string& user);
