/*
 * Rewrites the date fields of the stock items, the document headers and their archives as
 * NormalizeDate6 gives them, then renames price-list folders that begin with the letter O or L.
 * ConvertDatesToFourDigitYears takes two general locks, lists the files with DatedFiles and locks
 * each of them before the first is changed. MendFile then treats one file at a time, through
 * PassOver and MendBlock; the first error ends the run, and files already done stay converted. The
 * KONVERZE.DTA entry is set after all of it.
 */
#include "backup/date_conversion.h"

#include "documents/document_records.h"
#include "runtime/file_switch.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/outside_names.h"
#include "runtime/params.h"
#include "runtime/read_only_mode.h"
#include "stock/stock_item.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace {

constexpr const char* kStoreLock = "SKxxx.DTA";
constexpr const char* kDateConversionPostingLock = "ZAPIS P-V";
constexpr int64_t kBlockBytes = 1 << 20;

struct tDatedFile {
    int Stage = 0;     // 0 the items, 1 the headers, 2 the closing archives
    std::string Name;  // in the data folder
    int RecordSize = 0;
    std::vector<std::size_t> DateOffsets;  // of the counted date fields
};

std::vector<tDatedFile> DatedFiles() {
    const std::vector<std::size_t> itemDates{offsetof(tStockItem, LastReceipt), offsetof(tStockItem, LastIssue)};
    const std::vector<std::size_t> headerDates{offsetof(tDocHeader, DocDate)};
    std::vector<tDatedFile> files{{0, "sk03.dta", kStockItemSize, itemDates},
                                  {1, "sk01h.dta", sizeof(tDocHeader), headerDates}};
    for (const tFolderEntry& entry : ListFileEntries(DataPath("skn3.*")))
        files.push_back({2, entry.Name, kStockItemSize, itemDates});
    for (const tFolderEntry& entry : ListFileEntries(DataPath("skn1h.*")))
        files.push_back({2, entry.Name, sizeof(tDocHeader), headerDates});
    // Missing and empty files drop out here, so they are neither locked nor opened later.
    std::erase_if(files, [](const tDatedFile& file) { return FileLength(DataPath(file.Name)) <= 0; });
    return files;
}

// Mends the dates of the whole records in the block; true when one changed.
bool MendBlock(char* bytes, std::size_t size, const tDatedFile& file) {
    bool changed = false;
    // A rest shorter than a record at the end of the block is left as it is.
    for (std::size_t at = 0; at + static_cast<std::size_t>(file.RecordSize) <= size; at += file.RecordSize) {
        for (std::size_t offset : file.DateOffsets) {
            char* field = bytes + at + offset;
            // The first byte is the length of the text. Read as unsigned and held to 6, a damaged
            // length such as 200 cannot make the read run on through the following fields.
            std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(field[0]), 6);
            std::string date(field + 1, length);
            std::string mended = NormalizeDate6(date);
            if (mended == date) continue;
            field[0] = static_cast<char>(mended.size());
            std::copy(mended.begin(), mended.end(), field + 1);
            changed = true;
        }
    }
    return changed;
}

// Reads the file block by block (whole records), mends each and hands it to put; 0 or the
// error number.
template <class tPut>
int PassOver(const tHostFile& source, const tDatedFile& file, bool& changed, tPut put) {
    // The block is cut to whole records so that none is split between two reads: records of 300
    // bytes would give 3495 of them, 1048500 bytes.
    int64_t block = kBlockBytes / file.RecordSize * file.RecordSize;
    std::vector<char> bytes(static_cast<std::size_t>(block));
    int64_t size = source.Size();
    for (int64_t offset = 0; offset < size; offset += block) {
        std::size_t want = static_cast<std::size_t>(std::min(block, size - offset)), got = 0;
        if (int error = source.ReadAt(bytes.data(), want, offset, got)) return error;
        if (got != want) return kErrReadPastEnd;
        // MendBlock stands left of the || so that it runs for every block; the other way round,
        // blocks after the first change would stay unmended.
        changed = MendBlock(bytes.data(), got, file) || changed;
        if (int error = put(bytes.data(), got)) return error;
    }
    return 0;
}

