/*
 * Takes delivered files into the item file and the price lists. Each handler begins the guard on
 * the files it will write, reads its input whole into memory and writes last. New item files are
 * checked for content and then shown in the lookup, while changes to existing items go back in the
 * order they were read. The price-list handlers write the rows first and the append counter after
 * them, because the counter must tell how many rows at the end of the list are unsorted.
 */
#include "backup/toolbox/item_imports.h"

#include "backup/toolbox/item_file_builds.h"
#include "backup/toolbox/price_list_takeovers.h"
#include "backup/toolbox/record_store.h"
#include "backup/toolbox/toolbox_kit.h"
#include "backup/toolbox/toolbox_window.h"
#include "framework/data_file.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_lookup.h"

#include <climits>
#include <functional>

namespace {

constexpr const char* kItemImportsItemFile = "sk03.dta";
constexpr const char* kTavnierFile = "tavn.csv";

// ProgressBar1 over the bytes of the CSV file being read.
class tImportProgress {
public:
    // The callbacks hold a pointer to this object, so it must outlive the build that is given
    // Progress. The bar is shown at once, before any file has reported its size.
    explicit tImportProgress(TfSOS& form) : Bar(form.ProgressBar1), Form(form) {
        Bar.Position = 0;
        Bar.Visible = true;
        Progress.Opened = [this](int64_t size) {
            Size = size;
            // The bar counts in int, so a larger file is scaled: with a size of 6,000,000,000 the
            // maximum is 2,147,483,647, and 3,000,000,000 bytes read stand at half of it.
            Bar.Max = static_cast<int>(std::min<int64_t>(size, INT_MAX));
            Move(0);
        };
        Progress.Read = [this](int64_t read) { Move(read); };
    }
    // Runs on each way out of the scope, so a reading that ends early hides the bar too.
    ~tImportProgress() {
        Bar.Visible = false;
        Form.Repaint();
    }
    // A copy's callbacks would still move the object they were copied from.
    tImportProgress(const tImportProgress&) = delete;
    tImportProgress& operator=(const tImportProgress&) = delete;
    tBuildProgress Progress;

private:
    // Redrawn at each hundredth of the file and at its end: a redraw a line would cost more
    // than the line.
    void Move(int64_t read) {
        // An empty file has nothing to divide by and stays at 0.
        Bar.Position = Size > 0 ? static_cast<int>(static_cast<double>(read) / static_cast<double>(Size) * Bar.Max) : 0;
        // With a maximum of 5000 and the last redraw at 1000, position 1049 returns here and 1050
        // is drawn. A read of 0 passes, which draws the empty bar at opening, and the 64-bit
        // product cannot overflow on a large maximum.
        if (read > 0 && (static_cast<int64_t>(Bar.Position) - Shown) * 100 < Bar.Max && Bar.Position != Bar.Max) return;
        Shown = Bar.Position;
        Form.Repaint();
        Application().ProcessMessages();
    }
    tProgressBar& Bar;
    TfSOS& Form;
    int64_t Size = 0;
    int Shown = 0;
};

// The work of reading the inputs; false, after telling the user, when an input could not be
// read or was refused.
template <class Work>
bool ReadingInput(Work work) {
    // Other exceptions pass through to the caller. What the work filled before it failed stays
    // filled, so a caller must stop on false instead of using its lists.
    try {
        work();
        return true;
    } catch (const tIoError& error) {
        ShowFileFault(" otvira soubor: ", error.what(), error.Code);
    } catch (const tDeliveryRefused& refused) {
        ShowWarning(refused.Text);
    }
    return false;
}

// A new item file from what build makes of the delivered files; the old one stays until the new
// one is whole. The lookup shows the result.
using tItemBuild = std::function<std::vector<tStockItem>(const tBuildProgress&, std::optional<std::string>& refusal)>;

// The inputs are just the file names for the message. A build can stop the run in three ways: by
// an exception, by setting the refusal, or by returning no items.
void BuildItemFile(TfSOS& form, const std::string& inputs, const tItemBuild& build) {
    {
        // The guard's block ends before the lookup opens the same file below.
        tToolboxGuard guard;
        if (!guard.Begin(form.RunningCaption(), {kItemImportsItemFile})) return;
        std::vector<tStockItem> items;
        std::optional<std::string> refusal;
        {
            // The bar has its own block so that it is gone before the warnings that follow.
            tImportProgress progress(form);
            if (!ReadingInput([&] { items = build(progress.Progress, refusal); })) return;
        }
        // Tested before the empty list, so the user reads the build's own reason and not the
        // general one.
        if (refusal) return ShowWarning(*refusal);
        // An input that yielded nothing (a wrong layout, a file cut short) must not empty the items.
        if (items.empty()) return ShowWarning("Soubor "_cp + inputs + " neobsahuje žádnou položku, nic nezměněno"_cp);
        // A failed replacement leaves the function, and the lookup does not open.
        if (int error = ReplaceItemFile(DataPath(kItemImportsItemFile), items)) return ShowFileFault(" pise soubor: ", DataPath(kItemImportsItemFile), error);
    }
    TfSK3& lookup = fSK3();
    lookup.OpenItemFile(kItemImportsItemFile);
    lookup.ShowModal();
    lookup.CloseList();
}

// The items read, changed by the delivered file and written back in their order.
void ChangeItemsFrom(TfSOS& form, const std::function<void(std::vector<tStockItem>&)>& change) {
    tToolboxGuard guard;
    if (!guard.Begin(form.RunningCaption(), {kItemImportsItemFile})) return;
    std::vector<tStockItem> items;
    if (!ReadingInput([&] {
            items = ReadRecords<tStockItem>(DataPath(kItemImportsItemFile));
            // Inside the guarded reading on purpose: when the change refuses its input, the
            // function returns before the write and the file keeps its items.
            change(items);
        }))
        return;
    if (int error = WriteRecords(DataPath(kItemImportsItemFile), items)) ShowFileFault(" pise soubor: ", DataPath(kItemImportsItemFile), error);
}

// The list code of a delivered number, '' after telling the user it is none.
std::string ListCode(const std::string& delivered) {
    std::string code;
    tCodeRules rules;
    rules.PadSingle = true;  // "7" is list 007
    // The code becomes part of a file name and a counter key, so even an accepted code of another
    // length than three is turned down.
    if (NormalisePriceListCode(delivered, rules, code) == tCodeResult::Ok && code.size() == 3) return code;
    ShowWarning("Chybné číslo ceníku "_cp + delivered + ", nic nezměněno"_cp);
    return {};
}

// The rows are stored as they lie in memory, so the layout of the struct is the layout of the
// file.
std::string RowBytes(const std::vector<tPriceListRow>& rows) {
    return std::string(reinterpret_cast<const char*>(rows.data()), rows.size() * sizeof(tPriceListRow));
}

// Callers set the counter only after true; after a failed write it keeps its former value.
bool ListWritten(const std::string& code, const std::vector<tPriceListRow>& rows) {
    int error = ReplacePriceListRows(PriceListPath(code), RowBytes(rows));
    if (error != 0) ShowFileFault(" pise soubor: ", PriceListPath(code), error);
    return error == 0;
}

// The list's counter of rows after its sorted part, which the editor's searches scan one by one.
void SetListCounter(const std::string& code, int64_t rows) {
    const std::string key = PriceListCounterKey(code);
    // No unsorted rows is recorded by clearing the counter, not by storing a 0.
    if (rows == 0) ClearAppendCounter(key);
    else SetJobParamIn(DataPath(""), key, IntToStrW(rows, 5));
}

}  // namespace

