#pragma once
// The series table of the suite's domestic issued invoices: for every file OF + year code +
// series + ".dta" of the data folder, the number before its first invoice, its last invoice
// number and the note of ofcrp.dta, so that an invoice number can be traced to its file and
// record, and so to its customer. The table is built anew from the files at every
// EditInvoiceSeries and lives in the series window, which is never shown.
#include "accounting/memory_list.h"
#include "runtime/codecs.h"

#include <optional>
#include <string>
#include <vector>

class TfOrg;

#pragma pack(push, 1)
struct tInvoiceSeries {      // one entry of the table, 54 bytes
    CStr<2> YearCode;        // characters 3-4 of the file name, upper case, "L" kept as "l"
    CStr<2> Series;          // characters 5-6 of the file name as found
    CStr<10> BeforeFirst;    // the number before the first invoice, right-aligned; blank for "NP"
    CStr<10> LastNumber;     // the last invoice number, right-aligned
    CStr<25> Note;           // from ofcrp.dta
};
#pragma pack(pop)
static_assert(sizeof(tInvoiceSeries) == 54);
static_assert(offsetof(tInvoiceSeries, LastNumber) == 17);

inline constexpr int kMaxInvoiceSeries = 399;

// Where an issued invoice lies: its file (a data-file name) and record number.
struct tInvoicePlace {
    std::string File;
    int Record = 0;
    bool operator==(const tInvoicePlace&) const = default;
};

class TfRadyOF : public TfMemoryList<tInvoiceSeries> {
public:
    TfRadyOF();

    // Runs the layout conversions still due (their markers absent), then builds the table:
    // the files in name order, each entry sorted in as it comes; at 399 entries each further
    // file takes the place of the last. The window is then set up on the table.
    void EditInvoiceSeries();
    // One insertion pass from the end: equal keys keep their order of arrival.
    void SortInvoiceSeries();
    // The file and record of an invoice number: its first six characters (leading zeros taken as
    // blanks, blanks removed, right-aligned) against the first six of each entry's last number,
    // in table order; characters 7-10 give the record. Nothing when no entry matches.
    std::optional<tInvoicePlace> FindInvoice(const std::string& number) const;

private:
    // Sorts the entry added last into a table sorted before it, as SortInvoiceSeries would.
    void AddSeries(const std::string& fileName, const std::string& first, const std::string& last);
    void InsertionPass(bool sortedBeforeLast);
    void ReadSeriesNotes();
};

TfRadyOF& fRadyOF();

// The customer of an issued invoice number, as the export lines carry it: "00000" + the IČO of
// its partner in org.dta (partners, open), blanks removed and right-aligned with zeros to
// 8 digits. Traced through the table last built; nothing when the number, its record or its
// partner is not found. The invoice window stays open on the file for the next number of the
// same file; CloseInvoiceFiles closes it.
std::optional<std::string> CustomerPartnerField(const std::string& number, TfOrg& partners);
void CloseInvoiceFiles();
