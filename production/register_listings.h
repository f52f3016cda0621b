#pragma once
// The listings that F5 of the norm, plan and composite-plan registers prints. They are built
// apart from the registers and put in by the program at start; a listing not put in says so.
#include <functional>
#include <string>

struct tRegisterListings {
    std::function<void(const std::string& normKey)> Norm;                // warehouse + product
    std::function<void(const std::string& planNo)> Plan, CompositePlan;  // the current header's
};

tRegisterListings& RegisterListings();
