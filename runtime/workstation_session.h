#pragma once
// Tells a lock of a running workstation from one that a crashed workstation left behind.
// Every workstation that holds a named lock in a folder holds, for the rest of its run, a read
// lock on its own byte of the folder's session file FOT.ses (the byte at the user code's two
// characters), and marks the byte 1. The system drops those locks with the process, however it
// ends; a clean end marks the byte 0 again when no other workstation of the same user holds it.
// A lock entry is stale when its user's byte is marked but held by nobody. The suite's other
// programs keep no byte: their entries are never taken for stale.
#include <string>

// Called once a lock of user (the code, 2 characters count) stands in folder. True when this
// process is the first of the user in the folder since a workstation of the same user ended
// without unlocking: the user's lock entries there are that workstation's, left behind. (A
// workstation of another user tells them by SessionGone; this user cannot, holding the byte.)
bool JoinFolderSession(const std::string& folder, const std::string& user);
// Whether the workstations of user that locked in folder have all gone without unlocking.
bool SessionGone(const std::string& folder, const std::string& user);
// Whether this process holds user's byte in the folder: it runs there as a workstation of that
// user, since it locked there. Another process of the user that shares its open session file
// (a child of it) would share its byte, and never count as gone.
bool HoldsSessionOf(const std::string& folder, const std::string& user);
// Notes in PROTOKOL.PRT that a lock of a workstation gone without unlocking was cleared.
void NoteStaleLock(const std::string& name, const std::string& mode, const std::string& user);
