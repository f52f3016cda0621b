#include "framework/data_file.h"

#include "platform/io_error.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <fcntl.h>

int OpenDataFileShared(tHostFile& file, const std::string& path, bool& created) {
    created = false;
    int error = file.Open(path, O_RDWR);
    if (error != kErrFileMissing) return error;
    // Exclusive creation: a file another workstation has just created is opened, not replaced.
    error = file.Open(path, O_RDWR | O_CREAT | O_EXCL);
    if (error == 0) {
        created = true;
        return 0;
    }
    return file.Open(path, O_RDWR);
}

std::string AppendCounterKey(const std::string& dataFileName) {
    std::string key = UpperCz(dataFileName.substr(0, dataFileName.find('.')));
    return key.substr(0, 8);
}

namespace {

std::string DataFolder() { return DataPath(""); }

}  // namespace

int ReadAppendCounter(const std::string& key) { return StrToInt0(GetJobParamIn(DataFolder(), key)); }

int RaiseAppendCounter(const std::string& key) {
    int count = ReadAppendCounter(key) + 1;
    SetJobParamIn(DataFolder(), key, FormatPicD("#####", count));
    return count;
}

void ClearAppendCounter(const std::string& key) { SetJobParamIn(DataFolder(), key, ""); }

// "+" and the file name in the file's folder: no data file is named so, and the share table
// keeps 12 characters of it, which still tells the files of one folder apart in practice.
std::string AppendLockName(const std::string& dataFilePath) {
    std::size_t cut = dataFilePath.find_last_of('\\');
    std::size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
    return dataFilePath.substr(0, nameStart) + "+" + dataFilePath.substr(nameStart);
}

tRecordWriteLock::tRecordWriteLock(const std::string& dataFilePath) : Name(AppendLockName(dataFilePath)) {
    LockFile(Name, "W");
}

tRecordWriteLock::~tRecordWriteLock() { UnlockFile(Name); }
