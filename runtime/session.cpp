#include "runtime/session.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/share_table.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::array<uint16_t, kSessionWords> gSessionTable{};
std::string gSessionPinFirst;
std::string gSessionPinNow;
std::string gSessionPin;

namespace {

constexpr int kTableBytes = kSessionWords * 2;
constexpr const char* kTableName = "UZIVATEL.tab";
// Another workstation holds either table only for one read; a busy table is retried with a
// pause, and given up after this many tries (the error is then raised).
constexpr int kSessionBusyTries = 50;
constexpr int kBusyPauseMs = 100;
// What a table made by this program holds in a user's word: nothing, or its own 99.
constexpr uint16_t kMadeWord = 99;

// Opens UZIVATEL.tab for exclusive use. 0, 2 when it is missing, or the error number.
int OpenSessionTable(tHostFile& file, int flags) {
    for (int tries = 1;; ++tries) {
        int error = file.Open(DataPath(kTableName), flags);
        if (error == 0) error = file.TryLock();
        if (error != kErrSharingViolation || tries >= kSessionBusyTries) return error;
        file.Close();
        TheClock().SleepMs(kBusyPauseMs);
    }
}

void Raise(int error) {
    if (error != 0) throw tIoError(error, kTableName);
}

void WriteTable(const tHostFile& file) {
    uint8_t bytes[kTableBytes];
    for (int i = 0; i < kSessionWords; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(gSessionTable[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(gSessionTable[i] >> 8);
    }
    Raise(file.WriteAt(bytes, sizeof bytes, 0));
    if (::fsync(file.Descriptor()) != 0) Raise(ErrorNumberOfLastCall(file.HostPath()));
}

// The words of a table of size bytes (below 200) as this program would make them again, or
// false when it holds another program's PIN. Only what this program writes counts as its own:
// words of 0 and of 99.
bool Rebuilt(const uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0 && (i % 2 == 1 || bytes[i] != kMadeWord)) return false;
    std::size_t words = size / 2;
    gSessionTable.fill(0);
    for (std::size_t i = 0; i < words; ++i) gSessionTable[i] = bytes[2 * i];
    if (gUserNo > 0 && gUserNo < kSessionWords && static_cast<std::size_t>(gUserNo) >= words)
        gSessionTable[gUserNo] = kMadeWord;
    return true;
}

// The table into gSessionTable, under the exclusive use the caller holds. A table shorter than
// its 200 bytes (a power cut after its name reached the disk and before its bytes did, a cut
// copy) that holds nothing but what a new table holds is made whole again, as a new table would
// be; one that holds more is damaged.
void SessionReadTable(const tHostFile& file) {
    uint8_t bytes[kTableBytes] = {};
    std::size_t got = 0;
    Raise(file.ReadAt(bytes, sizeof bytes, 0, got));
    if (got < sizeof bytes) {
        if (!Rebuilt(bytes, got)) Raise(kErrSessionTableDamaged);
        return WriteTable(file);
    }
    for (int i = 0; i < kSessionWords; ++i) gSessionTable[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

// A new table: every word 0 but this user's, which is 99. Word 0 is never written, as a
// non-zero word 0 switches the check off for every user. It is on the disk, its name too,
// before anybody relies on it; a table that could not be written whole is not left behind.
void CreateTable() {
    tHostFile file;
    int error = OpenSessionTable(file, O_RDWR | O_CREAT | O_EXCL);
    if (error == EEXIST) {
        // Another workstation created it meanwhile.
        if (OpenSessionTable(file, O_RDWR) == 0) return SessionReadTable(file);
    }
    Raise(error);
    gSessionTable.fill(0);
    if (gUserNo > 0 && gUserNo < kSessionWords) gSessionTable[gUserNo] = kMadeWord;
    try {
        WriteTable(file);
        std::string host = file.HostPath();
        Raise(SyncHostFolder(HostFolderOf(host)));
    } catch (const tIoError&) {
        RemoveHostName(file.HostPath());
        throw;
    }
}

// Under the table's lock nothing waits (whole_file_lock.h): a write refused there for a
// lock-server lease that ran out is made again from a new read, once the lock was let go.
template <class tWork>
auto RunAgainAfterLapse(tWork work) {
    for (;;) {
        try {
            return work();
        } catch (const tIoError& error) {
            if (error.Code != kErrLeaseLapsed) throw;
        }
    }
}

std::string ReadSessionPinOnce() {
    tHostFile file;
    int error = OpenSessionTable(file, O_RDWR);
    if (error == kErrFileMissing)
        CreateTable();
    else if (error != 0)
        Raise(error);
    else
        SessionReadTable(file);
    int word = gUserNo >= 0 && gUserNo < kSessionWords ? gSessionTable[gUserNo] : 0;
    return FormatPic("@@@@", word);
}

bool SessionPinCheckOffOnce(int word) {
    tHostFile file;
    int error = OpenSessionTable(file, O_RDWR);
    if (error == kErrFileMissing) return false;  // ReadSessionPin creates it
    Raise(error);
    SessionReadTable(file);
    return word >= 0 && word < kSessionWords && gSessionTable[word] != 0;
}

}  // namespace

std::string ReadSessionPin() { return RunAgainAfterLapse(ReadSessionPinOnce); }

bool SessionPinCheckOff(int word) {
    return RunAgainAfterLapse([word] { return SessionPinCheckOffOnce(word); });
}

bool SessionPinChanged() {
    if (SessionPinCheckOff(0)) return false;
    gSessionPinNow = ReadSessionPin();
    if (gSessionPinFirst.empty()) gSessionPinFirst = gSessionPinNow;
    return gSessionPinFirst != gSessionPinNow;
}

std::string SessionTableFailureText(const tIoError& error) {
    std::string path = DataPath(kTableName);
    if (error.Code == kErrSessionTableDamaged)
        return "Tabulka relací "_cp + path +
               " je poškozená: ukončete ORVENU na všech stanicích a tabulku smažte, RAVORO ji založí znovu"_cp;
    if (error.Code == kErrWriteFailure) return "Disk je plný, "_cp + path + " nelze zapsat"_cp;
    return "Nelze číst "_cp + path + " - err " + IntToStrW(error.Code, 4);
}

std::string LockingUsers() {
    std::string folder = DataPath("");
    gLockFolder = folder;
    tHostFile table;
    int error = 0;
    for (int tries = 1;; ++tries) {
        error = OpenShareTable(table, folder);
        if (error != kErrSharingViolation || tries >= kSessionBusyTries) break;
        TheClock().SleepMs(kBusyPauseMs);
    }
    if (error != 0) throw tIoError(error, "FOT.tab");
    bool usable = false;
    error = ReadShareTable(table, usable);
    if (!usable) throw tIoError(error, "FOT.tab");
    std::string codes;
    for (const tShareEntry& entry : gShareTable) {
        if (IsFree(entry)) continue;
        std::string code = EntryUser(entry).substr(0, 2);
        bool known = false;
        for (std::size_t i = 0; i < codes.size(); i += 2) known = known || codes.compare(i, 2, code) == 0;
        if (!known) codes += code;
    }
    return codes;
}
