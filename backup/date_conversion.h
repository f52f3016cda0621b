#pragma once
// The one-time mending of dates written by old versions of the suite, which typed "O" for 0 and
// "l" for 1 in the first digit of the day or of the year: the item files (sk03.dta and the
// closing archives skn3.*, last receipt and last issue), the document headers (sk01h.dta and
// skn1h.*, the document date), and the folders of the daily price lists under cenden\ named by
// date. "000000" becomes blanks. KONVERZE.DTA "Rok2000SK" = "ANO" marks the data folder done.
//
// Postings and every other writer of the store are kept out for the whole run (the store lock
// "SKxxx.DTA" and "ZAPIS P-V"), and each file is replaced whole under an exclusive lock of its
// own: a register open on another workstation would keep writing into the file it holds, so a
// file someone holds refuses the run before anything changes. Each file that changes is
// replaced at once, the marker is written last, and a second run changes nothing: a run cut
// off is finished by the next.
#include <string>

// The run, with its messages; true when it finished and the marker is written.
bool ConvertDatesToFourDigitYears();

// The folder name of a daily price list with its first letter mended ('' when it needs none).
std::string MendedPriceListFolder(const std::string& name);
