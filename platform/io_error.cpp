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
    return "Chyba " + std::to_string(error.Code) + " " + error.what();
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
    case ENOSPC:
    case EFBIG:
    case EIO:
        return kErrWriteFailure;
    default:
        return error;
    }
}
