#pragma once
// The list of the received-invoice series, and the pick of a received invoice for the pairing
// datum of a journal entry: a series from the list, then an invoice of that series.
#include "accounting/memory_list.h"
#include "runtime/codecs.h"
#include "runtime/file_helpers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tReceivedInvoiceSeries {  // one entry of the list, 48 bytes
    CStr<4> Series;              // characters 4-7 of the file name, upper case
    CStr<6> FirstDate;           // issue date of the first record, DDMMYY
    CStr<6> LastDate;            // issue date of the last record
    uint16_t Count;              // records of the file
    CStr<1> Type;                // from DFPOZN.DTA
    CStr<3> Paragraph;
    CStr<20> Note;
};
#pragma pack(pop)
static_assert(sizeof(tReceivedInvoiceSeries) == 48);
static_assert(offsetof(tReceivedInvoiceSeries, Count) == 19);
static_assert(offsetof(tReceivedInvoiceSeries, Note) == 27);

inline constexpr int kMaxReceivedSeries = 399;

class TfDFRady : public TfMemoryList<tReceivedInvoiceSeries> {
public:
    TfDFRady();

    // Runs the 2014 conversion when due, then builds the list from the series files in name
    // order, each entry sorted in as it comes by master.job SICH (0 series, 1 year and series,
    // 2 first issue date; any other value keeps the name order): at 399 entries each further file
    // takes the place of the last. A series file of no bytes is deleted on the way. The window
    // is then set up on the last entry; the caller shows it and reads the entry chosen.
    void OpenReceivedInvoiceSeries();

private:
    // A series file of the listing, from the data folder's host path.
    void AddSeries(const std::string& folder, const tFolderEntry& file, int sortOrder);
    void ReadSeriesNotes();
    // The sort key of each entry, made once as it comes: a list of 399 entries takes one pass
    // for each of up to a thousand files.
    std::vector<std::string> SortKeys;
};

TfDFRady& fDFRady();

// The series list, then the invoices of the series chosen: an invoice chosen makes the pairing
// datum "00" + series + its record number in 4 digits, and true. Esc in either list leaves it.
bool PickReceivedInvoice(std::string& pairing);
