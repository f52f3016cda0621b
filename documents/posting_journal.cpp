/*
 * Keeps one user's posting journal as a flat file: a fixed head, then the row records back to
 * back. WriteJournal puts it down whole and has to come first, since the two rewrite functions
 * only patch a row or the head of a file already there. ReadJournal takes a file only when its
 * mark and length agree with the head. The image functions copy an item's stock fields out and
 * back and compare them.
 */
#include "documents/posting_journal.h"

#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {
constexpr char kMark[4] = {'S', 'K', 'J', '1'};

// Opened without O_CREAT, so a journal that is not there is an error, not a new file holding a
// lone row. The first step to fail skips the rest and its code is raised.
void WriteSynced(const std::string& user, const void* bytes, std::size_t size, int64_t offset) {
    std::string path = DataPath(JournalFile(user));
    tHostFile file;
    int error = file.Open(path, O_RDWR);
    if (error == 0) error = file.WriteAt(bytes, size, offset);
    if (error == 0) error = file.Sync();
    if (error) throw tIoError(error, path);
}
}  // namespace

std::string JournalFile(const std::string& user) { return "skj" + user + ".dta"; }

bool ReadJournal(const std::string& user, tJournal& journal) {
    std::string bytes;
    if (ReadWholeFile(DataPath(JournalFile(user)), bytes) != 0 || bytes.size() < sizeof(tJournalHead)) return false;
    std::memcpy(&journal.Head, bytes.data(), sizeof journal.Head);
    if (std::memcmp(journal.Head.Mark, kMark, sizeof kMark) != 0) return false;
    // The length must match exactly: two rows need 326 + 2 * 113 = 552 bytes. By now journal.Head
    // is already overwritten, so its content counts only after true.
    if (bytes.size() != sizeof(tJournalHead) + journal.Head.Entries * sizeof(tJournalRow)) return false;
    journal.Rows.resize(journal.Head.Entries);
    if (!journal.Rows.empty())
        std::memcpy(journal.Rows.data(), bytes.data() + sizeof(tJournalHead), journal.Rows.size() * sizeof(tJournalRow));
    return true;
}

void WriteJournal(const std::string& user, tJournal& journal) {
    std::memcpy(journal.Head.Mark, kMark, sizeof kMark);
    journal.Head.Entries = static_cast<uint16_t>(journal.Rows.size());
    std::string bytes(reinterpret_cast<const char*>(&journal.Head), sizeof journal.Head);
    bytes.append(reinterpret_cast<const char*>(journal.Rows.data()), journal.Rows.size() * sizeof(tJournalRow));
    // Put in place whole: a crash while it is written leaves no journal, and nothing was
    // written to stock before it.
    std::string path = DataPath(JournalFile(user));
    if (int error = WriteFileAtomically(path, bytes)) throw tIoError(error, path);
}

void RewriteJournalRow(const std::string& user, std::size_t index, const tJournalRow& row) {
    WriteSynced(user, &row, sizeof row, static_cast<int64_t>(sizeof(tJournalHead) + index * sizeof row));
}

// The head must keep the Mark and Entries that WriteJournal set, or ReadJournal refuses the file
// afterwards.
void RewriteJournalHead(const std::string& user, const tJournalHead& head) {
    WriteSynced(user, &head, sizeof head, 0);
}

void DeleteJournal(const std::string& user) { DeleteFiles(DataPath(JournalFile(user))); }

tStockImage StockImageOf(const tStockItem& item) {
    tStockImage image;
    image.Quantity = item.Quantity;
    image.Price = item.Price;
    image.Value = item.Value;
    image.LastReceipt = item.LastReceipt;
    image.LastIssue = item.LastIssue;
    return image;
}

void PutStockImage(tStockItem& item, const tStockImage& image) {
    item.Quantity = image.Quantity;
    item.Price = image.Price;
    item.Value = image.Value;
    item.LastReceipt = image.LastReceipt;
    item.LastIssue = image.LastIssue;
}

// Packing leaves no padding bytes to differ by chance, and numbers are compared as stored, without
// tolerance.
bool SameImage(const tStockImage& a, const tStockImage& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
