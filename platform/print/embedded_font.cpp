/*
 * Finds the monospace face for one weight and slant, checks that it can be embedded, and turns it
 * into PDF font objects. Load opens the font through FreeType, takes its metrics and fills a table
 * from byte code to glyph, then keeps only a subset of the font program. Write later builds the
 * objects from those stored values alone. The glyph table ties the two together: it chooses the
 * subset's glyphs, fills the CIDToGIDMap and decides which codes get a ToUnicode entry.
 */
#include "platform/print/embedded_font.h"

#include "platform/codepage.h"
#include "platform/print/truetype_subset.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// The file of the monospace face in the weight and slant, resolved the way cairo resolves
// its faces ("monospace", medium or bold, roman or italic); empty when the match would need
// made-up bold or slant, or is a face within a collection.
std::optional<std::string> MonospaceFile(bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
    // Both substitutions must come before the match: the first applies the configuration's rules
    // to the pattern, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<std::string> file;
    FcChar8* path = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    FcMatrix* matrix = nullptr;
    // A matrix other than the identity means the renderer slants or stretches the outlines, which
    // the embedded file would not show.
    bool madeUp = (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) ||
                  (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch &&
                   (matrix->xx != 1 || matrix->xy != 0 || matrix->yx != 0 || matrix->yy != 1));
    // A missing index counts as 0. Load opens face 0 only, so a match with another index would
    // embed the wrong face.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // The path belongs to the match, so it is copied before the match is destroyed.
    if (!madeUp && index == 0 && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
    return file;
}

// A file that cannot be opened gives an empty string, which Load turns away by its size check.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A FreeType face over bytes in memory, released with the library.
class tFreeTypeFace {
public:
    // A failure leaves Face null, so callers test Get() before they use the face.
    explicit tFreeTypeFace(const std::string& bytes) {
        if (FT_Init_FreeType(&Library) != 0) return;
        if (FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                               static_cast<FT_Long>(bytes.size()), 0, &Face) != 0)
            Face = nullptr;
    }
    // The face goes before the library, which would otherwise free the face itself and leave a
    // dangling handle.
    ~tFreeTypeFace() {
        if (Face) FT_Done_Face(Face);
        if (Library) FT_Done_FreeType(Library);
    }
    tFreeTypeFace(const tFreeTypeFace&) = delete;
    tFreeTypeFace& operator=(const tFreeTypeFace&) = delete;
    FT_Face operator->() const { return Face; }
    FT_Face Get() const { return Face; }
    // With a null buffer and a length of 0, FreeType only reports the table's size. An empty table
    // counts as missing. The face must be open.
    bool HasTable(FT_ULong tag) const {
        FT_ULong length = 0;
        return FT_Load_Sfnt_Table(Face, tag, 0, nullptr, &length) == 0 && length > 0;
    }

private:
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
};

void AppendHex4(std::string& out, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    out += text;
}

// Characters above U+FFFF become a surrogate pair with ten bits in each half: U+1F600 less 0x10000
// is 0xF600, written as D83D DE00.
void AppendUtf16Hex(std::string& out, char32_t c) {
    if (c < 0x10000) return AppendHex4(out, static_cast<unsigned>(c));
    c -= 0x10000;
    AppendHex4(out, 0xD800 + static_cast<unsigned>(c >> 10));
    AppendHex4(out, 0xDC00 + static_cast<unsigned>(c & 0x3FF));
}

