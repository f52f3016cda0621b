#include "documents/external_import.h"

#include "documents/document_browsers.h"
#include "documents/document_records.h"
#include "documents/exchange_run.h"
#include "documents/last_dates.h"
#include "runtime/file_switch.h"
#include "documents/stock_copy.h"
#include "framework/folder_pickers.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/ui/key_input.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/outside_names.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "runtime/whole_file.h"
#include "stock/item_lookup.h"
#include "stock/stock_item.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>
#include <vector>

long gImportItemLookups = 0;

namespace {

constexpr const char* kExternalImportParFile = "SK.par";
constexpr const char* kFolderKey = "ImpDlVarl";
constexpr const char* kExternalImportItemFile = "sk03.dta";

// A refusal: the message the user sees; nothing is changed.
struct tExternalImportRefused {
    std::string Message;
};

// By value: the fields are members of packed records.
template <std::size_t... N>
bool LengthsFit(CStr<N>... texts) {
    return ((texts.Len <= N) && ...);
}

bool LengthsFit(const tDocHeader& h) {
    return LengthsFit(h.Warehouse, h.CostCentre, h.MovementKind, h.DocNo, h.DocDate, h.Text, h.Job, h.OutsideDocNo,
                      h.DebitAccount, h.CreditAccount, h.DeviationAccount, h.Indicator);
}

bool LengthsFit(const tDocRow& r) { return LengthsFit(r.Warehouse, r.MovementKind, r.ItemNo); }

bool LengthsFit(const tStockItem& i) {
    return LengthsFit(i.Warehouse, i.ItemNo, i.Name1, i.Nomenclature, i.Unit, i.VatRateNo, i.Designation,
                      i.LastReceipt, i.LastIssue, i.Name2, i.BarCode, i.Group, i.ExpiryDays, i.RevenueAccount,
                      i.RevenueCentre, i.MovedFlag, i.Spare);
}

std::string RecordError(const std::string& name, std::size_t n, const char* reason) {
    return "Soubor "_cp + name + ", věta "_cp + std::to_string(n) + ": " + Utf8ToCp1250(reason);
}

// The records of a file of size bytes: whole, every counted string within its capacity.
template <class tRecord>
void CheckRecords(const std::vector<tRecord>& records, std::size_t size, const std::string& name) {
    if (size % sizeof(tRecord) != 0) throw tExternalImportRefused{RecordError(name, size / sizeof(tRecord) + 1, "neúplná věta"_utf8)};
    for (std::size_t n = 0; n < records.size(); ++n)
        if (!LengthsFit(records[n])) throw tExternalImportRefused{RecordError(name, n + 1, "chybná délka textu"_utf8)};
}

template <class tRecord>
std::vector<tRecord> ParseRecords(const std::string& bytes, const std::string& name) {
    std::vector<tRecord> records(bytes.size() / sizeof(tRecord));
    if (!records.empty()) std::memcpy(static_cast<void*>(records.data()), bytes.data(), records.size() * sizeof(tRecord));
    CheckRecords(records, bytes.size(), name);
    return records;
}

template <class tRecord>
std::vector<tRecord> ReadOwn(const std::string& name) {
    std::vector<tRecord> records;
    std::size_t size = 0;
    // A part record is refused by CheckRecords in the import's own words.
    if (FileLength(DataPath(name)) > 0)
        if (int error = ReadWholeRecords(DataPath(name), records, size); error != 0 && error != kErrRecordLength)
            throw tIoError(error, name);
    CheckRecords(records, size, name);
    return records;
}

// An outside file's bytes; a missing one is empty, a link or anything but a plain file refuses.
std::string ExternalImportReadOutside(const std::string& path, const std::string& shownName) {
    std::string bytes;
    int error = ReadOutsideFile(path, bytes);
    if (error == 2) return {};
    if (error == 5) throw tExternalImportRefused{"Soubor "_cp + shownName + " není obyčejný soubor -> nelze provést"_cp};
    if (error != 0) throw tIoError(error, path);
    return bytes;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(MapHostPath(path).c_str(), &st) == 0;
}

// The external documents, claimed: sk01h.dta / sk01r.dta renamed to .imp in their folder. Files
// claimed by an earlier run that did not finish are taken first; new ones then wait.
class tClaim {
public:
    explicit tClaim(const std::string& folder) : Folder(folder) {}
    void Take() {
        bool headers = Exists(Imp("h")), rows = Exists(Imp("r"));
        bool renamed = false;
        if (headers != rows) {
            // A claim cut off between its renames, or one of them lost in a power cut: the side
            // still under its name goes with the claimed one. Not when the claimed side's name
            // holds a file again: a new set has come, and which set the other file is of is
            // unknown.
            const char* claimed = headers ? "h" : "r";
            const char* left = headers ? "r" : "h";
            renamed = Exists(Dta(left)) && !Exists(Dta(claimed)) && Claim({left});
        } else if (!headers) {
            std::vector<std::string> sides;
            for (const char* side : {"h", "r"})
                if (Exists(Dta(side))) sides.push_back(side);
            renamed = Claim(sides);
        }
        // The renames on the disk together, as far as a sync of their folder can make them.
        if (renamed) SyncHostFolder(MapHostPath(Folder));
    }
    // The claimed files back under their names, but never over a file that arrived meanwhile.
    void GiveBack() {
        for (const char* side : {"h", "r"}) {
            std::string from = MapHostPath(Imp(side)), to = MapHostPath(Dta(side));
            if (Exists(Imp(side)) && ::link(from.c_str(), to.c_str()) == 0) RemoveHostName(from);
        }
    }
    std::string Imp(const std::string& side) const { return Folder + "sk01" + side + ".imp"; }
    std::string LiteralImp(const std::string& side) const { return "=" + Folder + "sk01" + side + ".imp"; }
    std::string Dta(const std::string& side) const { return Folder + "sk01" + side + ".dta"; }

private:
    // The sides renamed, each checked first: a refused one leaves no half claim.
    bool Claim(const std::vector<std::string>& sides) {
        for (const std::string& side : sides)
            if (!RegularOutsideFile(Dta(side)))
                throw tExternalImportRefused{"Soubor "_cp + Folder + "sk01" + side + ".dta není obyčejný soubor -> nelze provést"_cp};
        for (const std::string& side : sides) {
            std::string from = MapHostPath(Dta(side)), to = MapHostPath(Imp(side));
            if (RenameHostName(from, to) != 0) throw tIoError(ErrorNumberOfLastCall(from), Dta(side));
        }
        return !sides.empty();
    }
    std::string Folder;
};

struct tExternalSet {
    std::vector<tDocHeader> Headers;
    std::vector<tDocRow> Rows;
    std::vector<tStockItem> Items;
    std::string HeaderBytes, RowBytes;
};

tExternalSet ReadExternalSet(const tClaim& claim, const std::string& folder) {
    tExternalSet set;
    set.HeaderBytes = ExternalImportReadOutside(claim.Imp("h"), "sk01h.dta");
    set.RowBytes = ExternalImportReadOutside(claim.Imp("r"), "sk01r.dta");
    set.Headers = ParseRecords<tDocHeader>(set.HeaderBytes, "sk01h.dta");
    set.Rows = ParseRecords<tDocRow>(set.RowBytes, "sk01r.dta");
    set.Items = ParseRecords<tStockItem>(ExternalImportReadOutside(folder + kExternalImportItemFile, kExternalImportItemFile), kExternalImportItemFile);
    for (std::size_t n = 0; n < set.Headers.size(); ++n) {
        const tDocHeader& h = set.Headers[n];
        if (h.RowCount == 0) continue;
        if (h.FirstRow < 0 || int64_t(h.FirstRow) + h.RowCount > static_cast<int64_t>(set.Rows.size()))
            throw tExternalImportRefused{RecordError("sk01h.dta", n + 1, "řádky mimo soubor řádků"_utf8)};
    }
    return set;
}

tItemKeyIndex IndexOf(const std::vector<tStockItem>& items) {
    tItemKeyIndex index;
    index.Reserve(items.size());
    for (std::size_t n = 0; n < items.size(); ++n) index.Add(items[n], static_cast<int32_t>(n + 1));
    index.Sort();
    return index;
}

// Item from[k] moved to place k, cycle by cycle within the vector: the item file is large, a
// sorted second copy of it costs more than the sort.
void PutInOrder(std::vector<tStockItem>& items, std::vector<std::size_t>& from) {
    for (std::size_t start = 0; start < from.size(); ++start) {
        if (from[start] == start) continue;
        tStockItem held = items[start];
        std::size_t k = start;
        while (from[k] != start) {
            std::size_t next = from[k];
            items[k] = items[next];
            from[k] = k;
            k = next;
        }
        items[k] = held;
        from[k] = k;
    }
}

// The own items with the external ones they lack appended at zero stock, sorted as the item
// lookup sorts (cancelled items left out). False when nothing was to be added or sorted.
bool AddExternalItems(std::vector<tStockItem>& items, const std::vector<tStockItem>& external) {
    if (external.empty()) return false;
    if (GetJobParamIn(DataPath(""), "SKUZ") == "A") throw tExternalImportRefused{"Nedokončena uzávěrka skladů -> nelze třídit"_cp};
    tItemKeyIndex index = IndexOf(items);
    std::unordered_set<std::string> added;
    items.reserve(items.size() + external.size());
    for (tStockItem item : external) {
        ++gImportItemLookups;
        std::string key = StockKey(&item);
        if (index.Find(item.Warehouse.Get(), item.ItemNo.Get()) != 0 || added.count(key)) continue;
        item.Quantity = 0.0;
        item.Value = 0.0;
        items.push_back(item);
        added.insert(key);
    }
    std::erase_if(items, [](const tStockItem& item) { return item.MovedFlag.Get() == "Z"; });
    // Keys made once: a comparison of two items' keys built afresh costs two strings each time.
    std::vector<std::pair<std::string, std::size_t>> order(items.size());
    for (std::size_t n = 0; n < items.size(); ++n) order[n] = {StockKey(&items[n]), n};
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> from(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) from[k] = order[k].second;
    PutInOrder(items, from);
    return true;
}

// The documents with rows appended behind the own ones, their quantities applied to the items.
void AppendDocuments(const tExternalSet& set, std::vector<tStockItem>& items, tStagedFile& headers,
                     tStagedFile& rows) {
    tItemKeyIndex index = IndexOf(items);
    int32_t rowCount = static_cast<int32_t>(rows.Size() / static_cast<int64_t>(sizeof(tDocRow)));
    for (tDocHeader header : set.Headers) {
        if (header.RowCount == 0) continue;
        int32_t first = header.FirstRow;
        header.FirstRow = rowCount;
        char kind = KindClass(header.MovementKind.Get());
        for (int32_t n = first; n < first + header.RowCount; ++n) {
            const tDocRow& row = set.Rows[static_cast<std::size_t>(n)];
            rows.Append(&row, sizeof row);
            ++rowCount;
            ++gImportItemLookups;
            int32_t recNo = index.Find(row.Warehouse.Get(), row.ItemNo.Get());
            if (recNo == 0) continue;
            tStockItem& item = items[static_cast<std::size_t>(recNo - 1)];
            double quantity = double(item.Quantity) + (kind == '1' ? 1 : kind == '2' ? -1 : 0) * double(row.Quantity);
            // Another installation's figures: a stock or value the program cannot hold refuses
            // the set before anything is taken over.
            if (!FitsFigures(quantity) || !FitsFigures(double(item.Price) * quantity))
                throw tExternalImportRefused{RecordError("sk01r.dta", static_cast<std::size_t>(n) + 1, "chybné množství"_utf8)};
            item.Quantity = quantity;
            // The other installation's documents come in its order, not by date; only those that
            // stand, and their receipts and issues, move the last dates.
            char movement = DocumentStands(header) ? LastDateMovement(header.MovementKind.Get(), row.Quantity) : 0;
            if (movement == '1' && LaterDate6(header.DocDate.Get(), item.LastReceipt.Get())) item.LastReceipt = header.DocDate;
            if (movement == '2' && LaterDate6(header.DocDate.Get(), item.LastIssue.Get())) item.LastIssue = header.DocDate;
            item.Value = RoundCurr2(Currency::FromDouble(double(item.Price) * quantity)).ToDouble();
        }
        headers.Append(&header, sizeof header);
    }
}

using tProgress = std::function<void(const std::string& text)>;

// The files before the import in SKXXX\<time stamp>\ of the current folder.
void BackUp(const tExternalSet& set, const tProgress& progress) {
    progress("Zbezpečuji doklady  do složky SKXXX"_cp);
    std::string backup = "SKXXX\\" + TimeStamp() + "\\";
    MakeDirPath(backup + kExternalImportItemFile);
    auto copy = [&](const std::string& name, const std::string& as, const char* done) {
        if (int error = CopyFile(DataPath(name), backup + as)) throw tIoError(error, name);
        progress(Utf8ToCp1250(done));
    };
    auto write = [&](const std::string& bytes, const std::string& as, const char* done) {
        if (int error = WriteFileAtomically(backup + as, bytes)) throw tIoError(error, as);
        progress(Utf8ToCp1250(done));
    };
    copy(kExternalImportItemFile, kExternalImportItemFile, "Ravoro OK ");
    copy(kDocHeaderFile, "sk01H.DTA", "Hlavičky OK "_utf8);
    copy(kDocRowFile, "sk01R.DTA", "Řádky OK "_utf8);
    write(set.HeaderBytes, "sk01hHx.DTA", "Externí hlavičky OK "_utf8);
    write(set.RowBytes, "sk01rRx.DTA", "Externí řádky OK, teď přenesem doklady"_utf8);
}

// Steps 2 to 4 of the run on the claimed files; true when there were documents.
bool ImportClaimed(const std::string& folder, const tClaim& claim, const tProgress& progress) {
    tExternalSet set = ReadExternalSet(claim, folder);
    std::vector<tStockItem> items = ReadOwn<tStockItem>(kExternalImportItemFile);
    bool documents = !set.Headers.empty();
    bool sorted = documents && AddExternalItems(items, set.Items);
    ExchangeHook(tExchangeStep::Checked);
    tFileSwitch run(kExchangeSwitch);
    if (documents) {
        BackUp(set, progress);
        ExchangeHook(tExchangeStep::BackedUp);
        tStagedFile& headers = run.StageCopy(kDocHeaderFile);
        tStagedFile& rows = run.StageCopy(kDocRowFile);
        AppendDocuments(set, items, headers, rows);
        run.Stage(kExternalImportItemFile).Append(items.data(), items.size() * sizeof(tStockItem));
    }
    // The other side gets the own items, and the sort indexes of neither file fit them any more.
    run.Stage("=" + folder + kExternalImportItemFile).Append(items.data(), items.size() * sizeof(tStockItem));
    run.DeleteAfter(claim.LiteralImp("h"));
    run.DeleteAfter(claim.LiteralImp("r"));
    for (char k : std::string("1234")) {
        run.DeleteAfter("=" + folder + "sk03.dt" + k);
        if (sorted) run.DeleteAfter(std::string("sk03.dt") + k);
    }
    if (sorted) run.SetDataKeyAfter("SK03", "");
    run.Commit();
    return documents;
}

}  // namespace

