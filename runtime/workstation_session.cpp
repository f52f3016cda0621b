#include "runtime/workstation_session.h"

#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "runtime/protocol.h"

#include <fcntl.h>
#include <map>
#include <set>
#include <utility>

namespace {

const char* const kFolderSessionFile = "FOT.ses";

constexpr char kRunning = 1;

int64_t UserByte(const std::string& user) {
    std::string code = (user + "  ").substr(0, 2);
    return static_cast<unsigned char>(code[0]) * 256 + static_cast<unsigned char>(code[1]);
}

int ByteLock(const tHostFile& file, int64_t offset, short type, int command) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    return ::fcntl(file.Descriptor(), command, &lock) == 0 ? lock.l_type : -1;
}

// The session bytes this process holds, by folder and user; at a clean end each byte is
// marked 0 when this was the last workstation of the user in the folder.
class tJoinedSessions {
public:
    ~tJoinedSessions() {
        for (auto& [key, file] : Files) {
            int64_t offset = UserByte(key.second);
            if (ByteLock(file, offset, F_WRLCK, F_OFD_SETLK) < 0) continue;
            char idle = 0;
            file.WriteAt(&idle, 1, offset);
        }
    }
    std::map<std::pair<std::string, std::string>, tHostFile> Files;
};

tJoinedSessions& Joined() {
    static tJoinedSessions sessions;
    return sessions;
}

// Takes user's byte of the session file: alone first (a write lock, which fails while any
// workstation of the user runs), so that the mark left by one that ended without unlocking is
// seen by exactly one successor; then shared like every running workstation of the user.
bool TakeSessionByte(const tHostFile& file, int64_t offset, bool& previousGone) {
    previousGone = false;
    if (ByteLock(file, offset, F_WRLCK, F_OFD_SETLK) >= 0) {
        char mark = 0;
        std::size_t got = 0;
        previousGone = file.ReadAt(&mark, 1, offset, got) == 0 && got == 1 && mark == kRunning;
        return ByteLock(file, offset, F_RDLCK, F_OFD_SETLK) >= 0;
    }
    return ByteLock(file, offset, F_RDLCK, F_OFD_SETLKW) >= 0;
}

// True when this process holds user's byte of the folder's session file, from before or now;
// previousGone as JoinFolderSession returns it.
bool JoinByHostFile(const std::string& folder, const std::string& user, bool& previousGone) {
    previousGone = false;
    // By the host file: the program's name of a folder can come to name another one (a drive
    // mapped anew).
    auto key = std::make_pair(MapHostPath(folder + kFolderSessionFile), user.substr(0, 2));
    if (Joined().Files.count(key)) return true;
    tHostFile file;
    int64_t offset = UserByte(user);
    if (file.Open(folder + kFolderSessionFile, O_RDWR | O_CREAT) != 0 || !TakeSessionByte(file, offset, previousGone) ||
        file.WriteAt(&kRunning, 1, offset) != 0)
        return false;
    Joined().Files.emplace(key, std::move(file));
    return true;
}

}  // namespace

bool JoinFolderSession(const std::string& folder, const std::string& user) {
    // Asked at every lock: a folder joined since the drive table last changed is known by its
    // program name, without looking for its file.
    static std::set<std::pair<std::string, std::string>> joinedByName;
    static int version = DriveTableVersion();
    if (version != DriveTableVersion()) {
        joinedByName.clear();
        version = DriveTableVersion();
    }
    auto name = std::make_pair(folder, user.substr(0, 2));
    if (joinedByName.count(name)) return false;
    bool previousGone = false;
    if (JoinByHostFile(folder, user, previousGone) && IsAbsoluteProgramPath(folder)) joinedByName.insert(name);
    return previousGone;
}

bool SessionGone(const std::string& folder, const std::string& user) {
    tHostFile file;
    if (file.Open(folder + kFolderSessionFile, O_RDONLY) != 0) return false;
    int64_t offset = UserByte(user);
    char mark = 0;
    std::size_t got = 0;
    if (file.ReadAt(&mark, 1, offset, got) != 0 || got != 1 || mark != kRunning) return false;
    return ByteLock(file, offset, F_WRLCK, F_OFD_GETLK) == F_UNLCK;
}

bool HoldsSessionOf(const std::string& folder, const std::string& user) {
    return Joined().Files.count(std::make_pair(MapHostPath(folder + kFolderSessionFile), user.substr(0, 2))) > 0;
}

void NoteStaleLock(const std::string& name, const std::string& mode, const std::string& user) {
    try {
        WriteProtocol("Zrušen zámek skončené stanice "_cp + name + " " + mode + " " + user.substr(0, 2));
    } catch (const tIoError&) {
        // Shown by WriteProtocol; the lock goes on.
    }
}
