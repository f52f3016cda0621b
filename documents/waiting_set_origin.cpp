/*
 * Remembers which records of a source file a collection took, first as an in-memory note tied to
 * the state of the line file, then as one tab-separated line of text on disk. NoteLineSource must
 * run after the line file is written, since it captures that file's identity for
 * TakeLineSourceNote to compare. RemainingSourceBytes later uses a stored origin to work out which
 * source bytes survive the posting.
 */
#include "documents/waiting_set_origin.h"

#include "documents/issue_line.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"

#include <sys/stat.h>

#include <sstream>

namespace {

constexpr int32_t kPreliminaryRecordSize = 71;
// The counted date closes the record: offset 64, one length byte and six digits make 71.
constexpr std::size_t kPreliminaryDateOffset = 64;

// =rm09.wrk as the collector left it: its length and its time to the nanosecond.
struct tLinesIdentity {
    // -1 marks a file that could not be examined. Two such identities compare equal, so
    // TakeLineSourceNote rejects a negative size before comparing.
    int64_t Size = -1;
    int64_t Seconds = 0, Nanoseconds = 0;
    bool operator==(const tLinesIdentity&) const = default;
};

tLinesIdentity LinesIdentity() {
    tLinesIdentity identity;
    struct stat info {};
    if (::stat(MapHostPath(DataPath(kIssueLineFile)).c_str(), &info) != 0) return identity;
    identity.Size = info.st_size;
    identity.Seconds = info.st_mtim.tv_sec;
    identity.Nanoseconds = info.st_mtim.tv_nsec;
    return identity;
}

struct tNote {
    tLineSource Source;
    tLinesIdentity Lines;
};

std::optional<tNote>& Note() {
    static std::optional<tNote> note;
    return note;
}

// The record's date as YYMMDD, for the window.
std::string RecordDate(const std::string& bytes, std::size_t at, int32_t size) {
    std::size_t offset = size == kPreliminaryRecordSize ? kPreliminaryDateOffset : offsetof(tIssueLine, Date);
    uint8_t length = static_cast<uint8_t>(bytes[at + offset]);
    return SwapDate6(bytes.substr(at + offset + 1, std::min<uint8_t>(length, 6)));
}

}  // namespace

void NoteLineSource(const tLineSource& source) { Note() = tNote{source, LinesIdentity()}; }

std::optional<tLineSource> TakeLineSourceNote() {
    std::optional<tNote> note = Note();
    Note().reset();
    if (!note || note->Lines.Size < 0 || !(note->Lines == LinesIdentity())) return std::nullopt;
    return note->Source;
}

void StoreWaitingSetOrigin(const tLineSource& origin) {
    // The closing newline matters when To is empty: getline succeeds on reading back an empty
    // field only if it still finds a delimiter to extract.
    std::string text = origin.Source + "\t" + std::to_string(origin.Records) + "\t" + origin.From + "\t" + origin.To + "\n";
    if (int error = WriteFileAtomically(DataPath(kWaitingOriginFile), text)) throw tIoError(error, kWaitingOriginFile);
}

void RemoveWaitingSetOrigin() { DeleteFiles(DataPath(kWaitingOriginFile)); }

std::optional<tLineSource> ReadWaitingSetOrigin() {
    std::string text;
    if (ReadWholeFile(DataPath(kWaitingOriginFile), text) != 0) return std::nullopt;
    std::istringstream in(text);
    tLineSource origin;
    std::string records;
    if (!std::getline(in, origin.Source, '\t') || !std::getline(in, records, '\t') ||
        !std::getline(in, origin.From, '\t') || !std::getline(in, origin.To))
        return std::nullopt;
    // An unknown source has record size 0, by which RemainingSourceBytes would divide; such an
    // origin is refused here.
    if (SourceRecordSize(origin.Source) == 0 || records.empty() ||
        records.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    origin.Records = std::stoi(records);
    return origin;
}

int32_t SourceRecordSize(const std::string& source) {
    if (source == "skvy.dta" || source == "ob09.wrk") return sizeof(tIssueLine);
    if (source == "skpv.dta") return kPreliminaryRecordSize;
    return 0;
}

std::string RemainingSourceBytes(const tLineSource& origin, const std::string& sourceBytes) {
    int32_t size = SourceRecordSize(origin.Source);
    // With Records 3 and a 71-byte source now holding five records and 20 stray bytes, read is 3:
    // the window is applied to the first 213 bytes, and everything from byte 213 on is kept
    // unseen.
    std::size_t read = std::min<std::size_t>(sourceBytes.size() / size, static_cast<std::size_t>(origin.Records));
    std::string remaining;
    if (!origin.From.empty())
        for (std::size_t n = 0; n < read; ++n) {
            std::string date = RecordDate(sourceBytes, n * size, size);
            if (date < origin.From || date > origin.To) remaining.append(sourceBytes, n * size, size);
        }
    remaining.append(sourceBytes, read * size, std::string::npos);
    return remaining;
}
