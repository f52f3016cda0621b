#pragma once
// The program keeps Windows-style paths ("par\okna2.par", "D:\DATA\sk03.dta"); they become host
// paths only here, at the system call. A drive letter goes through the drive table, "\" becomes
// "/", and each existing name is found regardless of case (the exact spelling first), because
// the suite spells one file as sk03.dta in one place and SK03.DTA in another. A name that does
// not exist keeps the spelling the program gave, so new files are created as named. What a
// folder holds is remembered with the folder's modification time and read again once that
// changes, so that a name another workstation creates, renames or removes counts at once.
//
// The drive table is read from the file named by RAVORO_DRIVES (default /etc/ravoro/drives.conf):
// lines "D=/srv/orvena" (or "D:=/srv/orvena", the letter in either case, blanks around "=" and at
// the end ignored) map a drive letter to a host folder, "\=/srv/root" maps paths that begin
// with "\" but name no drive; lines starting with # are comments. Host folders are absolute:
// a relative one or "~" is refused, not guessed at. A drive the table does not list does not
// exist: every call on a path there fails (error 3) and its first use is reported by name. Only
// without a table file (the default one missing) does every drive map to "/".
// A file named by RAVORO_DRIVES that does not exist, and each line that cannot be used, is a
// problem the program reports at its start (DriveTableProblems) before it touches any file.
#include <cstdint>
#include <string>
#include <vector>

std::string MapHostPath(const std::string& programPath);   // code page 1250 in, UTF-8 out

void SetDriveRoot(char drive, const std::string& hostFolder);  // drive '\\' for drive-less roots
void LoadDriveTable(const std::string& settingsFile);
std::vector<std::string> DriveTableProblems();  // of the table in use; empty when it is sound
std::string DriveTableLetters();  // the drive letters the table names, A to Z in order
void ResetDriveTable();                                       // back to the settings file's table
// Changes with every change of the drive table: a host path kept from before may name a file
// of another folder.
int DriveTableVersion();
// Whether a file or folder whose modification time is modifiedNs (from the epoch), as just
// read, changed long enough ago that its next change, by any workstation, gets another
// modification time. File systems stamp changes with a clock that ticks in steps, so a change
// within the step of the one before leaves the time as it was: what is read of a file once its
// time has settled may be kept while the time stays, what was read before may not.
bool ChangeSettled(int64_t modifiedNs);
// Whether a program path names the same file whatever the current folder (a drive or "\").
bool IsAbsoluteProgramPath(const std::string& programPath);
