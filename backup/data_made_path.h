#pragma once
// Folders whose names come from the data (master.job keys, the data folder's own name) end up in
// paths the program writes to. A ".." part would take those writes outside the place meant, so
// such a path is refused with "Chybná cesta " and the path.
#include <string>

// True when no part of the path (parts split at "\" or "/") is ".."; otherwise the message is
// shown and false returned.
bool DataMadePathAccepted(const std::string& path);
