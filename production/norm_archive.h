#pragma once
// The norms against their archived copy (rm01ho.dta / rm01ro.dta): report RM17 lists every
// norm that is new or changed since the archive was made, and the user may then make the
// current norms the archive. The first run only makes the archive.
void CompareNormsWithArchive();

// The switch that replaces the archive pair as one step: a crash never leaves the headers of
// one archive over the rows of another.
inline constexpr const char* kNormArchiveSwitch = "RMA";
