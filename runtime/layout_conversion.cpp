/*
 * Rewrites a data file record by record from one described layout into another. ConvertDataFile
 * loads both descriptions into tLayout tables, tests by size and length bytes whether the file
 * still has the old layout, and only then hands it to WriteConverted. There the two tables are
 * turned once into a list of steps, block copies or single-field conversions, which is replayed on
 * every old record. One output record, filled with defaults beforehand, is reused throughout, so a
 * field that no step writes keeps its default. The output replaces the target only at the final
 * Commit, after the last record has been appended.
 */
#include "runtime/layout_conversion.h"

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <vector>

namespace {

constexpr int kMaxFields = 263;
constexpr int kMaxRecordBytes = 10'000;
// Limits on the filler Resized puts in: blanks set before a text, and zeros on either side. Blanks
// set after a text have no limit.
constexpr int kMaxPadBlanks = 80;
constexpr int kMaxPadZeros = 20;
constexpr std::size_t kNameChars = 50;
constexpr std::size_t kSpecChars = 30;
// Upper bound of one read, rounded down to whole records: with 300-byte records a block holds 3495
// of them, 1,048,500 bytes.
constexpr int64_t kReadBlock = 1 << 20;

// One row of the table of field kinds: two fields are of one kind only when they share a row.
enum class tKind : uint8_t {
    // The order matters: IsString takes everything from TextX on as a counted string, so a new
    // binary kind belongs before TextX and a new text kind after it.
    Byte, Word, Int, Real, Double, Fixed,                   // binary
    // Upper and lower case letters are separate kinds. Changing a field from X to x is therefore a
    // change of kind, and its text is not carried over: the new field keeps its default.
    TextX, Textx, Textm, Text, TextY, Texty,                // texts
    DigitsL, Digitsl, DigitsP, Digitsp,                     // digits
    DateD, Dated, Time, DateQ, Dateq,                       // fixed-size texts
};

// The side names the end of the text that is kept and stays in place; filler goes on the opposite
// side. LeftZeros thus appends zeros, and RightZeros puts them in front.
enum class tResize { LeftBlanks, RightBlanks, LeftZeros, RightZeros, None };

// One described field. Offset stays 0 until LoadLayout places the field after the ones before it.
struct tPolField {
    std::string Name;  // without blanks, upper-cased, at most 50 characters
    tKind Kind = tKind::Byte;
    int Offset = 0;
    // For dates and times the declared length does not set the space taken (FixedChars does), but
    // it still counts when two fields are compared.
    int Size = 0;      // string fields: the declared length; others: the byte width
};

// A record as its description lays it out, fields in file order without gaps. ConversionSteps
// keeps pointers into Fields, so a layout must stay alive and unchanged while its steps are in
// use.
struct tLayout {
    std::vector<tPolField> Fields;
    int RecordLength = 0;
    std::vector<int> Checks;  // the first two string fields
};

bool IsString(tKind kind) { return kind >= tKind::TextX; }

bool IsDate6(tKind kind) { return kind == tKind::DateD || kind == tKind::Dated || kind == tKind::Time; }

bool IsDate8(tKind kind) { return kind == tKind::DateQ || kind == tKind::Dateq; }

// Characters a fixed-size text holds whatever its declared length.
int FixedChars(tKind kind) { return IsDate6(kind) ? 6 : IsDate8(kind) ? 8 : 0; }

// Decides how a text is fitted when its kind stays and its length changes. Dates and times get
// None, as their stored width is fixed.
tResize ResizeOf(tKind kind) {
    switch (kind) {
    case tKind::TextY: case tKind::Texty: return tResize::RightBlanks;
    case tKind::DigitsL: case tKind::Digitsl: return tResize::LeftZeros;
    case tKind::DigitsP: case tKind::Digitsp: return tResize::RightZeros;
    case tKind::TextX: case tKind::Textx: case tKind::Textm: case tKind::Text: return tResize::LeftBlanks;
    default: return tResize::None;
    }
}

// Case counts here, except for T and t. An unknown letter, or the blank ParseField passes for a
// missing specification, gives plain Text.
tKind StringKind(char spec) {
    switch (spec) {
    case 'X': return tKind::TextX;
    case 'x': return tKind::Textx;
    case 'm': return tKind::Textm;
    case 'Y': return tKind::TextY;
    case 'y': return tKind::Texty;
    case 'L': return tKind::DigitsL;
    case 'l': return tKind::Digitsl;
    case 'P': return tKind::DigitsP;
    case 'p': return tKind::Digitsp;
    case 'D': return tKind::DateD;
    case 'd': return tKind::Dated;
    case 'T': case 't': return tKind::Time;
    case 'Q': return tKind::DateQ;
    case 'q': return tKind::Dateq;
    default: return tKind::Text;
    }
}

// These letters are the type letters after the colon, a different alphabet from StringKind's: D is
// a double here but a DDMMYY date there, and L is an integer here but digits there.
std::optional<tKind> BinaryKind(char letter) {
    switch (letter) {
    case 'B': return tKind::Byte;
    case 'W': return tKind::Word;
    case 'I': case 'L': return tKind::Int;
    case 'R': return tKind::Real;
    case 'D': return tKind::Double;
    case 'C': return tKind::Fixed;
    default: return std::nullopt;
    }
}

int BinaryWidth(tKind kind) {
    switch (kind) {
    case tKind::Byte: return 1;
    case tKind::Word: return 2;
    case tKind::Int: return 4;
    case tKind::Real: return 6;
    default: return 8;
    }
}

// The bytes a field takes in the record. A string has one length byte in front of its characters:
// S9 with "P" takes 10 bytes, and a DDMMYY date takes 7 whatever length it declares.
int BytesOf(const tPolField& field) {
    if (!IsString(field.Kind)) return field.Size;
    int fixed = FixedChars(field.Kind);
    return (fixed ? fixed : field.Size) + 1;
}

// The second quoted text of the line's rest: the type specification.
std::string SpecOf(const std::string& rest) {
    // The third quote mark opens the second quoted text: in "Kód zboží" "P" the first two enclose
    // the caption. With fewer than three marks the result is empty; a text left open runs to the
    // end of the line.
    std::size_t open = std::string::npos, at = 0;
    for (int quote = 0; quote < 3; ++quote) {
        open = rest.find('"', at);
        if (open == std::string::npos) return {};
        at = open + 1;
    }
    std::size_t close = rest.find('"', at);
    return rest.substr(at, (close == std::string::npos ? rest.size() : close) - at).substr(0, kSpecChars);
}

// One description line with a ":" as a field; nullopt for a line the engine cannot lay out.
std::optional<tPolField> ParseField(const std::string& line) {
    std::size_t colon = line.find(':');
    tPolField field;
    field.Name = UpperCz(RemoveSpaces(line.substr(0, colon))).substr(0, kNameChars);
    // The type letter stands two places after the colon, the character between being skipped
    // unread. A line that ends before it has no type and cannot be laid out.
    if (colon + 2 >= line.size()) return std::nullopt;
    char letter = UpperCz(line.substr(colon + 2, 1))[0];
    std::string rest = line.substr(colon + 3);
    if (letter == 'S') {
        std::size_t semicolon = rest.find(';');
        if (semicolon == std::string::npos) return std::nullopt;
        // Only the digits before the semicolon count, so blanks around the length do no harm.
        std::string digits;
        for (char c : rest.substr(0, semicolon))
            if (c >= '0' && c <= '9') digits += c;
        std::string spec = SpecOf(rest.substr(semicolon + 1));
        field.Kind = StringKind(spec.empty() ? ' ' : spec[0]);
        field.Size = StrToInt0(digits);
        // The length is stored in a single byte, so a string cannot declare more than 255
        // characters.
        if (field.Size > 255) return std::nullopt;
        return field;
    }
    std::optional<tKind> kind = BinaryKind(letter);
    if (!kind) return std::nullopt;
    field.Kind = *kind;
    field.Size = BinaryWidth(*kind);
    return field;
}

// Reads a description line by line, placing each field where the previous one ended. One unusable
// field voids the whole layout, since the offsets of all fields after it would be unknown.
std::optional<tLayout> LoadLayout(const std::string& description) {
    std::string text;
    if (ReadWholeFile(description, text) != 0) return std::nullopt;
    tLayout layout;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find(':') == std::string::npos) continue;
        std::optional<tPolField> field = ParseField(line);
        if (!field || static_cast<int>(layout.Fields.size()) >= kMaxFields) return std::nullopt;
        field->Offset = layout.RecordLength;
        layout.RecordLength += BytesOf(*field);
        // The index is taken before the field is appended, so the current size of Fields is the
        // position it is about to get.
        if (IsString(field->Kind) && layout.Checks.size() < 2) layout.Checks.push_back(static_cast<int>(layout.Fields.size()));
        layout.Fields.push_back(*field);
    }
    // A zero length must not get through: HasOldLayout and WriteConverted both divide by the
    // record length.
    if (layout.RecordLength > kMaxRecordBytes || layout.RecordLength == 0) return std::nullopt;
    return layout;
}

