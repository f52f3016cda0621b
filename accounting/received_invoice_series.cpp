/*
 * Builds an in-memory list of invoice series from the files in the data folder and lets the user
 * go from a series to one of its invoices. OpenReceivedInvoiceSeries filters the folder listing,
 * AddSeries makes an entry from each file and sorts it in, and ReadSeriesNotes then fills in the
 * remarks from a text file. Entries and SortKeys run in parallel, so the two must change together.
 * PickReceivedInvoice shows this list and then the invoice window, and joins both choices into a
 * pairing datum.
 */
#include "accounting/received_invoice_series.h"

#include "accounting/invoice_files.h"
#include "accounting/received_invoices.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/ui/form.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"

#include <cstddef>

namespace {

// A series file of no bytes is a series the module began and gave up: it goes, under the
// exclusive lock, unless someone wrote into it meanwhile.
void DeleteEmptySeriesFile(const std::string& name) {
    std::string path = DataPath(name);
    tFileLock deleting(path, "W");
    // Measured again under the lock, since the size in the folder listing may be out of date by
    // now.
    if (FileLength(path) != 0) return;
    DeleteFiles(path);
    // A negative length means the file is gone, so only a deletion that succeeded is logged.
    if (FileLength(path) < 0) WriteProtocol("Smazán prázdný soubor "_cp + name);
}

// The year of the first issue date in three digits, the years before 50 after the 1990s: "115"
// for 2015, "099" for 1999. A date that is no date gives "100" and sorts, but does not break.
std::string SortYear(const tReceivedInvoiceSeries& entry) {
    int year = StrToInt0(TextPart(entry.FirstDate.Get(), 4, 2));
    if (year < 50) year += 100;
    return FormatPic("@@@", year);
}

std::string SortKey(const tReceivedInvoiceSeries& entry, int sortOrder) {
    switch (sortOrder) {
    case 0: return entry.Series.Get();
    // The three-digit year leads the key because two digits would put 99 behind 15.
    case 1: return SortYear(entry) + entry.Series.Get();
    default: return SortYear(entry) + SwapDate6(entry.FirstDate.Get());
    }
}

}  // namespace

TfDFRady::TfDFRady() : TfMemoryList("fDFRady") {}

TfDFRady& fDFRady() { return TheForm<TfDFRady>(); }

void TfDFRady::OpenReceivedInvoiceSeries() {
    // Comes before the listing, so that the sizes and records read below are those the conversion
    // left.
    ConvertReceivedInvoices2014();
    int sortOrder = StrToInt0(GetJobParam("SICH"));
    Entries.clear();
    SortKeys.clear();
    std::string folder = MapHostPath(DataPath("")) + "/";
    for (const tFolderEntry& file : ListFileEntries(DataPath("dfd*.dta"))) {
        // The pattern also matches longer names, which this check turns away.
        if (!IsReceivedInvoiceFile(file.Name)) continue;
        if (file.Size == 0) DeleteEmptySeriesFile(file.Name);
        else AddSeries(folder, file, sortOrder);
    }
    // Read once the list is complete, so that entries pushed out of a full list cost no search.
    if (!Entries.empty()) ReadSeriesNotes();

    DeclareInvoiceFields(*this, {{"Číslo řady"_cp, "X", 4},
                                 {"DD.MM.RR  ", "d", 8},
                                 {"DD.MM.RR  ", "d", 8},
                                 {"Počet     "_cp, "######W", 6},
                                 {"Typ       ", "X", 1},
                                 {"Odst.$19  ", "X", 3},
                                 {"Poznamka  ", "X", 20}});
    Caption = " Seznam řad faktur přijatých "_cp;
    OpenOnEntries(Caption, "     Enter=zvol    Esc=zpět   "_cp, static_cast<int>(Entries.size()));
}

void TfDFRady::AddSeries(const std::string& folder, const tFolderEntry& file, int sortOrder) {
    tReceivedInvoiceSeries entry{};
    // Only the issue dates of the first and last record are fetched for the list.
    int64_t records =
        ReadFirstAndLastField(folder + Cp1250ToUtf8(file.Name), file.Size, sizeof(tReceivedInvoice),
                              offsetof(tReceivedInvoice, IssueDate), sizeof entry.FirstDate, &entry.FirstDate, &entry.LastDate);
    if (records == 0) return;
    // "dfd15ab.dta" gives the series "15AB".
    entry.Series.Set(UpperCz(file.Name.substr(3, 4)));
    entry.Count = static_cast<uint16_t>(records);
    entry.Type.Set(" ");
    entry.Paragraph.Set(Spaces(3));
    entry.Note.Set(Spaces(20));
    std::string key = sortOrder >= 0 && sortOrder <= 2 ? SortKey(entry, sortOrder) : "";
    if (Entries.size() < kMaxReceivedSeries) {
        Entries.push_back(entry);
        SortKeys.push_back(key);
    } else {
        Entries.back() = entry;
        SortKeys.back() = key;
    }
    if (sortOrder < 0 || sortOrder > 2) return;
    // The entries before the new one are already in order, so one pass from the end is enough:
    // keys 1, 3, 5 and a new 2 take two swaps. Equal keys are not swapped and so stay in the order
    // they came.
    for (std::size_t i = Entries.size() - 1; i >= 1; --i) {
        if (SortKeys[i - 1] <= SortKeys[i]) continue;
        std::swap(Entries[i - 1], Entries[i]);
        std::swap(SortKeys[i - 1], SortKeys[i]);
    }
}

// DFPOZN.DTA: per line the series (characters 1-4, as the list spells it), the type (6), the
// note (8-27) and the paragraph (29-31), for the first entry of that series.
void TfDFRady::ReadSeriesNotes() {
    std::string path = DataPath("DFPOZN.DTA");
    tFileLock reading(path, "");
    std::vector<std::string> lines;
    // A file too short to hold a note leaves the blanks that AddSeries set.
    if (FileLength(path) <= 2 || ReadTextLines(path, lines) != 0) return;
    for (const std::string& line : lines) {
        for (tReceivedInvoiceSeries& entry : Entries) {
            if (entry.Series.Get() != TextPart(line, 0, 4)) continue;
            // TextPart counts from 0, so character 6 of the line is position 5.
            entry.Type.Set(TextPart(line, 5, 1));
            entry.Note.Set(TextPart(line, 7, 20));
            entry.Paragraph.Set(TextPart(line, 28, 3));
            break;
        }
    }
}

bool PickReceivedInvoice(std::string& pairing) {
    TfDFRady& list = fDFRady();
    list.OpenReceivedInvoiceSeries();
    list.ShowModal();
    bool chosen = false;
    int n = list.CurrentRecord;
    if (n > 0 && n <= static_cast<int>(list.Entries.size())) {
        std::string series = list.Entries[static_cast<std::size_t>(n - 1)].Series.Get();
        TfDFD& invoices = fDFD();
        invoices.OpenReceivedInvoices("DFD" + series + ".DTA");
        invoices.ShowModal();
        if (invoices.CurrentRecord > 0) {
            // Series 15AB and record 37 give "0015AB0037", the layout tSupplierReader::Ico takes
            // apart. Without a choice pairing keeps its old value.
            pairing = "00" + series + FormatPic("@@@@", invoices.CurrentRecord);
            chosen = true;
        }
        invoices.CloseList();
    }
    // Reached on every path, whether or not a series or an invoice was chosen.
    list.CloseList();
    return chosen;
}
