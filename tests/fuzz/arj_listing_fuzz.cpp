// What the archiver lists of a packed copy ("arj v"), whatever archive it was given: the members'
// names and sizes as the restore reads them before it checks and unpacks anything.
#include "backup/archiver.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

const tFuzzTarget kArjListingTarget("arj_listing", [](const std::string& input) {
    std::vector<tArchiveMember> members;
    if (!ReadArchiveListing(input, members)) return;
    for (const tArchiveMember& member : members)
        if (member.Size < 0) FuzzFinding("a member of negative size: " + member.Name);
});

}  // namespace
