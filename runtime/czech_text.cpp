/*
 * Converts texts between one-byte code pages and builds sort keys, mostly by looking up each byte
 * in a table of 256. The tables are built on first use and stay constant afterwards. A conversion
 * table starts as the identity and then takes its listed pairs, so a byte that no list names
 * passes through unchanged. CzechSortKey marks the CH digraphs before its lookup, and Utf8ToWin
 * reads byte pairs instead of using a table.
 */
#include "runtime/czech_text.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "platform/codepage.h"

namespace {

using tByteTable = std::array<unsigned char, 256>;

tByteTable IdentityTable() {
    tByteTable table;
    for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
    return table;
}

// Each byte of `from` maps to the byte at the same place of `to`.
tByteTable TableFromPairs(const std::string& from, const std::string& to) {
    // The lists are matched by place, so one letter too many would shift the pairs after it. The
    // error is thrown when the table is first asked for, not at program start.
    if (from.size() != to.size()) throw std::logic_error("code table lists differ in length");
    tByteTable table = IdentityTable();
    for (std::size_t k = 0; k < from.size(); ++k) {
        table[static_cast<unsigned char>(from[k])] = static_cast<unsigned char>(to[k]);
    }
    return table;
}

std::string Translate(std::string_view s, const tByteTable& table) {
    std::string result(s);
    // The index goes through unsigned char because a plain char may be signed, and the accented
    // letters would then index below the table.
    for (char& c : result) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return result;
}

const tByteTable& StripTable() {
    static const tByteTable table = TableFromPairs("ŠŤŽšťžľÁĹČÉĚÍĎŇÓÖŘŮÚÜÝáĺčéěíďňóöřůúüý"_cp,
                                                   "STZstzlALCEEIDNOORUUUYalceeidnooruuuy");
    return table;
}

const tByteTable& KamenickyTable() {
    static const tByteTable table = [] {
        tByteTable t = TableFromPairs(
            "\x80\x82\x83\x85\x86\x87\x88\x89\x8B\x8F\x90\x91\x92\x94\x95\x96\x97\x98\x99\x9A\x9B\x9D\x9E"
            "\x9F\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA8\xA9",
            "ČéďĎŤčěĚÍÁÉžŽöÓůÚýÖÜŠÝŘťáíóúňŇŮšř"_cp);
        for (unsigned char b : {0xB3, 0xB6, 0xB9, 0xBA, 0xC3, 0xC5, 0xC7, 0xCE}) t[b] = '|';
        for (unsigned char b : {0xBB, 0xBC, 0xC0, 0xC1, 0xC2, 0xC4, 0xC8, 0xC9, 0xCA, 0xCD, 0xCF, 0xD1, 0xD8}) {
            t[b] = '-';
        }
        t[0xBF] = ' ';
        t[0xDA] = ' ';
        return t;
    }();
    return table;
}

// This list is kept apart from KamenickyTable and is not its mirror: ö, Ö and Ü are read from
// Kamenický there but are not listed here, so they keep their 1250 byte.
const tByteTable& WinToKamenickyTable() {
    static const tByteTable table =
        TableFromPairs("ŠŤŽšťžÁČÉĚÍĎŇÓŘŮÚÝáčéěíďňóřůúý"_cp,
                       "\x9B\x86\x92\xA8\x9F\x91\x8F\x80\x90\x89\x8B\x85\xA5\x95\x9E\xA6\x97\x9D\xA0\x87\x82\x88"
                       "\x69\x83\xA4\x93\xA9\x96\xA3\x98");
    return table;
}

const tByteTable& Latin2Table() {
    static const tByteTable table =
        TableFromPairs("\xD8\xE7\x9F\xFD\xA7\xEC\xA0\xA1\x82\xA3\x85\xA2\xE5\xD4\x9C"
                       "\xB7\xE6\xAC\xFC\xA6\xED\xD6\x90\xE9\xD5\xD2\x9B\xE0\xB5",
                       "ěščřžýáíéúůóňďťĚŠČŘŽÝÍÉÚŇĎŤÓÁ"_cp);
    return table;
}

// Code page 1250 to 852 for the raw print of character printers; what 852 lacks prints as a
// blank. The few odd places (A0, A4, AC, B7, FF) are what the printer definitions expect.
constexpr std::array<uint8_t, 128> kUpperHalfTo852 = {
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xE6, 0x20, 0x97, 0x9B, 0xA6, 0x8D,  // 80
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xE7, 0x20, 0x98, 0x9C, 0xA7, 0xAB,  // 90
    0xAA, 0xF3, 0xF4, 0x9D, 0x20, 0xA4, 0x20, 0xF5, 0xF9, 0x20, 0xB8, 0xAE, 0x20, 0xF0, 0x20, 0xBD,  // A0
    0xF8, 0x20, 0xF2, 0x88, 0xEF, 0x20, 0x20, 0xFA, 0xF7, 0xA5, 0xAD, 0xAF, 0x95, 0xF1, 0x96, 0xBE,  // B0
    0xE8, 0xB5, 0xB6, 0xC6, 0x8E, 0x91, 0x8F, 0x80, 0xAC, 0x90, 0xA8, 0xD3, 0xB7, 0xD6, 0xD7, 0xD2,  // C0
    0xD1, 0xE3, 0xD5, 0xE0, 0xE2, 0x8A, 0x99, 0x9E, 0xFC, 0xDE, 0xE9, 0xEB, 0x9A, 0xED, 0xDD, 0xE1,  // D0
    0xEA, 0xA0, 0x83, 0xC7, 0x84, 0x92, 0x86, 0x87, 0x9F, 0x82, 0xA9, 0x89, 0xD8, 0xA1, 0x8C, 0xD4,  // E0
    0xD0, 0xE4, 0xE5, 0xA2, 0x93, 0x8B, 0x94, 0xF6, 0xFD, 0x85, 0xA3, 0xFB, 0x81, 0xEC, 0xEE, 0x20,  // F0
};

// The marks borrow the 1250 bytes of the no-break space, the caron and the breve, so a text that
// holds one of these sorts it as a CH. They must stay out of the letter lists in CollationWeights,
// which places them itself.
constexpr unsigned char kChUpperMark = 0xA0;  // "CH"
constexpr unsigned char kChTitleMark = 0xA1;  // "Ch"
constexpr unsigned char kChLowerMark = 0xA2;  // "ch"

// Weights: bytes up to "@" keep their value; then the letters in Czech order with the CH marks
// after H, the ASCII punctuation after the letters; then every other byte in byte order.
const tByteTable& CollationWeights() {
    // Weights are handed out by counting up, so the table is a permutation of 0-255 and two
    // different bytes never tie. "@" gets 64, "A" 65, "a" 66 and "Á" 67; "h" gets 96, the three CH
    // marks 97-99 and "I" 100.
    static const tByteTable table = [] {
        std::string order = "AaÁáÂĂÄäBbCcČčDdĎďEeÉéĚěęëFfGgHh"_cp;
        order += {static_cast<char>(kChUpperMark), static_cast<char>(kChTitleMark), static_cast<char>(kChLowerMark)};
        order += "IiÍíîJjKkLlĹľMmNnŇňOoÓóőÔôŐÖöPpQqRrŘřSsŠšTtŤťUuÚúŮůŰűÜüVvWwXxYyÝýZzŽž"_cp;
        order += "[\\]^_`{|}~\x7F\x80\x81";
        tByteTable weights{};
        std::array<bool, 256> placed{};
        int next = 0;
        auto place = [&](unsigned char b) {
            // A byte placed twice would lose its first weight and push the count past 255, where
            // the cast would wrap to 0.
            if (placed[b]) throw std::logic_error("byte listed twice in the collation order");
            placed[b] = true;
            weights[b] = static_cast<unsigned char>(next++);
        };
        for (int b = 0; b <= 0x40; ++b) place(static_cast<unsigned char>(b));
        for (char c : order) place(static_cast<unsigned char>(c));
        for (int b = 0; b < 256; ++b) {
            if (!placed[b]) place(static_cast<unsigned char>(b));
        }
        return weights;
    }();
    return table;
}

void MarkFirst(std::string& s, std::string_view digraph, unsigned char mark) {
    std::size_t at = s.find(digraph);
    // The mark replaces the C alone and the H stays behind it, so the key keeps the length of the
    // text.
    if (at != std::string::npos) s[at] = static_cast<char>(mark);
}

// The 27 Czech letters the UTF-8 reader knows, as UTF-8 pairs.
const std::string& KnownUtf8Letters() {
    static const std::string letters = "ÁÉÍÓÚÝáéíóúýČčďĚěňŘřŠšťŮůŽž"_utf8;
    return letters;
}

}  // namespace

