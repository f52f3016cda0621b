#pragma once
// The waste warehouses: DLSKV1..DLSKV12 of sk.par, asked in a dialog before a waste run and
// written back. With none set before the dialog every warehouse counts.
#include <array>
#include <string>

class tWasteWarehouses {
public:
    // False when the dialog was left: nothing is stored and the run is not to start.
    bool Ask(const std::string& title);
    bool Passes(const std::string& warehouse) const;

private:
    bool All = false;
    std::array<std::string, 12> Codes;
};

// Waste warehouse n (1..12) as sk.par holds it; '' = not used.
std::string WasteWarehouse(int n);