TfImpDl::TfImpDl() : tForm("fImpDl") {
    Caption = "Import dodacích listů"_cp;
    SetBounds(120, 80, 560, 330);
    KeyPreview = true;
    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
    OnActivate = [this](tForm&) { FormActivate(); };
    Image1.SetBounds(16, 16, 160, 144);
    lSlozka.SetBounds(192, 16, 340, 18);
    Label1.Caption = "Zpracovávaná data"_cp;
    Label1.SetBounds(192, 52, 340, 18);
    bSlozka.Caption = "Nastav složku"_cp;
    bSlozka.SetBounds(192, 90, 340, 25);
    bPrijmi.Caption = "Přijmi skl. položky a příjemky"_cp;
    bPrijmi.SetBounds(192, 126, 340, 25);
    bProhl.Caption = "Prohlížení a tisk PV"_cp;
    bProhl.SetBounds(192, 162, 340, 25);
    bPosli.Caption = "Prohlížení externího skladu"_cp;
    bPosli.SetBounds(192, 198, 340, 25);
    bSlozka.OnClick = [this](tControl&) { bSlozkaClick(); };
    bPrijmi.OnClick = [this](tControl&) { bPrijmiClick(); };
    bProhl.OnClick = [this](tControl&) { bProhlClick(); };
    bPosli.OnClick = [this](tControl&) { bPosliClick(); };
}

