#pragma once
// PROTOKOL.PRT in the data folder: one 80-byte record per event (a counted string of 79), so
// every workstation can see who opened, closed or posted what. All workstations append to it.
#include <string>

constexpr int kProtocolRecordBytes = 80;

extern bool gProtocolOn;          // off while a routine writes many records in a row
extern std::string gWorkstation;  // up to 4 characters; from master.job POCITAC when empty
extern std::string gEventLogPath;

// Date, time, workstation and user code: "14.12.26  9:05:03 PC01 07 ".
std::string ProtocolPrefix();
// Appends prefix + text, cut to 79 characters. An open failure is shown and raised as tIoError.
void WriteProtocol(const std::string& text);
void WriteEventLog(const std::string& text);  // the text log is never written

class tHostFile;
// Opens PROTOKOL.PRT for writing and takes the whole-file lock under which every line is
// appended; a cut of the protocol holds it from its copy to the replacement, so no line another
// workstation appends meanwhile is lost. 0 or the error number of the open.
int LockProtocolFile(tHostFile& file);
