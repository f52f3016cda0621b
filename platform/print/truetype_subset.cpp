/*
 * Cuts a TrueType font down to the glyphs a document uses. SubsetTrueType reads the table
 * directory and copies the kept tables, marks the wanted glyphs and their parts through
 * tGlyphTable, rebuilds glyf and loca, and puts together a new file with fresh checksums. Glyph
 * numbers stay as they were, so the metrics table and composite glyphs need no change. A font that
 * is malformed or lacks a needed table gives nullopt.
 */
#include "platform/print/truetype_subset.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

namespace {

// The tables a PDF reader uses to draw an embedded TrueType font's glyphs.
constexpr std::string_view kKeptTables[] = {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"};

// TrueType numbers are big-endian. There is no bounds check here or in Get32, so callers must
// check the size first.
uint32_t Get16(std::string_view bytes, std::size_t at) {
    return (uint32_t{static_cast<uint8_t>(bytes[at])} << 8) | static_cast<uint8_t>(bytes[at + 1]);
}
uint32_t Get32(std::string_view bytes, std::size_t at) { return (Get16(bytes, at) << 16) | Get16(bytes, at + 2); }
void Put16(std::string& bytes, std::size_t at, uint32_t value) {
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value);
}
void Put32(std::string& bytes, std::size_t at, uint32_t value) {
    Put16(bytes, at, value >> 16);
    Put16(bytes, at + 2, value & 0xFFFF);
}
void Append32(std::string& bytes, uint32_t value) {
    bytes.append(4, '\0');
    Put32(bytes, bytes.size() - 4, value);
}

// The sum of big-endian 32-bit words, modulo 2^32, with a short last word filled up by zeros: the
// bytes 00 00 00 01 02 give 0x02000001.
uint32_t CheckSum(std::string_view bytes) {
    uint32_t sum = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        uint32_t word = 0;
        for (std::size_t i = 0; i < 4; ++i)
            word = (word << 8) | (at + i < bytes.size() ? static_cast<uint8_t>(bytes[at + i]) : 0);
        sum += word;
    }
    return sum;
}

class tGlyphTable {
public:
    // Holds views, so the two tables must stay unchanged as long as it is used.
    tGlyphTable(std::string_view glyf, std::string_view loca, bool longOffsets, uint32_t count)
        : Glyf(glyf), Loca(loca), Long(longOffsets), Count(count) {}

    // One entry more than there are glyphs, because a glyph ends where the next one starts.
    bool Valid() const { return Loca.size() >= (Count + 1) * (Long ? 4u : 2u); }
    std::string_view Glyph(uint32_t glyph) const {
        std::size_t start = Offset(glyph), end = Offset(glyph + 1);
        if (start > end || end > Glyf.size()) return {};
        return Glyf.substr(start, end - start);
    }
    // Adds the glyph and the parts of a composite glyph; false when a glyph is out of range.
    bool Use(uint32_t glyph, std::vector<bool>& used) const {
        if (glyph >= Count) return false;
        if (used[glyph]) return true;
        // Marked before its parts are followed, so a composite that leads back to itself ends the
        // recursion.
        used[glyph] = true;
        std::string_view data = Glyph(glyph);
        // A glyph begins with a 10-byte header whose first number is negative for a composite;
        // others have no parts to follow.
        if (data.size() < 10 || static_cast<int16_t>(Get16(data, 0)) >= 0) return true;
        std::size_t at = 10;
        for (;;) {
            if (at + 4 > data.size()) return false;
            uint32_t flags = Get16(data, at);
            if (!Use(Get16(data, at + 2), used)) return false;
            // A part takes 4 bytes of flags and glyph number, 2 or 4 of arguments, then 0, 2, 4 or
            // 8 of scaling. Flags 0x0029 make 4 + 4 + 2 = 10 bytes, with another part after them.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008) at += 2;
            else if (flags & 0x0040) at += 4;
            else if (flags & 0x0080) at += 8;
            if (!(flags & 0x0020)) return true;
        }
    }

private:
    std::string_view Glyf, Loca;
    bool Long;
    uint32_t Count;
    // Short offsets are stored halved: 16 stands for byte 32.
    std::size_t Offset(uint32_t glyph) const { return Long ? Get32(Loca, glyph * 4) : 2 * Get16(Loca, glyph * 2); }
};

}  // namespace

