#pragma once
// The named locks the server holds for every workstation, and the request texts it answers:
// command + "<" + folder + ">" + 12-byte name + "#" + mode + "$" + 4-byte user, no terminator
// (the keep-alive is "Client<Vata>#$"). Replies are free text; "OK" grants.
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

// The name of an "Odemkni" that releases every entry of its user in its folder whose connection
// ended: sent by a workstation that finds, by its session byte, that the user's workstations
// there all ended without unlocking. No file bears it; a server that does not know it releases
// nothing and answers "OK".
inline constexpr std::string_view kEveryGoneName = "*           ";

class tLockTable {
public:
    // Answers one request of a connection.
    std::string Handle(const tLockRequest& request, int connection);
    // Drops the entries that a connection took (when the server releases them on disconnect).
    void ReleaseConnection(int connection);
    // Keeps them, as no connection's any more (when the server keeps them after a disconnect).
    void OrphanConnection(int connection);
    bool Holds(int connection) const;  // whether the connection took an entry that stands

    struct tEntry {
        std::string Folder, Name, User;
        char Mode;  // 'R' or 'W'
        int Connection;  // kGone once it ended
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

    std::vector<tEntry> Items;
};