std::string StripAccents(std::string_view s) { return Translate(s, StripTable()); }

std::string Utf8ToWin(std::string_view s) {
    const std::string& known = KnownUtf8Letters();
    std::string result;
    for (std::size_t k = 0; k < s.size(); ++k) {
        unsigned char lead = static_cast<unsigned char>(s[k]);
        // Other bytes are copied as they are, ASCII as well as the bytes of longer UTF-8
        // sequences.
        if (lead < 0xC3 || lead > 0xC5) {
            result += s[k];
            continue;
        }
        if (k + 1 == s.size()) {
            result += ' ';
            break;
        }
        // k++ consumes the second byte whatever it is, so a pair gives one character: C4 8D (č) is
        // converted, while C4 8E (Ď) is not among the known letters and gives a blank.
        std::string_view pair = s.substr(k++, 2);
        bool isKnown = false;
        for (std::size_t j = 0; j + 1 < known.size() && !isKnown; j += 2) isKnown = known.compare(j, 2, pair) == 0;
        result += isKnown ? Utf8ToCp1250(pair) : std::string(" ");
    }
    return result;
}

std::string KamenickyToWin(std::string_view s) { return Translate(s, KamenickyTable()); }

std::string WinToKamenicky(std::string_view s) { return Translate(s, WinToKamenickyTable()); }

std::string Latin2ToWin(std::string_view s) { return Translate(s, Latin2Table()); }

std::string MapUpperHalf(std::string_view s) {
    std::string result(s);
    for (char& c : result) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x80) c = static_cast<char>(kUpperHalfTo852[b - 0x80]);
    }
    return result;
}

std::string CzechSortKey(std::string_view s) {
    std::string key(s);
    // The marks go in before the translation, since the digraphs are looked for as letters, not as
    // weights. "chata" then starts with 99 and sorts after "hrad" (96) and before "Ivan" (100).
    // The keys can be compared as std::string, which orders its characters as unsigned bytes.
    MarkFirst(key, "CH", kChUpperMark);
    MarkFirst(key, "Ch", kChTitleMark);
    MarkFirst(key, "ch", kChLowerMark);
    return Translate(key, CollationWeights());
}