// Byte code -> character, for text extraction: the code page's own character of each byte.
std::string ToUnicodeMap(const std::array<unsigned, 256>& glyphs) {
    std::string map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    std::string entries;
    int count = 0;
    // A block states its number of entries ahead of them, so entries are gathered until the count
    // is known. An empty block is left out.
    auto flush = [&] {
        if (count == 0) return;
        map += std::to_string(count) + " beginbfchar\n" + entries + "endbfchar\n";
        entries.clear();
        count = 0;
    };
    for (unsigned code = 32; code < 256; ++code) {
        if (glyphs[code] == 0 && code != 32) continue;
        char text[8];
        std::snprintf(text, sizeof text, "<%02X> <", code);
        entries += text;
        AppendUtf16Hex(entries, Cp1250ToUnicode(static_cast<unsigned char>(code)));
        entries += ">\n";
        // The format allows 100 entries a block; if all 224 codes had glyphs, the blocks would
        // hold 100, 100 and 24.
        if (++count == 100) flush();
    }
    flush();
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// One byte a character, each code its own CID; the CID is turned into the glyph by the
// CIDToGIDMap.
constexpr std::string_view kOneByteEncoding =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
    "/CMapName /RAVORO-OneByte def\n/CMapType 1 def\n"
    "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
    "1 begincidrange\n<00> <FF> 0\nendcidrange\n"
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

}  // namespace

std::unique_ptr<tEmbeddedFont> tEmbeddedFont::Load(bool bold, bool italic) {
    std::optional<std::string> path = MonospaceFile(bold, italic);
    if (!path) return nullptr;
    auto font = std::make_unique<tEmbeddedFont>();
    font->IsBold = bold;
    font->IsItalic = italic;
    font->File = ReadWholeFile(*path);
    // A TrueType file header takes 12 bytes. The tag check is needed as well as the index check,
    // because the first face of a collection also has index 0.
    if (font->File.size() < 12 || font->File.compare(0, 4, "ttcf") == 0) return nullptr;
    tFreeTypeFace face(font->File);
    // The glyf and loca tables hold TrueType outlines, so a font with other outlines is refused
    // here. A zero em size would break the divisions below and in Em().
    if (!face.Get() || !FT_IS_SFNT(face.Get()) || !face.HasTable(TTAG_glyf) || !face.HasTable(TTAG_loca) ||
        face->units_per_EM == 0)
        return nullptr;
    const char* name = FT_Get_Postscript_Name(face.Get());
    font->PostScriptName = name ? name : "Monospace";
    // Blanks and delimiters would end a PDF name early, so they become hyphens. Bytes above 127
    // are caught whether char is signed (below the blank) or unsigned (above the tilde).
    for (char& c : font->PostScriptName)
        if (c <= ' ' || c > '~' || std::string_view("()<>[]{}/%#").find(c) != std::string_view::npos) c = '-';
    font->UnitsPerEm = face->units_per_EM;
    font->Box[0] = static_cast<int>(face->bbox.xMin);
    font->Box[1] = static_cast<int>(face->bbox.yMin);
    font->Box[2] = static_cast<int>(face->bbox.xMax);
    font->Box[3] = static_cast<int>(face->bbox.yMax);
    font->Descender = face->descender;
    font->AscentEm = static_cast<double>(face->ascender) / face->units_per_EM;
    FT_Fixed zero = 0;
    FT_UInt zeroGlyph = FT_Get_Char_Index(face.Get(), '0');
    // Without scaling the advance comes in font units. A face with no usable "0" is refused, as
    // the width of all codes is taken from it.
    if (zeroGlyph == 0 || FT_Get_Advance(face.Get(), zeroGlyph, FT_LOAD_NO_SCALE, &zero) != 0 || zero <= 0)
        return nullptr;
    // Rounded to the four decimals that Write prints, so text placement and the PDF agree: 1233
    // units in an em of 2048 give 602.0508.
    font->Width1000 = std::round(static_cast<double>(zero) * 1e7 / face->units_per_EM) / 1e4;
    // Set apart from the loop, which skips codes up to 32.
    font->GlyphOf[32] = FT_Get_Char_Index(face.Get(), ' ');
    // Each code starts as a blank and becomes itself only once a glyph is found; otherwise its
    // glyph stays 0, which also keeps it out of the ToUnicode map.
    for (unsigned code = 0; code < 256; ++code) {
        font->CodeOf[code] = ' ';
        if (code <= 32) continue;
        char32_t c = Cp1250ToUnicode(static_cast<unsigned char>(code));
        FT_UInt glyph = c == 0 ? 0 : FT_Get_Char_Index(face.Get(), c);
        if (glyph == 0) continue;
        font->GlyphOf[code] = glyph;
        font->CodeOf[code] = static_cast<unsigned char>(code);
    }
    // Write uses GlyphOf unchanged, so the subset has to keep the original glyph numbers.
    std::optional<std::string> subset =
        SubsetTrueType(font->File, std::vector<unsigned>(font->GlyphOf.begin(), font->GlyphOf.end()));
    if (!subset) return nullptr;
    font->File = std::move(*subset);
    // A subset font's name carries a tag of six capitals of its own.
    font->PostScriptName.insert(0, std::string("RAVOR") + static_cast<char>('A' + 2 * bold + italic) + "+");
    return font;
}