TfImpDl& fImpDl() {
    static TfImpDl form;
    return form;
}

void ShowExternalImport() { fImpDl().ShowModal(); }

void TfImpDl::FormActivate() {
    std::string picture = MapHostPath(ProgPath("\\sk\\impDl.jpg"));
    if (::access(picture.c_str(), R_OK) == 0) {
        try {
            Image1.LoadFromFile(picture);
        } catch (const std::exception&) {
            Image1.Clear();  // a picture that cannot be read leaves the frame empty
        }
    }
    Folder = GetReg(kExternalImportParFile, kFolderKey);
    lSlozka.Caption = Folder;
}

void TfImpDl::Progress(const std::string& text) {
    Label1.Caption = text;
}

void TfImpDl::bSlozkaClick() {
    if (!PickFolder("Složka pro import dod.listů"_cp, Folder)) return;
    Folder = fDirDialog().FolderPath;
    if (!Folder.empty() && Folder.back() != '\\') Folder += '\\';
    lSlozka.Caption = Folder;
    SetReg(kExternalImportParFile, kFolderKey, Folder);
}

void TfImpDl::bPrijmiClick() {
    Folder = GetReg(kExternalImportParFile, kFolderKey);
    if (TrimRightBlanks(Folder).empty() || IsDataFolder(Folder))
        return ShowWarning("Složka pro import dod.listů není nastavena"_cp);
    if (!DataMadePathAccepted(Folder)) return;
    gImportItemLookups = 0;
    tExchangeLocks locks;
    if (!locks.Take({kExternalImportItemFile, kDocHeaderFile, kDocRowFile})) return;
    ExchangeHook(tExchangeStep::Locked);
    // The documents go behind the own ones: a torn last record would shift every one of them.
    if (!WholeDocumentFiles(kDocHeaderFile)) return;
    tClaim claim(Folder);
    try {
        claim.Take();
        ExchangeHook(tExchangeStep::Claimed);
        bool documents = false;
        try {
            documents = ImportClaimed(Folder, claim, [this](const std::string& text) { Progress(text); });
        } catch (const tExternalImportRefused&) {
            claim.GiveBack();
            throw;
        }
        Messages().ShowMessage(documents ? "OK" : "Nejsou žádné doklady ke zpracování"_cp);
    } catch (const tExternalImportRefused& refused) {
        ShowWarning(refused.Message);
    } catch (const tIoError& error) {
        ShowWarning(WriteErrorText(error));
    }
}

