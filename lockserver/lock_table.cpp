/*
 * Cuts request texts out of a byte stream and answers them from one flat list of entries, which is
 * scanned on every call. WholeRequestLength finds a request's end by trying ParseLockRequest on
 * longer prefixes, and Handle then picks the answer by command. When a connection ends, its
 * entries are dropped or marked kGone; Reclaim takes marked ones back and ExpireKept drops those
 * whose time is up. The list has no mutex, so calls must come from one thread.
 */
#include "lockserver/lock_table.h"

#include <algorithm>

namespace {

constexpr std::size_t kUser = 4;
constexpr std::size_t kName = 12;
const std::string_view kKeepAlive = "Client<Vata>#$";

}  // namespace

std::optional<tLockRequest> ParseLockRequest(std::string_view text) {
    if (text == kKeepAlive) return tLockRequest{"Client", "Vata", "", "", ""};
    std::size_t n = text.size();
    // The shortest request has 20 bytes: "<>", 12 of name, "#", "$" and 4 of user. There hash is
    // 14 and the ">" it needs stands at 14 - 12 - 1 = 1.
    if (n < kUser + 1 + 1 + kName + 1 + 1 || text[n - kUser - 1] != '$') return std::nullopt;
    tLockRequest request;
    request.User = std::string(text.substr(n - kUser));
    std::size_t hash = n - kUser - 2;  // where "#" stands with an empty mode
    auto closesFolderAt = [&](std::size_t hashAt) {
        return text[hashAt] == '#' && hashAt >= kName + 1 && text[hashAt - kName - 1] == '>';
    };
    if (!closesFolderAt(hash)) {
        if (hash < 1 || !closesFolderAt(hash - 1)) return std::nullopt;
        request.Mode = std::string(1, text[hash]);
        --hash;
    }
    std::size_t close = hash - kName - 1;
    // The first "<" ends the command, so any later one belongs to the folder.
    std::size_t open = text.find('<');
    if (open == std::string_view::npos || open >= close) return std::nullopt;
    request.Command = std::string(text.substr(0, open));
    request.Folder = std::string(text.substr(open + 1, close - open - 1));
    request.Name = std::string(text.substr(close + 1, kName));
    return request;
}

// The keep-alive has no user after its "$", so it is matched first. A "$" inside a folder makes a
// prefix that does not parse, and the search goes on to the next one.
std::size_t WholeRequestLength(std::string_view text) {
    if (text.substr(0, kKeepAlive.size()) == kKeepAlive) return kKeepAlive.size();
    // A "$" whose user is not whole yet ends nothing yet, nor does any later one.
    for (std::size_t dollar = text.find('$'); dollar != std::string_view::npos && dollar + kUser < text.size();
         dollar = text.find('$', dollar + 1))
        if (ParseLockRequest(text.substr(0, dollar + 1 + kUser))) return dollar + 1 + kUser;
    return 0;
}

// For a "W" entry of user "AB01" the reply is "W AB".
std::string tLockTable::HolderText(const tEntry& entry) {
    return std::string(1, entry.Mode) + " " + entry.User.substr(0, 2);
}

const tLockTable::tEntry* tLockTable::OtherHolder(const tLockRequest& request) const {
    for (const tEntry& entry : Items)
        if (Same(entry, request) && entry.User != request.User) return &entry;
    return nullptr;
}

// Reclaims are matched before the grace refusal, or no holder could get its lock back during the
// grace.
std::string tLockTable::Handle(const tLockRequest& request, int connection, bool inGrace) {
    if (request.Command == "Vrat") return Reclaim(request, connection, false);
    if (request.Command == "Obnov") return Reclaim(request, connection, inGrace);
    if (inGrace && (request.Command == "Zamkni" || request.Command == "Premkni")) return std::string(kGraceRefusal);
    if (request.Command == "Zamkni") return Lock(request, connection);
    if (request.Command == "Odemkni") return Unlock(request);
    if (request.Command == "IfVolny") {
        const tEntry* holder = OtherHolder(request);
        return holder ? HolderText(*holder) : "OK";
    }
    if (request.Command == "Premkni") return Exclusive(request, connection);
    if (request.Command == "Client") return "OK";
    return "ERR";
}

