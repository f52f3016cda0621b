#pragma once
#include "production/header_row_pairs.h"

// The norms against their archived copy (rm01ho.dta / rm01ro.dta): report RM17 lists every
// norm that is new or changed since the archive was made, and the user may then make the
// current norms the archive. The first run only makes the archive.
void CompareNormsWithArchive();

// The switch that replaces the archive pair as one step: a crash never leaves the headers of
// one archive over the rows of another.
inline constexpr const char* kNormArchiveSwitch = "RMA";
// The archive as a norm pair of its own, replaced by that switch under the planning lock: looked
// up by halving over all its headers (it is a copy of the sorted norms), with no tail and no sort.
const tPair& NormArchivePair();
