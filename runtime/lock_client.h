#pragma once
// The client of the suite's lock server: one TCP connection for the run, one request text at a
// time, the reply taken as free text ("OK..." grants). The request carries no identifier, so a
// reply must never be taken for the answer of a later request, nor a request sent twice: a late
// reply is awaited on its own connection (in the waiting window, which the user may end), and
// unread input is dropped before each request.
//
// A lock is never held by two workstations, also across server restarts and lost connections.
// The client keeps the list of locks the server granted it; a new connection first takes them
// back, which the server grants only where nobody else can have had the lock since:
//   "Vrat"  the entry the ended connection left, which the server keeps for its grace after the
//           end (a later life of the server has no such entry);
//   "Obnov" that entry, or in the grace after the server's start the holder's word. The client
//           gives its word only within gLockServerLeaseMs of the last answer the server gave
//           while it held the locks (counted from that request's sending, on a clock that also
//           counts a suspended machine's sleep): no life of the server can have given the lock
//           to another before its grace had passed since that answer, and the life that takes
//           the word started within the lease of it; every server's grace being longer than the
//           lease, none did.
// A request that got no reply is no lock: where the server kept an entry of it for this
// workstation, it is taken back with "Vrat" and let go, never on the word. A lock whose reclaim
// is refused is lost: the run under it is interrupted as by a crash, and nothing more is written
// until the run has let its locks go (every write of the program asks LockServerWriteCheck
// first; its files' recovery is the crash recovery of the next run). A write comes within the
// lease of the server's last answer, or only after a keep-alive answered on a connection that
// holds the locks.
//
// One request at a time: while a request waits for its reply (in the waiting window, whose loop
// would run the program's timers), the timers are held back, so what a timer wants of the server
// comes after the reply.
#include <functional>
#include <optional>
#include <string>

extern std::string gLockServerAddress;  // host of the lock server; '' keeps the locks in FOT.tab
extern int gLockServerPort;             // 5050
extern int gLockServerReplyTimeoutMs;   // how long a reply is awaited before the waiting window shows
extern int gLockServerConnectTimeoutMs;
// A write without asking the server again comes at most this long after its last answer, and a
// reclaim on the workstation's word only as long; kept well below every server's grace (its
// default 30 s), as the time between the check and the write must fit in the difference.
extern int gLockServerLeaseMs;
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
// One "IfVolny", for a look that nobody asked for: none when the server did not answer (it cannot
// be reached, or the user left the wait for its reply), which is not asked again.
std::optional<std::string> ServerLockHolderIfAnswered(const std::string& folder, const std::string& name,
                                                      const std::string& user);
bool ServerLockExclusive(const std::string& folder, const std::string& name, const std::string& user);
// The user's workstations in the folder all ended without unlocking (their session bytes say
// so, and this one is the first again): a server that keeps locks after a disconnect releases
// what they left, as a share table's entries of theirs are freed. The user's locks on running
// connections stay; a server that does not know the request releases nothing.
void ServerReleaseGoneWorkstations(const std::string& folder, const std::string& user);

// Before every write of the program (the host-file layer asks): 0 when the locks this
// workstation holds on the server are still its own, or none are held; 33 (a lock violation)
// once one of them is lost, after the message, until the run has let them all go. Writes on
// other threads than the one that speaks to the server are the work of that thread's run and
// pass. May wait for the server in the waiting window.
// leaseLeftMs: the lease must still have that long to run, or it is renewed now (before a
// shared file's whole-file lock, so that the writes under it need not ask). mayAsk false: the
// server is never asked (under such a lock, where nothing may wait); a lease that would need
// it gives kErrLeaseLapsed.
int LockServerWriteCheck(int leaseLeftMs = 0, bool mayAsk = true);
// The server's address as the user is told it ("10.0.0.5:5050").
std::string LockServerPlace();

// For tests that stop the server at a given point of a run: called with each request text just
// before it is sent (replied false) and again once its reply has come (replied true), the
// reclaims of a new connection's recovery included. An empty function removes it.
using tLockExchangeHook = std::function<void(const std::string& request, bool replied)>;
void SetLockExchangeHook(tLockExchangeHook hook);

// Once the user has been told that a lock was lost (the one message), until the end of the
// connection: the run under the lock is over, and the program ends at its next wait for input.
bool LockServerLocksLost();
// Why the server refused the last request: another workstation holds the lock, or the server
// gives none now: it did not answer, or it is in the grace after its start, where it gives only
// the locks its workstations take back.
enum class tServerRefusal { Holder, NoAnswer, Restarting };
tServerRefusal LockServerRefusal();