// Shared against any "W" on the name; exclusive against any entry, the same user's included.
std::string tLockTable::Lock(const tLockRequest& request, int connection) {
    bool exclusive = request.Mode == "W";
    for (const tEntry& entry : Items)
        if (Same(entry, request) && (exclusive || entry.Mode == 'W')) return HolderText(entry);
    // Repeated shared locks of one user add an entry each, and each needs its own unlock.
    Items.push_back({request.Folder, request.Name, request.User, exclusive ? 'W' : 'R', connection});
    return "OK";
}

std::string tLockTable::Unlock(const tLockRequest& request) {
    if (request.Name == kEveryGoneName) {
        std::erase_if(Items, [&](const tEntry& entry) {
            return entry.Folder == request.Folder && entry.User == request.User && entry.Connection == kGone;
        });
        return "OK";
    }
    auto found = std::find_if(Items.begin(), Items.end(), [&](const tEntry& entry) {
        return Same(entry, request) && entry.User == request.User;
    });
    // One entry goes per call, and "OK" is the answer even when none was found, so a repeated
    // unlock does no harm.
    if (found != Items.end()) Items.erase(found);
    return "OK";
}

std::string tLockTable::Exclusive(const tLockRequest& request, int connection) {
    if (const tEntry* holder = OtherHolder(request)) return HolderText(*holder);
    // Erased only after the check above, so a refused request leaves the user's shared entries
    // standing. Three "R" entries become a single "W", which one unlock frees.
    std::erase_if(Items, [&](const tEntry& entry) { return Same(entry, request) && entry.User == request.User; });
    Items.push_back({request.Folder, request.Name, request.User, 'W', connection});
    return "OK";
}

// The entry its ended connection left, or on the word in the start grace a free name: nobody
// else can have had it since. Anything else may have been another's meanwhile.
std::string tLockTable::Reclaim(const tLockRequest& request, int connection, bool onWord) {
    char mode = request.Mode == "W" ? 'W' : 'R';
    // A shared reclaim takes an exclusive entry back as shared: an exclusive turn whose reply
    // never came is undone, as its workstation knows nothing of it.
    for (tEntry& entry : Items)
        if (Same(entry, request) && entry.User == request.User && entry.Connection == kGone &&
            (entry.Mode == mode || entry.Mode == 'W')) {
            entry.Mode = mode;
            entry.Connection = connection;
            // Left set, this time would let ExpireKept drop the lock under its new connection.
            entry.KeptUntil = 0;
            return "OK";
        }
    if (!onWord) return std::string(kReclaimRefusal);
    // The user is not compared here: a "W" reclaim is refused even by the same user's own "R"
    // entry.
    for (const tEntry& entry : Items)
        if (Same(entry, request) && (mode == 'W' || entry.Mode == 'W')) return std::string(kReclaimRefusal);
    Items.push_back({request.Folder, request.Name, request.User, mode, connection});
    return "OK";
}

void tLockTable::ReleaseConnection(int connection, int64_t keptUntil) {
    if (keptUntil == 0) {
        std::erase_if(Items, [&](const tEntry& entry) { return entry.Connection == connection; });
        return;
    }
    for (tEntry& entry : Items)
        if (entry.Connection == connection) {
            // The connection number is a descriptor, which the system may give to the next client;
            // without this mark that client would pass for the holder.
            entry.Connection = kGone;
            entry.KeptUntil = keptUntil;
        }
}

// With entries kept until 30000 and 45000, a call at 30000 drops the first and returns 45000, the
// server's next time to wake. Entries with 0 are passed over.
int64_t tLockTable::ExpireKept(int64_t now) {
    std::erase_if(Items, [&](const tEntry& entry) { return entry.KeptUntil != 0 && entry.KeptUntil <= now; });
    int64_t next = 0;
    for (const tEntry& entry : Items)
        if (entry.KeptUntil != 0 && (next == 0 || entry.KeptUntil < next)) next = entry.KeptUntil;
    return next;
}

// KeptUntil stays 0, so these entries never expire by time.
void tLockTable::OrphanConnection(int connection) {
    for (tEntry& entry : Items)
        if (entry.Connection == connection) entry.Connection = kGone;
}

bool tLockTable::Holds(int connection) const {
    return std::any_of(Items.begin(), Items.end(), [&](const tEntry& entry) { return entry.Connection == connection; });
}