std::optional<std::string> SubsetTrueType(const std::string& font, const std::vector<unsigned>& glyphs) {
    std::string_view file(font);
    if (file.size() < 12 || (Get32(file, 0) != 0x00010000 && Get32(file, 0) != 0x74727565)) return std::nullopt;
    std::map<std::string, std::string> tables;  // kept tables by tag, in tag order
    uint32_t count = Get16(file, 4);
    for (uint32_t i = 0; i < count; ++i) {
        std::size_t record = 12 + 16 * i;
        if (record + 16 > file.size()) return std::nullopt;
        std::string tag(file.substr(record, 4));
        std::size_t offset = Get32(file, record + 8), length = Get32(file, record + 12);
        // The offset is checked first, so that the subtraction cannot wrap around.
        if (offset > file.size() || length > file.size() - offset) return std::nullopt;
        if (std::find(std::begin(kKeptTables), std::end(kKeptTables), tag) != std::end(kKeptTables))
            tables[tag] = std::string(file.substr(offset, length));
    }
    // The other three kept tables are optional.
    for (const char* needed : {"glyf", "head", "hhea", "hmtx", "loca", "maxp"})
        if (!tables.count(needed)) return std::nullopt;
    std::string& head = tables["head"];
    if (head.size() < 54 || tables["maxp"].size() < 6) return std::nullopt;
    uint32_t glyphCount = Get16(tables["maxp"], 4);
    tGlyphTable source(tables["glyf"], tables["loca"], Get16(head, 50) != 0, glyphCount);
    if (!source.Valid()) return std::nullopt;
    std::vector<bool> used(glyphCount, false);
    // Glyph 0 is what a reader shows for a missing character, so it stays even when not asked for.
    if (!source.Use(0, used)) return std::nullopt;
    for (unsigned glyph : glyphs)
        if (!source.Use(glyph, used)) return std::nullopt;

    // The glyphs keep their numbers: the unused ones become empty. Long offsets throughout.
    std::string glyf, loca;
    for (uint32_t glyph = 0; glyph < glyphCount; ++glyph) {
        // An unused glyph gets the same offset as its successor and so has length zero. With
        // glyphs 0 and 2 of three used, 10 and 7 bytes long, loca becomes 0, 12, 12, 20.
        Append32(loca, static_cast<uint32_t>(glyf.size()));
        if (!used[glyph]) continue;
        glyf += source.Glyph(glyph);
        glyf.append((4 - glyf.size() % 4) % 4, '\0');
    }
    Append32(loca, static_cast<uint32_t>(glyf.size()));
    // Replaced only after the loop, because source still looks into the old tables there.
    tables["glyf"] = std::move(glyf);
    tables["loca"] = std::move(loca);
    Put16(head, 50, 1);
    // The adjustment field must be zero while the checksums of head and of the whole file are
    // taken; its value is set last.
    Put32(head, 8, 0);

    // The search fields need the largest power of two within the table count: 9 tables give 8 and
    // 3, thus 128, 3 and 9 * 16 - 128 = 16.
    uint32_t tableCount = static_cast<uint32_t>(tables.size()), power = 1, log2 = 0;
    while (power * 2 <= tableCount) power *= 2, ++log2;
    std::string out;
    Append32(out, 0x00010000);
    out.append(8, '\0');
    Put16(out, 4, tableCount);
    Put16(out, 6, power * 16);
    Put16(out, 8, log2);
    Put16(out, 10, tableCount * 16 - power * 16);
    std::size_t directory = out.size();
    out.append(16 * tableCount, '\0');
    std::size_t record = directory, headAt = 0;
    // The map runs in tag order, which the directory requires for searching.
    for (const auto& [tag, data] : tables) {
        if (tag == "head") headAt = out.size();
        out.replace(record, 4, tag);
        Put32(out, record + 4, CheckSum(data));
        Put32(out, record + 8, static_cast<uint32_t>(out.size()));
        // The length goes in without the padding, which only keeps the next table on a multiple of
        // 4.
        Put32(out, record + 12, static_cast<uint32_t>(data.size()));
        out += data;
        out.append((4 - out.size() % 4) % 4, '\0');
        record += 16;
    }
    // With this value in head the checksum of the whole file comes to 0xB1B0AFBA, as the format
    // demands.
    Put32(out, headAt + 8, 0xB1B0AFBA - CheckSum(out));
    return out;
}
