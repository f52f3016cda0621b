#include "runtime/protocol.h"

#include "platform/codepage.h"
#include "platform/clock.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/text_format.h"
#include "runtime/dates.h"
#include "runtime/users.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

bool gProtocolOn = true;
std::string gWorkstation;
std::string gEventLogPath;

namespace {

constexpr std::size_t kMaxText = kProtocolRecordBytes - 1;

std::string Record(const std::string& text) {
    std::string record(kProtocolRecordBytes, ' ');
    std::string cut = text.substr(0, kMaxText);
    record[0] = static_cast<char>(cut.size());
    record.replace(1, cut.size(), cut);
    return record;
}

// The time as the suite writes it: "H:MM:SS" with a blank before a one-digit hour.
std::string ProtocolTime() {
    tDateTime now = TheClock().Now();
    char text[16];
    std::snprintf(text, sizeof text, "%2d:%02d:%02d", now.Hour, now.Minute, now.Second);
    return text;
}

// Whether the open file is still the one the path names; a cut puts a new file in its place.
bool StillNamed(const tHostFile& file) {
    struct stat open {}, named {};
    return fstat(file.Descriptor(), &open) == 0 && stat(file.HostPath().c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

int LockProtocolFile(tHostFile& file) {
    for (;;) {
        if (int error = file.Open(DataPath("PROTOKOL.PRT"), O_RDWR | O_CREAT)) return error;
        file.WaitLock();  // a file system without locks appends unguarded, a lost lock refuses the write
        if (StillNamed(file)) return 0;
    }
}

std::string ProtocolPrefix() {
    if (gWorkstation.empty()) gWorkstation = GetJobParam("POCITAC");
    std::string user = gUserCode.empty() ? "  " : gUserCode;
    return WorkDate().substr(0, 8) + " " + ProtocolTime().substr(0, 8) + " " + gWorkstation.substr(0, 4) + " " +
           user + " ";
}

namespace {

// Appends the records under the whole-file lock, from the length's measurement to the write, so
// two of our workstations never write their lines into the same record, nor does one that finds
// the file new start it again over another's lines. Nothing under the lock waits
// (whole_file_lock.h): the messages come after it, and a write refused for a lease that ran out
// under it is made again from a new measurement. 0, or the error of the write (its open raises).
int AppendProtocolRecord(const std::string& prefix, const std::string& text) {
    for (;;) {
        tHostFile file;
        if (int error = LockProtocolFile(file)) {
            Messages().ShowMessage(UserPrefix() + "otvira protokol: - err " + IntToStrW(error, 6));
            throw tIoError(error, "PROTOKOL.PRT");
        }
        int64_t length = file.Size();
        std::string records;
        int error = 0;
        if (length < 2) {
            length = 0;
            error = file.Truncate(0);
            records = Record(prefix + " Prázdný protokol"_cp);
        }
        records += Record(prefix + text);
        int64_t end = length / kProtocolRecordBytes * kProtocolRecordBytes;
        if (error != kErrLeaseLapsed) error = file.WriteAt(records.data(), records.size(), end);
        if (error != kErrLeaseLapsed) return error;
    }
}

}  // namespace

void WriteProtocol(const std::string& text) {
    if (!gProtocolOn) return;
    if (int error = AppendProtocolRecord(ProtocolPrefix(), text))
        Messages().ShowMessage(UserPrefix() + "pis protokol: - err " + IntToStrW(error, 6));
}

void WriteEventLog(const std::string&) {}