void bQRDClick(TfSOS& form) {
    // The refusal goes unused here, so only an exception or an empty result keeps the old items.
    BuildItemFile(form, "sklad2.csv, sklad.csv", [](const tBuildProgress& progress, std::optional<std::string>&) {
        return ItemsFromQrdFiles({"sklad2.csv", "sklad.csv"}, BlankStockItem(gCashBookMode), gServiceStockAccount, progress);
    });
}

void bQRD2Click(TfSOS& form) {
    BuildItemFile(form, "sklad.csv", [](const tBuildProgress& progress, std::optional<std::string>& refusal) {
        return ItemsFromVariantCsv(DataPath("sklad.csv"), BlankStockItem(gCashBookMode), progress, refusal);
    });
}

void bSorfaCSVClick(TfSOS& form) {
    BuildItemFile(form, "sklad.csv", [](const tBuildProgress& progress, std::optional<std::string>&) {
        return ItemsFromSorfaCsv(DataPath("sklad.csv"), BlankStockItem(gCashBookMode), progress);
    });
}

void bquarnClick(TfSOS& form) {
    // Nothing reports progress to the bar here, so it stays at 0 while the text is read.
    BuildItemFile(form, "stav.txt", [](const tBuildProgress&, std::optional<std::string>&) { return ItemsFromStockText(DataPath("stav.txt"), BlankStockItem(gCashBookMode)); });
}

void bFrPolClick(TfSOS& form) {
    // The file is written back even when no name found its item, since the count of changes is not
    // looked at.
    ChangeItemsFrom(form, [](std::vector<tStockItem>& items) { SetFrenchNames(items, "PolFranc.csv"); });
}

// Why tavn.csv gives nothing to take over ('' when it does): no column line, or no line after it.
std::string NothingInTavnier(const tTavnierFile& file) {
    // Without the column line there are no item lines either, so this test comes first to give the
    // more exact reason.
    if (!file.HasColumns) return "Soubor tavn.csv nemá hlavičku CENIK, nic nezměněno"_cp;
    if (file.Lines.empty()) return "Soubor tavn.csv neobsahuje žádnou položku, nic nezměněno"_cp;
    return {};
}