// Objects are written from the leaves up, because each one names the numbers of those it refers
// to; the reserved font object comes last.
void tEmbeddedFont::Write(tPdfObjectWriter& pdf, int fontObject) const {
    std::string name = "/" + PostScriptName;
    // Length1 is the font program's size before compression; the writer adds the compressed Length
    // itself.
    int program = pdf.Stream("/Length1 " + std::to_string(File.size()), File);
    // Flags add 1 for fixed pitch, 4 for symbolic and 64 for italic, giving 5 or 69.
    std::string descriptor = "<< /Type /FontDescriptor /FontName " + name + " /Flags " +
                             std::to_string(IsItalic ? 1 + 4 + 64 : 1 + 4) + " /FontBBox [" +
                             std::to_string(Em(Box[0])) + " " + std::to_string(Em(Box[1])) + " " +
                             std::to_string(Em(Box[2])) + " " + std::to_string(Em(Box[3])) + "] /ItalicAngle " +
                             (IsItalic ? "-11" : "0") + " /Ascent " +
                             std::to_string(static_cast<int>(AscentEm * 1000)) + " /Descent " +
                             std::to_string(Em(Descender)) + " /CapHeight " + std::to_string(Em(Box[3])) +
                             " /StemV " + (IsBold ? "120" : "80") + " /FontFile2 " + std::to_string(program) +
                             " 0 R >>";
    int descriptorObject = pdf.Object(descriptor);
    // Two bytes a code, high byte first: glyph 0x0123 for code 65 puts 01 at offset 130 and 23 at
    // 131.
    std::string cidToGlyph(512, '\0');
    for (unsigned code = 0; code < 256; ++code) {
        cidToGlyph[2 * code] = static_cast<char>(GlyphOf[code] >> 8);
        cidToGlyph[2 * code + 1] = static_cast<char>(GlyphOf[code] & 0xFF);
    }
    int glyphMap = pdf.Stream("", cidToGlyph);
    // Every code advances the same; readers take a fractional width from the W array only.
    std::string width;
    AppendPdfNumber(width, Width1000, 4);
    int descendant = pdf.Object("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                " /FontDescriptor " + std::to_string(descriptorObject) + " 0 R /DW " +
                                std::to_string(static_cast<int>(std::lround(Width1000))) + " /W [0 255 " + width + "]" +
                                " /CIDToGIDMap " + std::to_string(glyphMap) + " 0 R >>");
    // The CMapName here has to match the one inside the stream's own text.
    int encoding = pdf.Stream(
        "/Type /CMap /CMapName /RAVORO-OneByte /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
        "/Supplement 0 >>",
        kOneByteEncoding);
    int toUnicode = pdf.Stream("", ToUnicodeMap(GlyphOf));
    pdf.Object(fontObject, "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding " +
                               std::to_string(encoding) + " 0 R /DescendantFonts [" + std::to_string(descendant) +
                               " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>");
}
