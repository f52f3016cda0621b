#include "runtime/session.h"

#include "platform/clock.h"
#include "platform/io_error.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/share_table.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <cstring>
#include <fcntl.h>

std::array<uint16_t, kSessionWords> gSessionTable{};
std::string gSessionPinFirst;
std::string gSessionPinNow;
std::string gSessionPin;

namespace {

constexpr int kTableBytes = kSessionWords * 2;
// Another workstation holds either table only for one read; a busy table is retried with a
// pause, and given up after this many tries (the error is then raised).
constexpr int kSessionBusyTries = 50;
constexpr int kBusyPauseMs = 100;

// Opens UZIVATEL.tab for exclusive use. 0, 2 when it is missing, or the error number.
int OpenSessionTable(tHostFile& file, int flags) {
    for (int tries = 1;; ++tries) {
        int error = file.Open(DataPath("UZIVATEL.tab"), flags);
        if (error == 0) error = file.TryLock();
        if (error != kErrSharingViolation || tries >= kSessionBusyTries) return error;
        file.Close();
        TheClock().SleepMs(kBusyPauseMs);
    }
}

void SessionReadTable(const tHostFile& file) {
    uint8_t bytes[kTableBytes];
    std::size_t got = 0;
    if (int error = file.ReadAt(bytes, sizeof bytes, 0, got)) throw tIoError(error, "UZIVATEL.tab");
    if (got != sizeof bytes) throw tIoError(kErrReadPastEnd, "UZIVATEL.tab");
    for (int i = 0; i < kSessionWords; ++i) gSessionTable[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

// A new table: every word 0 but this user's, which is 99. Word 0 is never written, as a
// non-zero word 0 switches the check off for every user.
void CreateTable() {
    tHostFile file;
    int error = OpenSessionTable(file, O_RDWR | O_CREAT | O_EXCL);
    if (error == EEXIST) {
        // Another workstation created it meanwhile.
        if (OpenSessionTable(file, O_RDWR) == 0) return SessionReadTable(file);
    }
    if (error != 0) throw tIoError(error, "UZIVATEL.tab");
    gSessionTable.fill(0);
    if (gUserNo > 0 && gUserNo < kSessionWords) gSessionTable[gUserNo] = 99;
    uint8_t bytes[kTableBytes];
    for (int i = 0; i < kSessionWords; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(gSessionTable[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(gSessionTable[i] >> 8);
    }
    if (int writeError = file.WriteAt(bytes, sizeof bytes, 0)) throw tIoError(writeError, "UZIVATEL.tab");
}

}  // namespace

std::string ReadSessionPin() {
    tHostFile file;
    int error = OpenSessionTable(file, O_RDWR);
    if (error == kErrFileMissing)
        CreateTable();
    else if (error != 0)
        throw tIoError(error, "UZIVATEL.tab");
    else
        SessionReadTable(file);
    int word = gUserNo >= 0 && gUserNo < kSessionWords ? gSessionTable[gUserNo] : 0;
    return FormatPic("@@@@", word);
}

bool SessionPinCheckOff(int word) {
    tHostFile file;
    int error = OpenSessionTable(file, O_RDWR);
    if (error == kErrFileMissing) return false;  // ReadSessionPin creates it
    if (error != 0) throw tIoError(error, "UZIVATEL.tab");
    SessionReadTable(file);
    return word >= 0 && word < kSessionWords && gSessionTable[word] != 0;
}

bool SessionPinChanged() {
    if (SessionPinCheckOff(0)) return false;
    gSessionPinNow = ReadSessionPin();
    if (gSessionPinFirst.empty()) gSessionPinFirst = gSessionPinNow;
    return gSessionPinFirst != gSessionPinNow;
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