// Offsets need no comparison: they follow from the kinds and sizes in order.
bool SameFields(const tLayout& a, const tLayout& b) {
    if (a.Fields.size() != b.Fields.size()) return false;
    for (std::size_t i = 0; i < a.Fields.size(); ++i)
        if (a.Fields[i].Name != b.Fields[i].Name || a.Fields[i].Kind != b.Fields[i].Kind ||
            a.Fields[i].Size != b.Fields[i].Size)
            return false;
    return true;
}

// Whether the file of size bytes still has the old layout.
bool HasOldLayout(const tHostFile& file, int64_t size, const tLayout& oldLayout, const tLayout& newLayout) {
    if (size < 2) return false;
    // A file of exactly one old record has no second record to look into, so its size alone
    // decides.
    if (size == oldLayout.RecordLength) return true;
    // With an old length of 100 and a new one of 120, a file of 120 bytes is one new record and
    // 250 bytes fit no whole number of old ones. A file of 600 bytes fits both lengths, and the
    // length bytes below decide.
    if (size == newLayout.RecordLength || size % oldLayout.RecordLength != 0) return false;
    for (int check : oldLayout.Checks) {
        const tPolField& field = oldLayout.Fields[check];
        unsigned char length = 0;
        std::size_t got = 0;
        // The first record is passed over and the second one probed. It exists, because the size
        // is by now a multiple of the old length and larger than one record.
        if (file.ReadAt(&length, 1, oldLayout.RecordLength + field.Offset, got) != 0 || got != 1) return false;
        if (length != field.Size) return false;
    }
    return true;
}

