#pragma once
// UZIVATEL.tab in the data folder: 100 little-endian words. Word 0 non-zero switches the
// session check off for everybody; word n is the session PIN that the suite's other programs
// write for user n. When this user's PIN changes, the session has ended and so does the program.
#include <array>
#include <cstdint>
#include <string>

class tIoError;

constexpr int kSessionWords = 100;
// The I/O error of a table shorter than its 200 bytes that holds more than the program could
// make again (another program's PINs): only the user can decide what it becomes.
constexpr int kErrSessionTableDamaged = 1002;

extern std::array<uint16_t, kSessionWords> gSessionTable;  // as last read
extern std::string gSessionPinFirst;  // the PIN seen at the first check ('' before it)
extern std::string gSessionPinNow;    // the PIN seen at the last check
extern std::string gSessionPin;       // this user's PIN at start, for messages and captions

// 4 digits; creates a missing UZIVATEL.tab, synced (the file, then its folder) before it is read
// again, and makes a short one whole where it holds nothing but what a new table holds.
std::string ReadSessionPin();
bool SessionPinCheckOff(int word);   // word of UZIVATEL.tab is not 0
bool SessionPinChanged();            // this user's PIN differs from the one of the first check
// What the user is told when the table cannot be read or made: the file, and what to do.
std::string SessionTableFailureText(const tIoError& error);
// The codes of the users holding entries in the data folder's share table, 2 characters each.
std::string LockingUsers();
