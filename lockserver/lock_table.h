#pragma once
// The named locks the server holds for every workstation, and the request texts it answers:
// command + "<" + folder + ">" + 12-byte name + "#" + mode + "$" + 4-byte user, no terminator
// (the keep-alive is "Client<Vata>#$"). Replies are free text; "OK" grants.
//
// A lock is never held by two workstations, also when the server restarts or a connection is
// lost. The entries of an ended connection wait the grace for their holder's reclaim before they
// go (or for ever, where the server keeps them): "Vrat" (mode "R" or "W") takes such an entry of
// its user back, and nothing else. "Obnov" does that too, or in the grace after the server's
// start, when no other lock is granted, it takes the workstation's word that it held the lock:
// a workstation asks so only within its lease of the last answer of a server that held the lock,
// which no server's life can have given to another before the grace after that answer had
// passed (see runtime/lock_client.h). A reclaim that comes too late is refused: its workstation
// treats the run under the lock as interrupted.
//
// Requests come without a terminator, one after another on a connection; one ends with the four
// bytes of its user after the first "$" that makes the text before a whole request (a folder
// holds no ">", which no Windows name may, so no folder ends one early).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct tLockRequest {
    std::string Command, Folder, Name, Mode, User;
};

// Parsed from the right (user, "$", a mode of 0 or 1 byte, "#", the name, ">"), so a folder
// holding "<", ">", "#" or "$" stays whole. Empty when the text is not (yet) a whole request.
std::optional<tLockRequest> ParseLockRequest(std::string_view text);
// The length of the first whole request the text begins with; 0 when none is whole yet.
std::size_t WholeRequestLength(std::string_view text);

// The name of an "Odemkni" that releases every entry of its user in its folder whose connection
// ended: sent by a workstation that finds, by its session byte, that the user's workstations
// there all ended without unlocking. No file bears it; a server that does not know it releases
// nothing and answers "OK".
inline constexpr std::string_view kEveryGoneName = "*           ";

// The refusal of a lock other than a reclaim while the restarted server waits for its holders.
inline constexpr std::string_view kGraceRefusal = "Server ORVENA obnovuje zamky";
// The refusal of a reclaim: the lock may have been had by another since.
inline constexpr std::string_view kReclaimRefusal = "ERR zamek ztracen";

class tLockTable {
public:
    // Answers one request of a connection. inGrace: the server's start grace still runs.
    std::string Handle(const tLockRequest& request, int connection, bool inGrace = false);
    // Keeps the entries that a connection took for their holder's reclaim until the time given
    // (when the server releases them on disconnect); released at once without a grace.
    void ReleaseConnection(int connection, int64_t keptUntil = 0);
    // Drops the kept entries whose time has come; the earliest time still to come, or 0.
    int64_t ExpireKept(int64_t now);
    // Keeps them, as no connection's any more (when the server keeps them after a disconnect).
    void OrphanConnection(int connection);
    bool Holds(int connection) const;  // whether the connection took an entry that stands

    struct tEntry {
        std::string Folder, Name, User;
        char Mode;  // 'R' or 'W'
        int Connection;  // kGone once it ended
        int64_t KeptUntil = 0;  // an ended connection's entry waiting for its reclaim
    };
    static constexpr int kGone = -1;
    const std::vector<tEntry>& Entries() const { return Items; }

private:
    bool Same(const tEntry& entry, const tLockRequest& request) const {
        return entry.Folder == request.Folder && entry.Name == request.Name;
    }
    static std::string HolderText(const tEntry& entry);
    const tEntry* OtherHolder(const tLockRequest& request) const;

    std::string Lock(const tLockRequest& request, int connection);
    std::string Unlock(const tLockRequest& request);
    std::string Exclusive(const tLockRequest& request, int connection);
    std::string Reclaim(const tLockRequest& request, int connection, bool onWord);

    std::vector<tEntry> Items;
};