// What a new field holds when nothing is carried into it: zeros for L and P digits, blanks for the
// other texts, l and p included.
std::string DefaultText(const tPolField& field) {
    int fixed = FixedChars(field.Kind);
    bool zeros = field.Kind == tKind::DigitsL || field.Kind == tKind::DigitsP;
    return std::string(fixed ? fixed : field.Size, zeros ? '0' : ' ');
}

// Stores a counted string: the length byte, then the characters. The caller must keep the text
// within the field and within 255 characters, as nothing is cut here.
void PutText(uint8_t* at, const std::string& text) {
    at[0] = static_cast<uint8_t>(text.size());
    std::memcpy(at + 1, text.data(), text.size());
}

// Binary fields start as zero bytes, and strings start at their full length.
std::vector<uint8_t> DefaultRecord(const tLayout& layout) {
    std::vector<uint8_t> record(layout.RecordLength, 0);
    for (const tPolField& field : layout.Fields)
        if (IsString(field.Kind)) PutText(record.data() + field.Offset, DefaultText(field));
    return record;
}

// The length byte is capped at the field's own width, so a damaged one cannot pull in bytes of the
// following fields.
std::string TextAt(const uint8_t* at, int maxChars) {
    return std::string(reinterpret_cast<const char*>(at + 1), std::min<int>(at[0], maxChars));
}