void TfImpDl::bProhlClick() {
    Folder = GetReg(kExternalImportParFile, kFolderKey);
    if (TrimRightBlanks(Folder).empty() || IsDataFolder(Folder))
        return ShowWarning("Složka pro import dod.listů není nastavena"_cp);
    for (const char* name : {"sk01h.dta", "sk01r.dta"})
        if (!RegularOutsideFile(Folder + name))
            return ShowWarning("Soubor "_cp + Folder + name + " není obyčejný soubor -> nelze provést"_cp);
    fPVHlav().OpenDocumentHeaders("=" + Folder + "sk01h.dta");
    fPVRadk().OpenDocumentRows("=" + Folder + "sk01r.dta");
    fSK3().OpenItemFile(kExternalImportItemFile);
    fPVHlav().ShowModal();
    fSK3().CloseList();
    fPVRadk().CloseList();
    fPVHlav().CloseList();
}

void TfImpDl::bPosliClick() {
    Folder = GetReg(kExternalImportParFile, kFolderKey);
    if (TrimRightBlanks(Folder).empty() || !RegularOutsideFile(Folder + kExternalImportItemFile))
        return ShowWarning("Soubor "_cp + Folder + kExternalImportItemFile + " není obyčejný soubor -> nelze provést"_cp);
    fSK3_3().OpenItemFile("=" + Folder + kExternalImportItemFile);
    fSK3_3().ShowModal();
    fSK3_3().CloseList();
}
