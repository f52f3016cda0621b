#include "accounting/invoice_series.h"

#include "accounting/invoice_conversions.h"
#include "accounting/invoice_files.h"
#include "accounting/issued_invoices.h"
#include "codebooks/partners.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace {

// A domestic invoice file of the table: a digit three places before the first dot, which lies
// at the seventh place or later; not a side file (third letter U, A or Z).
bool IsSeriesFile(const std::string& name) {
    std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot < 6 || name[dot - 3] < '0' || name[dot - 3] > '9') return false;
    char third = UpperCz(name.substr(2, 1))[0];
    return third != 'U' && third != 'A' && third != 'Z' && FitsFileName(name.substr(2, dot - 2));
}

// The year code's first character as the series sort by it: the 1990s first, a letter O or l
// typed for a digit sorts as the digit. Built without allocating: a table of 399 entries is
// sorted once for each of up to a thousand files.
std::array<unsigned char, 4> SortKey(const tInvoiceSeries& entry) {
    std::array<unsigned char, 4> key{};
    std::string_view year(entry.YearCode.Data, std::min<std::size_t>(entry.YearCode.Len, 2));
    std::string_view series(entry.Series.Data, std::min<std::size_t>(entry.Series.Len, 2));
    std::copy(year.begin(), year.end(), key.begin());
    std::copy(series.begin(), series.end(), key.begin() + static_cast<std::ptrdiff_t>(year.size()));
    if (!year.empty()) {
        if (key[0] == '9') key[0] = ' ';
        else if (key[0] == 'O') key[0] = '0';
        else if (key[0] == 'l') key[0] = '1';
    }
    return key;
}

// The first six characters of an invoice number as the table compares them.
std::string NumberHead(const std::string& number) {
    return PadStr(RemoveSpaces(ZerosToSpaces(TextPart(number, 0, 6))), "P", " ", 6);
}

}  // namespace

TfRadyOF::TfRadyOF() : TfMemoryList("fRadyOF") {}

TfRadyOF& fRadyOF() { return TheForm<TfRadyOF>(); }

void TfRadyOF::EditInvoiceSeries() {
    if (!ConversionDone(kMarker2015, kKey2015)) ConvertInvoices2015();
    if (!ConversionDone(kMarker2016, kKey2016)) ConvertInvoices2016();
    Entries.clear();
    std::string folder = MapHostPath(DataPath("")) + "/";
    for (const tFolderEntry& file : ListFileEntries(DataPath("of*.dta"))) {
        CStr<10> first, last;
        if (file.Size <= 1 || !IsSeriesFile(file.Name) ||
            ReadFirstAndLastField(folder + Cp1250ToUtf8(file.Name), file.Size, sizeof(tIssuedInvoice),
                                  offsetof(tIssuedInvoice, Number), sizeof first, &first, &last) == 0)
            continue;
        AddSeries(file.Name, first.Get(), last.Get());
    }
    ReadSeriesNotes();

    DeclareInvoiceFields(*this, {{"Rok fakturace ", "P", 2},
                                 {"Poř.čís.řady  "_cp, "P", 2},
                                 {"Předčíslí     "_cp, "Y", 10},
                                 {"ČísloPoslFakt."_cp, "Y", 10},
                                 {"Poznámka      "_cp, "X", 25}});
    Caption = "Řady domácích OF"_cp;
    OpenOnEntries(" Rk  Pč  Předčíslí   PoslFakt  Poznámka "_cp, "", 1);
}

void TfRadyOF::AddSeries(const std::string& fileName, const std::string& first, const std::string& last) {
    tInvoiceSeries entry{};
    std::string year = UpperCz(fileName.substr(2, 2));
    if (year[0] == 'L') year[0] = 'l';
    std::string series = fileName.substr(4, 2);
    entry.YearCode.Set(year);
    entry.Series.Set(series);
    entry.BeforeFirst.Set(series == "NP" ? Spaces(10) : FormatPic("##########", StrToReal(first) - 1));
    entry.LastNumber.Set(FormatPic("##########", StrToReal(last)));
    entry.Note.Set(Spaces(25));
    if (Entries.size() < kMaxInvoiceSeries) Entries.push_back(entry);
    else Entries.back() = entry;
    InsertionPass(true);
}

void TfRadyOF::SortInvoiceSeries() { InsertionPass(false); }

// The pass from the end; a table sorted before its last entry came holds no pair out of order
// before the first one in order, and stops there.
void TfRadyOF::InsertionPass(bool sortedBeforeLast) {
    if (Entries.size() < 2) return;
    // The key of the entry at i, carried down the pass: each entry's key is made once.
    std::array<unsigned char, 4> afterKey = SortKey(Entries.back());
    for (std::size_t i = Entries.size() - 1; i >= 1; --i) {
        std::array<unsigned char, 4> beforeKey = SortKey(Entries[i - 1]);
        if (beforeKey > afterKey) std::swap(Entries[i - 1], Entries[i]);
        else if (sortedBeforeLast) return;
        else afterKey = beforeKey;
    }
}

// ofcrp.dta: year code, series (either case) and note in the first 30 characters of a line.
void TfRadyOF::ReadSeriesNotes() {
    std::string path = DataPath("ofcrp.dta");
    std::vector<std::string> lines;
    if (FileLength(path) <= 0 || ReadTextLines(path, lines) != 0) return;
    for (const std::string& whole : lines) {
        std::string line = TextPart(whole, 0, 30);
        std::string key = TextPart(line, 0, 2) + UpperCz(TextPart(line, 2, 2));
        for (tInvoiceSeries& entry : Entries) {
            if (entry.YearCode.Get() + UpperCz(entry.Series.Get()) != key) continue;
            entry.Note.Set(TextPart(line, 4, 25));
            break;
        }
    }
}

std::optional<tInvoicePlace> TfRadyOF::FindInvoice(const std::string& number) const {
    std::string head = NumberHead(number);
    for (const tInvoiceSeries& entry : Entries) {
        if (TextPart(entry.LastNumber.Get(), 0, 6) != head) continue;
        std::string yearAndSeries = entry.YearCode.Get() + entry.Series.Get();
        if (!FitsFileName(yearAndSeries)) return std::nullopt;
        return tInvoicePlace{"OF" + yearAndSeries + ".dta", StrToInt0(TextPart(number, 6, 4))};
    }
    return std::nullopt;
}

std::optional<std::string> CustomerPartnerField(const std::string& number, TfOrg& partners) {
    std::optional<tInvoicePlace> place = fRadyOF().FindInvoice(number);
    if (!place) return std::nullopt;
    TfOF& invoices = fOF();
    if (invoices.BrowsedFile != place->File) {
        CloseInvoiceFiles();
        invoices.BrowseInvoices(place->File);
    }
    if (place->Record < 1 || place->Record > invoices.RecordCount) return std::nullopt;
    invoices.LoadRecord(place->Record);
    int partner = invoices.Record.Partner;
    if (partner < 1 || partner > partners.FileCount()) return std::nullopt;
    std::string ico = RemoveSpaces(partners.ReadPartner(partner).Ico.Get());
    return "00000" + PadStr(ico, "P", "0", 8);
}

void CloseInvoiceFiles() {
    fOF().CloseList();
    fOFA().CloseList();
}
