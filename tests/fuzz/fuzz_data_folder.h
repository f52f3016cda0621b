#pragma once
// A small data folder of the built-in copy set, for the targets that copy or restore it.
#include "runtime/master_job.h"
#include "tests/fuzz/fuzz_sandbox.h"

#include <string>

inline void WriteSmallDataFolder() {
    tFuzzSandbox& box = FuzzSandbox();
    box.Write(box.Start / "master.job", std::string(kJobTableBytes, '\0'));
    box.Write(box.Data / "master.job", std::string(kJobTableBytes, '\0'));
    box.Write(box.Data / "sk03.dta", std::string(216, 'I'));
    box.Write(box.Data / "sk01h.dta", std::string(118, 'H'));
    box.Write(box.Data / "ucall.001", "ucall");
}
