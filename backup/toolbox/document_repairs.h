#pragma once
// The repairs of the posted documents of the open period (sk01h.dta, sk01r.dta) field by field,
// the removal of one warehouse's documents, and the copies of documents from data root A to
// data root B (the folders SKA and SKB of the program folder). None of them changes the stock
// items. The plain functions work on the files under the locks their caller holds and raise the
// I/O error with the files unchanged; the Click handlers ask, guard and show.
#include "documents/document_records.h"

#include <cstdint>
#include <string>
#include <vector>

class TfSOS;

// bMazU: the first flag character of the headers at these record numbers (from 1) := " ".
void ClearUsedFlags(const std::string& headerFile, const std::vector<int32_t>& records);
// bSolo: with at least 750 headers, the first row index of headers 750 to the last + 1019. The
// number of headers changed.
int ShiftFirstRows(const std::string& headerFile);
// bPVDatum: headers 37 to 178 numbered "V....." get their number lowered by 2257.
int LowerIssueNumbers(const std::string& headerFile);
// Button5: every header with rows gets the sum of its row amounts.
void RecountHeaderAmounts(const std::string& headerFile, const std::string& rowFile);
// bPV501_504: headers with MD account 501000 get 504000 and kind 202. The number changed.
int MoveCostAccount(const std::string& headerFile);
// Button12: the headers of warehouse 15000 removed, the others kept in their order; their rows
// stay. The number removed.
int RemoveWarehouseDocuments(const std::string& headerFile);

// Button4: the receipt and issue totals of warehouse 10293; headers of another kind by record.
struct tWarehouseTotals {
    double Receipts = 0;
    double Issues = 0;
    std::vector<int32_t> OtherKinds;
};
tWarehouseTotals WarehouseTotals(const std::vector<tDocHeader>& headers);
std::string WarehouseTotalsText(const tWarehouseTotals& totals);

// bHobrin: every row repriced at its item's stock price (key: the header's warehouse and the
// row's item), amounts rounded, header amounts rebuilt; headers and rows replaced as one step.
// The messages of the rows whose item is missing, in file order ("není pol. ...").
std::vector<std::string> RepriceDocumentRows(const std::string& headerFile, const std::string& rowFile,
                                             const std::string& itemFile);

// A data root's files, as data file names with "=".
struct tDocumentRoot {
    std::string Headers, Rows, Items;
};
tDocumentRoot DocumentRoot(const std::string& folder);  // "SKA" or "SKB" of the program folder
// The folder of root B's temporaries, and the name of the switch that writes root B.
std::string RootBFolder();
inline constexpr const char* kRootSwitch = "SOSB";

enum class tRootCopy {
    AsIs,      // bPrenosPV
    Negated,   // Button16: quantities and amounts negated, blank flags, the fixed date
    Repriced,  // Button17: rows at root B's stock prices, blank flags, the fixed date
};
// The documents at these header records (from 1, in file order) of root from appended to root
// to: its headers and rows replaced as one step. A crashed run's leftovers are cleared first.
// The messages of rows whose item root B lacks (Repriced), in order ("neni polozka ...").
std::vector<std::string> CopyDocuments(const tDocumentRoot& from, const tDocumentRoot& to,
                                       const std::vector<int32_t>& records, tRootCopy mode);
// Under the locks of the copy: a committed copy is finished, a crashed one's temporaries in
// root B removed.
void RecoverRootCopy();
// Whoever takes the whole store next finishes a repricing or copy that a crash cut off after its
// commit, so that no one reads half-switched document files.
void InstallDocumentRepairRecovery();
// At start-up: a repair that a crash cut off is finished, or its temporaries removed, through
// that check (the store taken once, only when such a repair left something).
void RecoverInterruptedDocumentRepairs();

// The positive numbers of ztorna.txt; false, with the message in error, when it holds more
// than 100 (nothing is then copied). A missing file raises the I/O error.
bool ReadReturnList(const std::string& path, std::vector<int32_t>& numbers, std::string& error);
// The records (from 1) of the receipts of kind 100 whose number is on the list.
std::vector<int32_t> ListedReceipts(const std::vector<tDocHeader>& headers, const std::vector<int32_t>& numbers);

void bMazUClick(TfSOS& window);
void bSoloClick(TfSOS& window);
void bPVDatumClick(TfSOS& window);
void bHobrinClick(TfSOS& window);
void Button5Click(TfSOS& window);
void bPV501_504Click(TfSOS& window);
void Button12Click(TfSOS& window);
void Button4Click(TfSOS& window);
void bPrenosPVClick(TfSOS& window);
void Button16Click(TfSOS& window);
void Button17Click(TfSOS& window);
