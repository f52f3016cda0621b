#include "runtime/workstation_session.h"

#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "runtime/protocol.h"

#include <fcntl.h>
#include <map>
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

}  // namespace

void JoinFolderSession(const std::string& folder, const std::string& user) {
    // By the host file: the program's name of a folder can come to name another one (a drive
    // mapped anew).
    auto key = std::make_pair(MapHostPath(folder + kFolderSessionFile), user.substr(0, 2));
    if (Joined().Files.count(key)) return;
    tHostFile file;
    int64_t offset = UserByte(user);
    if (file.Open(folder + kFolderSessionFile, O_RDWR | O_CREAT) != 0 ||
        ByteLock(file, offset, F_RDLCK, F_OFD_SETLKW) < 0 || file.WriteAt(&kRunning, 1, offset) != 0)
        return;
    Joined().Files.emplace(key, std::move(file));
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

void NoteStaleLock(const std::string& name, const std::string& mode, const std::string& user) {
    try {
        WriteProtocol("Zrušen zámek skončené stanice "_cp + name + " " + mode + " " + user.substr(0, 2));
    } catch (const tIoError&) {
        // Shown by WriteProtocol; the lock goes on.
    }
}