// For "AB123", length 3 gives "AB1" with the Left rules and "123" with the Right ones; length 8
// gives "AB123" and three blanks under LeftBlanks, "000AB123" under RightZeros.
std::string Resized(const std::string& text, int length, tResize resize) {
    int have = static_cast<int>(text.size());
    switch (resize) {
    case tResize::LeftBlanks:
        return have >= length ? text.substr(0, length) : text + std::string(length - have, ' ');
    case tResize::LeftZeros:
        return have >= length ? text.substr(0, length) : text + std::string(std::min(length - have, kMaxPadZeros), '0');
    case tResize::RightBlanks:
        return have >= length ? text.substr(have - length) : std::string(std::min(length - have, kMaxPadBlanks), ' ') + text;
    case tResize::RightZeros:
        return have >= length ? text.substr(have - length) : std::string(std::min(length - have, kMaxPadZeros), '0') + text;
    default:
        return text;
    }
}

// The two-digit year of a six-character date at pos, mended where it was typed with a letter.
std::string MendYear(std::string date, std::size_t pos) {
    // Only the tens digit of the year is mended, a capital O to 0 and a small l to 1: "0503O4"
    // with pos 4 becomes "050304".
    if (date.size() > pos && date[pos] == 'O') date[pos] = '0';
    if (date.size() > pos && date[pos] == 'l') date[pos] = '1';
    return date;
}

// Adds the two digits to 2000 with no pivot year: "24" gives 2024 and "99" gives 2099.
std::string FullYear(const std::string& date, std::size_t pos) {
    return std::to_string(2000 + StrToInt0(date.substr(pos, 2)));
}

// Carries a date between two different date kinds, or gives nothing when the pair has no rule, as
// from eight characters down to six. The choice rests on the kinds alone, never on the text, so a
// field is either written in every record or in none.
std::optional<std::string> ConvertedDate(tKind from, tKind to, const std::string& text) {
    // Padding first makes the substr calls below stay within the text even when the stored date is
    // short or empty.
    std::string date = (text + std::string(8, ' ')).substr(0, FixedChars(from));
    if (from == tKind::DateQ && to == tKind::Dateq) return DmyToYmd(date);
    if (from == tKind::Dateq && to == tKind::DateQ) return YmdToDmy(date);
    bool dmy = from == tKind::DateD;
    if (!dmy && from != tKind::Dated) return std::nullopt;
    date = MendYear(date, dmy ? 4 : 0);
    // "050324" as DDMMYY and "240305" as YYMMDD both give day 05 and month 03, the month being in
    // the middle either way. With the year 2024 that makes "05032024" for Q and "20240305" for q.
    std::string day = dmy ? date.substr(0, 2) : date.substr(4, 2), month = date.substr(2, 2);
    std::string year = FullYear(date, dmy ? 4 : 0);
    switch (to) {
    case tKind::DateD: case tKind::Dated: return dmy == (to == tKind::DateD) ? date : SwapDate6(date);
    case tKind::DateQ: return day + month + year;
    case tKind::Dateq: return year + month + day;
    default: return std::nullopt;
    }
}

