#pragma once
// Price lists from spreadsheet files of semicolon-separated values: every *.csv of the data
// folder, one list per file, the file deleted once imported (ImportCsvPriceLists); and the one
// file tavnier.csv for a fixed warehouse (ImportTavnierPriceList).
//
// A file is imported whole or not at all: its rows are checked and written sorted into a
// temporary that replaces the list under LockExclusive, and only then is the file deleted. A
// file with a bad line, a list another workstation holds or an I/O error change nothing.
#include <string>

struct tParsedPriceCsv {
    bool HeaderFound = false;
    std::string Number;  // the list's normalised code
    std::string Rows;    // the rows to write, 28 bytes each, in file order
    std::string Error;   // the refusal, "" when the file may be imported
};

// Reads one file's bytes as every import reads a file another program wrote (import_reading.h). fixedWarehouse '' takes the warehouse from its
// column and skips rows whose warehouse reads 0; else every row gets fixedWarehouse.
tParsedPriceCsv ParsePriceCsv(const std::string& bytes, const std::string& fileName, const std::string& fixedWarehouse);

void ImportCsvPriceLists();
void ImportTavnierPriceList();
