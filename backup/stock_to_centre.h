#pragma once
// A branch's stock sent to the central office: sk03.dta and skrez.dta copied as skc3.NNN and
// skrez3.NNN (NNN the installation number) into the data folder and then, by mode, into the
// transfer folder ("M" for the internet, "P" to add them to this installation's central data)
// or onto diskettes through the copy engine's set "SKC" (no mode). A posting writes those two
// files, so they are copied under its lock and their own shared locks: never torn.
#include <string>

// The transfer folder as the program names it: "=" and master.job MOD1 + MOD2 + MOD3 of the data
// folder (cut to 24 characters, "\" added at the end), "=\mod\" when all three are empty.
std::string TransferFolder();

void SendStockToCentre(const std::string& mode);
