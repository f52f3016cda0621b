#include "accounting/invoice_conversions.h"

#include "accounting/invoice_files.h"
#include "accounting/issued_invoices.h"
#include "framework/flash_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/text_format.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The files of one prefix that the conversions take, in name order.
void AddConvertibleFiles(const std::string& prefix, const std::vector<std::string>& sideFiles,
                         std::vector<std::string>& names) {
    for (const tFolderEntry& file : ListFileEntries(DataPath(prefix + "*.dta"))) {
        std::string head = UpperCz(file.Name.substr(0, 3));
        bool side = std::find(sideFiles.begin(), sideFiles.end(), head) != sideFiles.end();
        if (file.Size == 0 || file.Name.size() != 10 || side || !FitsFileName(file.Name.substr(2, 4))) continue;
        names.push_back(file.Name);
    }
}

std::vector<std::string> ConvertibleFiles() {
    std::vector<std::string> names;
    AddConvertibleFiles("of", {"OFA", "OFU", "OFK", "OFZ"}, names);
    AddConvertibleFiles("zf", {"ZFA", "ZFU"}, names);
    return names;
}

// An invoice number as the supplements name it: 10 characters, right-aligned as both fields
// keep their numbers, blanks as zeros.
std::string DocumentKey(const std::string& number) {
    std::string key = PadStr(TextPart(number, 0, 10), "P", " ", 10);
    std::replace(key.begin(), key.end(), ' ', '0');
    return key;
}

// The VAT identification of each document of the supplement file: its first supplement that
// has one.
std::map<std::string, std::string> SupplementDics(const std::string& name) {
    std::map<std::string, std::string> dics;
    std::string path = DataPath(name);
    if (FileLength(path) < 0) return dics;
    tFileLock reading(path, "");
    std::string bytes;
    if (int error = ReadWholeFile(path, bytes)) throw tIoError(error, path);
    for (std::size_t at = 0; at + sizeof(tVatSupplement) <= bytes.size(); at += sizeof(tVatSupplement)) {
        tVatSupplement supplement;
        std::memcpy(&supplement, bytes.data() + at, sizeof supplement);
        std::string dic = supplement.Dic.Get();
        if (!RemoveSpaces(dic).empty()) dics.emplace(DocumentKey(supplement.Document.Get()), dic);
    }
    return dics;
}

bool OfYear2016(const std::string& name) {
    std::string year = UpperCz(name.substr(2, 2));
    return year == "16" || year == "L6";
}

// The missing VAT identifications of an invoice file held exclusively. Only over the current
// layout: where a description was missing the file may still have the old one, whose bytes at
// the identification's place are other fields.
void FillMissingDics(const std::string& path, const std::string& name) {
    if (FileLength(ProgPath(kIssuedLayout2016)) < 2 || FileLength(ProgPath(kIssuedLayout)) < 2) return;
    tHostFile file;
    if (int error = file.Open(path, O_RDWR)) throw tIoError(error, path);
    const int64_t record = sizeof(tIssuedInvoice);
    int64_t size = file.Size();
    if (size % record != 0) return;
    std::map<std::string, std::string> dics = SupplementDics(SupplementFileName(name));
    for (int64_t at = 0; at < size && !dics.empty(); at += record) {
        tIssuedInvoice invoice;
        std::size_t got = 0;
        if (int error = file.ReadAt(&invoice, sizeof invoice, at, got)) throw tIoError(error, path);
        if (got != sizeof invoice) throw tIoError(kErrReadPastEnd, path);
        if (!RemoveSpaces(invoice.Dic.Get()).empty()) continue;
        auto found = dics.find(DocumentKey(invoice.Number.Get()));
        if (found == dics.end()) continue;
        invoice.Dic.Set(found->second);
        if (int error = file.WriteAt(&invoice, sizeof invoice, at)) throw tIoError(error, path);
    }
}

}  // namespace

void ConvertInvoices2015() {
    if (ConvertFiles(ConvertibleFiles(), kIssuedLayout2014, kIssuedLayout, kMarker2015, kKey2015))
        Messages().ShowWarning("Přidání druhé snížené daně provedeno OK"_cp);
}

void ConvertInvoices2016() {
    bool converted = false;
    {
        tWaitWindowShown wait("Čekejte, provádím rozšíření o DIC a CDD"_cp);
        converted = ConvertFiles(ConvertibleFiles(), kIssuedLayout2016, kIssuedLayout, kMarker2016, kKey2016,
                                 [](const std::string& name, const std::string& path) {
                                     if (OfYear2016(name)) FillMissingDics(path, name);
                                 });
    }
    if (converted) Messages().ShowWarning("Rozšíření o DIC a CDD provedeno OK"_cp);
}
