#include "platform/io_error.h"

#include "platform/codepage.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

bool ParentFolderExists(const std::string& hostPath) {
    auto slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) return true;
    std::string parent = slash == 0 ? "/" : hostPath.substr(0, slash);
    struct stat info {};
    return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string IoErrorText(const tIoError& error) {
    if (error.Code == kErrRecordLength) {
        // The file's own name: the folder is the installation's, which the user knows.
        std::string path = error.what();
        return "Chybná délka souboru "_cp + path.substr(path.find_last_of("\\:") + 1);
    }
    if (error.Code == kErrLockViolation) return LostLockErrorText(error.what());
    return "Chyba " + std::to_string(error.Code) + " " + error.what();
}

std::string LostLockErrorText(const std::string& path) {
    // The file's own name, never a host folder: the lock's message named what was lost.
    std::string name = path.substr(path.find_last_of("\\/:") + 1);
    if (path.find('/') != std::string::npos) name = Utf8ToCp1250(name);  // a host path's name
    return "Chyba 33: zámek, pod kterým se zapisovalo, byl ztracen, "_cp + (name.empty() ? "soubor" : name) +
           " se nezapsal"_cp;
}

int ErrorNumberFromErrno(int error, const std::string& hostPath) {
    switch (error) {
    case ENOENT:
        return hostPath.empty() || ParentFolderExists(hostPath) ? kErrFileMissing : kErrFolderMissing;
    case ENOTDIR:
        return kErrFolderMissing;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return kErrAccessDenied;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
        return kErrSharingViolation;
    case ENOLCK:
        return kErrLockViolation;
    case ETIME:  // set by the host-file layer alone, for kErrLeaseLapsed; no file call gives it
        return kErrLeaseLapsed;
    case ENOSPC:
    case EFBIG:
    case EIO:
        return kErrWriteFailure;
    default:
        return error;
    }
}
