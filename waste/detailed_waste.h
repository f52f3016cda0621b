#pragma once
// The detailed waste data: every movement of =sk04.wrk written in the detailed mode ("7") listed
// in the report SKODPx and written to ODPADYX.TXT in the data folder, each line with its date. A
// negative receipt or issue under the handling methods that have an opposite one is reported as
// a positive quantity of the opposite method, and the change is listed. False when ODPADYX.TXT
// could not be written (said; the old file stays).
#include <string>

bool WriteDetailedWasteData(const std::string& closings);
