#pragma once
// What runs killed before their renames leave beside the files they were rewriting: the
// temporaries of tReplacementFile (runtime/host_file.h), named after each file. The run that
// writes a file removes them under the lock that keeps every other writer of it out (its next
// run, RemoveReplacementLeftovers); at start-up they go wherever that lock can be had at once.
// A file another workstation holds keeps them: a run of it may be writing one of them now.
#include <functional>
#include <string>

// The temporaries of each file that matches mask (a data-file name or mask, as DataPath takes
// it, "=" for the start folder), for files that every run replaces while it holds them alone:
// removed while nobody else holds the file, taken exclusively for the moment. Never waits.
void RemoveLeftoversOfFreeFiles(const std::string& mask);
// The same for files written while their writer holds another file (a sort index, rebuilt
// while its record file is held): a temporary goes only while nobody holds that file either.
// heldWith gives its name in the same folder for a file's name; empty leaves the file's be.
void RemoveLeftoversOfFreeFiles(const std::string& mask, const std::function<std::string(const std::string&)>& heldWith);

// LockExclusive for a run that replaces the whole file: once the lock is held, the temporaries
// that an earlier replacement left when it was killed before its rename go, so that none
// outlives the file's next rewrite. False, nothing removed, while another user holds the file.
bool LockExclusiveForRewrite(const std::string& path);