// The file replaced by its mended copy when a date changes; 0 or the error number.
int MendFile(const tDatedFile& file) {
    std::string path = DataPath(file.Name);
    RemoveReplacementLeftovers(path);  // of a run killed while it wrote this file
    tHostFile source;
    if (int error = source.Open(path, O_RDONLY)) return error;
    bool changed = false;
    // This pass throws its bytes away and just finds out whether a date changes, so a file with
    // nothing to mend is not rewritten. The source stays untouched, and the second pass mends the
    // same blocks again on their way into the new file.
    if (int error = PassOver(source, file, changed, [](const char*, std::size_t) { return 0; })) return error;
    if (!changed) return 0;
    tReplacementFile out;
    if (int error = out.Create(path)) return error;
    if (int error = PassOver(source, file, changed, [&](const char* bytes, std::size_t size) { return out.Append(bytes, size); }))
        return error;
    return out.Commit();
}

// Exclusive locks on every file, or none with the holder named.
class tFileLocksHeld {
public:
    // Held lists just the locks Take got, so after a refusal halfway the earlier ones are released
    // and the other holder's lock is left alone.
    ~tFileLocksHeld() {
        for (const std::string& path : Held) UnlockFile(path);
    }
    bool Take(const std::vector<tDatedFile>& files) {
        for (const tDatedFile& file : files) {
            std::string path = DataPath(file.Name);
            if (!LockExclusive(path)) {
                ShowWarning("Se souborem "_cp + file.Name + " pracuje "_cp + LockHolder(path));
                return false;
            }
            Held.push_back(path);
        }
        return true;
    }

private:
    std::vector<std::string> Held;
};

// Renames never replace: when both spellings of a folder exist, both stay and the name is
// returned for the end message.
std::vector<std::string> MendPriceListFolders() {
    std::vector<std::string> kept;
    std::string folder = DataPath("cenden\\");
    for (const tFolderEntry& entry : FolderEntries(folder)) {
        // A name with a backslash inside would take the rename into another folder.
        std::string mended = entry.IsFolder && PlainFileName(entry.Name) ? MendedPriceListFolder(entry.Name) : "";
        if (mended.empty()) continue;
        std::string from = MapHostPath(folder + entry.Name), to = MapHostPath(folder + mended);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) kept.push_back(entry.Name);
    }
    return kept;
}

}  // namespace

// Only the first character counts: "O1" gives "01" and "l2" gives "12". An empty result means the
// name needs no change.
std::string MendedPriceListFolder(const std::string& name) {
    std::string mended = name;
    if (mended.empty()) return "";
    char first = mended[0];
    if (first == 'O' || first == 'o') mended[0] = '0';
    else if (first == 'L' || first == 'l') mended[0] = '1';
    else return "";
    return mended;
}

bool ConvertDatesToFourDigitYears() {
    if (ReadOnlyUser()) {
        ShowWarning("Nemáte práva na opravy dat"_cp);
        return false;
    }
    tUnskippableLock store(DataPath(kStoreLock));
    tUnskippableLock posting(DataPath(kDateConversionPostingLock));
    // Listed under both locks, and the whole list is locked before a file is written, so a busy
    // file stops the run with no date changed.
    std::vector<tDatedFile> files = DatedFiles();
    tFileLocksHeld locks;
    if (!locks.Take(files)) return false;
    const char* stages[] = {"Skladové položky"_utf8, "Skladové položky OK, teď PV"_utf8, "PV OK, teď ještě archívy"_utf8};
    int done = 0;
    for (int stage = 0; stage < 3; ++stage) {
        Messages().ShowMessage(Utf8ToCp1250(stages[stage]));
        for (const tDatedFile& file : files) {
            if (file.Stage != stage) continue;
            if (int error = MendFile(file)) {
                ShowWarning("Chyba "_cp + std::to_string(error) + " při zápisu "_cp + DataPath(file.Name));
                return false;
            }
            // done counts files over all three stages, so a test can stop the run after each
            // single file.
            ReachSwitchPoint(tSwitchPoint::RunStep, ++done);
        }
    }
    // A folder that keeps its old name is reported but does not fail the conversion.
    std::vector<std::string> kept = MendPriceListFolders();
    for (const std::string& name : kept)
        ShowWarning("Složka cenden\\"_cp + name + " nepřejmenována, "_cp + MendedPriceListFolder(name) + " už existuje"_cp);
    Messages().ShowMessage("Archívy OK"_cp);
    SetReg(DataPath("KONVERZE.DTA"), "Rok2000SK", "ANO");
    return true;
}
