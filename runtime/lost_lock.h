#pragma once
// What the user is told when the lock server cannot give back a lock this workstation held:
// another workstation may have had it since, so the work under it stops where it stands, as a
// crash would stop it, and the program ends at its next wait for input, so that nothing more
// is written and the next start finishes or undoes that work as after a crash. One message
// says so and names the lock; a run whose work ends otherwise (a data copy, which leaves no
// half copy for a next start to finish) gives its own words for its lock.
#include <string>
#include <vector>

// The words for what becomes of the work under the lock of this name (the file name as
// locked, "KOPIE"), in place of the crash's.
void SetLostLockOutcome(const std::string& lockName, const std::string& outcome);
// The message: the server, the locks by their program paths, and what happens next.
std::string LostLockMessage(const std::string& serverPlace, const std::vector<std::string>& lockPaths);