void Button8Click(TfSOS& form) {
    // A file of at most one byte counts as nothing delivered, and the run still ends with the
    // closing message.
    if (FileLength(DataPath(kTavnierFile)) > 1) {
        tToolboxGuard guard;
        if (!guard.Begin(form.RunningCaption(), {kItemImportsItemFile})) return;
        std::vector<tStockItem> items;
        std::string nothing;
        if (!ReadingInput([&] {
                items = ReadRecords<tStockItem>(DataPath(kItemImportsItemFile));
                tTavnierFile file = ReadTavnierFile(DataPath(kTavnierFile));
                // The reason is carried out of the lambda and shown after it; until then the items
                // stay unchanged and unwritten.
                nothing = NothingInTavnier(file);
                if (nothing.empty()) SetTavnierLimits(items, file);
            }))
            return;
        if (!nothing.empty()) return ShowWarning(nothing);
        if (int error = WriteRecords(DataPath(kItemImportsItemFile), items)) return ShowFileFault(" pise soubor: ", DataPath(kItemImportsItemFile), error);
    }
    ShowWarning("Hotovo");
}

void Button10Click(TfSOS& form) {
    if (FileLength(DataPath(kTavnierFile)) > 1) {
        tTavnierFile file;
        // Read before the guard begins, because the list to be guarded is named inside the file.
        if (!ReadingInput([&] { file = ReadTavnierFile(DataPath(kTavnierFile)); })) return;
        if (std::string nothing = NothingInTavnier(file); !nothing.empty()) return ShowWarning(nothing);
        std::vector<tPriceListRow> rows = TavnierPriceRows(file);
        // An empty result would replace the whole list by nothing.
        if (rows.empty()) return ShowWarning("Soubor tavn.csv neobsahuje žádnou cenu, nic nezměněno"_cp);
        const std::string code = ListCode(file.ListNo);
        if (code.empty()) return;
        tToolboxGuard guard;
        if (!guard.Begin(form.RunningCaption(), {PriceListFile(code)}) || !ListWritten(code, rows)) return;
        // The rows stand in the order of the CSV file, so all of them count as unsorted: 240 rows
        // set the counter to 240.
        SetListCounter(code, static_cast<int64_t>(rows.size()));
    }
    ShowWarning("Hotovo");
}

void bCenikyClick(TfSOS& form) {
    std::vector<std::string> lines, codes, files;
    if (int error = ReadTextLines(DataPath("sezcen.txt"), lines)) return ShowFileFault(" otvira soubor: ", DataPath("sezcen.txt"), error);
    for (const std::string& line : lines) {
        if (RemoveSpaces(line).empty()) continue;
        std::string code = ListCode(line);
        // One wrong number ends the run before any list is touched.
        if (code.empty()) return;
        codes.push_back(code);
        files.push_back(PriceListFile(code));
    }
    tToolboxGuard guard;
    std::vector<tStockItem> items;
    if (!guard.Begin(form.RunningCaption(), files) ||
        !ReadingInput([&] { items = ReadRecords<tStockItem>(DataPath(kItemImportsItemFile)); }))
        return;
    // Each list is read, extended and written by itself, so a stop at the third list leaves the
    // first two extended.
    for (const std::string& code : codes) {
        form.ShowProgress("bCeniky", code);
        std::vector<tPriceListRow> rows;
        if (!ReadingInput([&] { rows = ReadRecords<tPriceListRow>(PriceListPath(code), true); })) return;
        std::vector<tPriceListRow> added = RowsForEveryWarehouse(rows, items);
        if (added.empty()) continue;
        // The old rows keep their places. With 12 unsorted rows before and 300 added, the counter
        // becomes 312.
        rows.insert(rows.end(), added.begin(), added.end());
        if (!ListWritten(code, rows)) return;
        // As the editor's appends would: the new rows follow the sorted part unsorted.
        SetListCounter(code, ReadAppendCounter(PriceListCounterKey(code)) + static_cast<int64_t>(added.size()));
    }
}

void bCenik30093Click(TfSOS& form) {
    std::vector<std::string> codes, files;
    for (int n = 1; n <= 320; ++n) {
        // The codes tried run from "001" to "320".
        const std::string code = PadStr(std::to_string(n), "P", "0", 3);
        if (FileLength(PriceListPath(code)) <= 2) continue;
        codes.push_back(code);
        files.push_back(PriceListFile(code));
    }
    if (codes.empty()) return;
    tToolboxGuard guard;
    if (!guard.Begin(form.RunningCaption(), files)) return;
    for (const std::string& code : codes) {
        std::vector<tPriceListRow> rows;
        if (!ReadingInput([&] { rows = ReadRecords<tPriceListRow>(PriceListPath(code), true); })) return;
        std::vector<tPriceListRow> kept = RowsOf30093(rows);
        // A list without rows of that warehouse is left whole rather than emptied, and one that
        // holds no others needs no rewriting. Otherwise the rows kept cap the counter: of 50
        // unsorted rows, 20 kept give 20, while 400 kept leave it at 50.
        if (kept.empty() || kept.size() == rows.size()) continue;
        if (!ListWritten(code, kept)) return;
        // The rows kept stay in their order, so no more of them than before follow the sorted part.
        SetListCounter(code, std::min<int64_t>(ReadAppendCounter(PriceListCounterKey(code)), static_cast<int64_t>(kept.size())));
    }
}