// Fields follow one another without alignment, for instance an integer at offset 1 after a byte,
// so values are copied out through memcpy rather than read through a cast pointer.
template <class T>
T Load(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class T>
void Store(uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// Gives nothing for Fixed and for strings. ConvertBinary takes the result unchecked, which holds
// only while Converts admits neither as a source.
std::optional<double> NumberAt(tKind kind, const uint8_t* at) {
    switch (kind) {
    case tKind::Byte: return at[0];
    case tKind::Word: return Load<uint16_t>(at);
    case tKind::Int: return Load<int32_t>(at);
    case tKind::Real: return Load<Real6>(at).ToDouble();
    case tKind::Double: return Load<double>(at);
    default: return std::nullopt;
    }
}

// The pairs of binary kinds that carry a value over.
bool Converts(tKind from, tKind to) {
    // A pair not listed leaves the new field at zero: Byte goes to Word or Int but not to Real,
    // and Int goes to Real but not to Double. Equal kinds do not come here, being copied as bytes.
    switch (to) {
    case tKind::Word: return from == tKind::Byte;
    case tKind::Int: return from == tKind::Byte || from == tKind::Word;
    case tKind::Real: return from == tKind::Word || from == tKind::Int || from == tKind::Double;
    case tKind::Double: return from == tKind::Real;
    case tKind::Fixed: return from == tKind::Real || from == tKind::Double;
    default: return false;
    }
}

void ConvertBinary(const tPolField& from, const tPolField& to, const uint8_t* source, uint8_t* target) {
    if (!Converts(from.Kind, to.Kind)) return;
    double value = *NumberAt(from.Kind, source);
    switch (to.Kind) {
    case tKind::Word: Store(target, static_cast<uint16_t>(value)); break;
    case tKind::Int: Store(target, static_cast<int32_t>(value)); break;
    case tKind::Real: Store(target, Real6::FromDouble(value)); break;
    case tKind::Double: Store(target, value); break;
    // A Fixed amount is a 64-bit integer counting ten-thousandths: 12.5 is stored as 125000.
    // Rounding, rather than cutting, keeps a value such as 19.99 from losing a unit to its binary
    // fraction.
    default: Store(target, static_cast<int64_t>(std::llround(value * 10000))); break;
    }
}

// One field of two different kinds or sizes.
void ConvertRecord(const tPolField& to, const tPolField& from, const uint8_t* oldRecord, uint8_t* newRecord) {
    const uint8_t* source = oldRecord + from.Offset;
    uint8_t* target = newRecord + to.Offset;
    // Nothing is carried between a string and a binary field; the new one keeps its default.
    if (!IsString(from.Kind) || !IsString(to.Kind)) {
        if (!IsString(from.Kind) && !IsString(to.Kind)) ConvertBinary(from, to, source, target);
        return;
    }
    int fromChars = FixedChars(from.Kind) ? FixedChars(from.Kind) : from.Size;
    std::string text = TextAt(source, fromChars);
    // The same kind with another length is refitted; different kinds succeed only as a pair of
    // dates.
    if (from.Kind == to.Kind) {
        int toChars = FixedChars(to.Kind) ? FixedChars(to.Kind) : to.Size;
        std::string resized = Resized(text, to.Size, ResizeOf(to.Kind));
        PutText(target, resized.substr(0, toChars));
    } else if (std::optional<std::string> date = ConvertedDate(from.Kind, to.Kind, text)) {
        PutText(target, *date);
    }
}

// One step of a record's conversion: a run of bytes copied as they stand (fields of one kind
// and size, neighbours in both layouts merged), or one field converted.
struct tStep {
    // NewField tells the two forms apart: when null, From, To and Bytes describe a copy; when set,
    // only the two field pointers are used.
    int From = 0, To = 0, Bytes = 0;
    const tPolField* NewField = nullptr;
    const tPolField* OldField = nullptr;
};

// Every new field takes the last old field of its name; a new field without one keeps its
// default, an old field without one is dropped.
std::vector<tStep> ConversionSteps(const tLayout& newLayout, const tLayout& oldLayout) {
    std::vector<tStep> steps;
    for (const tPolField& field : newLayout.Fields) {
        const tPolField* old = nullptr;
        // The search runs on after a match, which is what makes the last field of a repeated name
        // win.
        for (const tPolField& candidate : oldLayout.Fields)
            if (candidate.Name == field.Name) old = &candidate;
        if (!old) continue;
        if (old->Kind != field.Kind || old->Size != field.Size) {
            steps.push_back({0, 0, 0, &field, old});
            continue;
        }
        tStep* last = steps.empty() ? nullptr : &steps.back();
        // A run grows only if the field continues it in both records. Fields of 10 and 4 bytes,
        // adjacent in old and new, become one copy of 14 bytes; a field inserted between them in
        // the new layout starts a second copy.
        if (last && !last->NewField && last->From + last->Bytes == old->Offset && last->To + last->Bytes == field.Offset)
            last->Bytes += BytesOf(field);
        else
            steps.push_back({old->Offset, field.Offset, BytesOf(field)});
    }
    return steps;
}

// Every record of the old file, converted, into the replacement of target.
void WriteConverted(const tHostFile& source, int64_t size, const tLayout& oldLayout, const tLayout& newLayout,
                    const std::string& target) {
    tReplacementFile output;
    if (int error = output.Create(target)) throw tIoError(error, target);
    // Set up once, not per record: each step writes its target again for every record, and the
    // fields without a step keep these defaults.
    std::vector<uint8_t> newRecord = DefaultRecord(newLayout);
    std::vector<tStep> steps = ConversionSteps(newLayout, oldLayout);
    int64_t oldLength = oldLayout.RecordLength;
    int64_t blockRecords = std::max<int64_t>(1, kReadBlock / oldLength);
    std::vector<uint8_t> block(blockRecords * oldLength);
    for (int64_t offset = 0; offset + oldLength <= size;) {
        std::size_t got = 0;
        // The last read shrinks to the whole records that remain, so the loop below does not meet
        // a partial one.
        std::size_t want = static_cast<std::size_t>(std::min<int64_t>(block.size(), (size - offset) / oldLength * oldLength));
        if (int error = source.ReadAt(block.data(), want, offset, got)) throw tIoError(error, source.HostPath());
        // The size was taken before the loop; a file that has since become shorter ends the
        // conversion with an error instead of a shortened result.
        if (got < want) throw tIoError(kErrReadPastEnd, source.HostPath());
        for (std::size_t at = 0; at < got; at += oldLength) {
            const uint8_t* oldRecord = block.data() + at;
            for (const tStep& step : steps) {
                if (step.NewField) ConvertRecord(*step.NewField, *step.OldField, oldRecord, newRecord.data());
                else std::memcpy(newRecord.data() + step.To, oldRecord + step.From, step.Bytes);
            }
            if (int error = output.Append(newRecord.data(), newRecord.size())) throw tIoError(error, target);
        }
        offset += static_cast<int64_t>(got);
    }
    // Until this point the target is untouched, which also lets the source and the target be the
    // same file.
    if (int error = output.Commit()) throw tIoError(error, target);
}

}  // namespace

// Checks run from cheap to costly, and the target is written only in the last step, so each return
// of false leaves the data as it was.
bool ConvertDataFile(const std::string& oldFile, const std::string& newFile, const std::string& oldDescription,
                     const std::string& newDescription) {
    std::string oldName = oldFile;
    std::size_t nameStart = oldName.find_last_of('\\');
    // The search starts at the last backslash, so a comma in a folder name does not make the file
    // optional.
    std::size_t comma = oldName.find(',', nameStart == std::string::npos ? 0 : nameStart);
    bool optional = comma != std::string::npos;
    if (optional) oldName[comma] = '.';

    if (FileLength(oldDescription) < 2) {
        Messages().ShowMessage("Chybí popis vstupní položky "_cp + oldDescription);
        return false;
    }
    if (FileLength(newDescription) < 2) {
        Messages().ShowMessage("Chybí popis výstupní položky "_cp + newDescription);
        return false;
    }
    if (!optional && FileLength(oldName) < 2) {
        Messages().ShowMessage("Chybí vstupní soubor "_cp + oldName);
        return false;
    }
    // Taken after the comma has become a dot, so converting in place writes to the real name.
    std::string target = newFile.empty() ? oldName : newFile;

    std::optional<tLayout> oldLayout = LoadLayout(oldDescription);
    // An old layout without a string field is refused, as HasOldLayout would have no length byte
    // to test. The new layout needs none.
    if (!oldLayout || oldLayout->Checks.empty()) {
        Messages().ShowMessage("Chybný popis položek "_cp + oldDescription);
        return false;
    }
    std::optional<tLayout> newLayout = LoadLayout(newDescription);
    if (!newLayout) {
        Messages().ShowMessage("Chybný popis položek "_cp + newDescription);
        return false;
    }
    // The layout test cannot tell a converted file from an old one: converting again would undo
    // a swap of dates or of fields every time.
    if (oldLayout->RecordLength == newLayout->RecordLength) {
        if (!SameFields(*oldLayout, *newLayout))
            Messages().ShowMessage("Popisy "_cp + oldDescription + " a " + newDescription + " mají stejnou délku věty, převod nelze rozpoznat"_cp);
        return false;
    }

    tHostFile source;
    if (int error = source.Open(oldName, O_RDONLY)) {
        // Only a missing file is passed over for an optional name; other failures to open it are
        // still raised.
        if (optional && error == kErrFileMissing) return false;
        throw tIoError(error, oldName);
    }
    int64_t size = source.Size();
    if (!HasOldLayout(source, size, *oldLayout, *newLayout)) return false;
    WriteConverted(source, size, *oldLayout, *newLayout, target);
    return true;
}
