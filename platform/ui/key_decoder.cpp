/*
 * Turns the bytes a terminal sends into key, character and mouse events. Feed appends to Buffer
 * and calls DecodeOne until the buffer is empty or its start may still grow into something longer;
 * Flush decodes the remainder with final set, so nothing waits any more. DecodeOne handles control
 * bytes itself, gives Esc to DecodeEscape and the rest to DecodeCharacter. A decoder that returns
 * Done has taken at least one byte off the front of Buffer, and one that returns Partial leaves
 * Buffer as it found it; both loops depend on this.
 */
#include "platform/ui/key_decoder.h"

#include "platform/codepage.h"
#include "platform/ui/key_input.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Latin-2 (ISO 8859-2) differs from code page 1250 only in 0xA0-0xBF; its 0x80-0x9F are controls.
constexpr char16_t kLatin2A0[32] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
};

char Latin2ToCp1250(unsigned char c) {
    // Only 0xA0 to 0xBF reach the table, so its 32 entries are enough: 0xB1 reads entry 17,
    // U+0105. The control range and characters without a code page 1250 form become '?'.
    if (c < 0x80 || c >= 0xC0) return static_cast<char>(c);
    int converted = c < 0xA0 ? -1 : UnicodeToCp1250(kLatin2A0[c - 0xA0]);
    return converted < 0 ? '?' : static_cast<char>(converted);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The bytes of a table sequence: \e or \E is Esc, and it must begin with one.
std::optional<std::string> SequenceBytes(const std::string& written) {
    std::string bytes;
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\\' && i + 1 < written.size() && (written[i + 1] == 'e' || written[i + 1] == 'E')) {
            bytes += '\x1b';
            ++i;
        } else {
            bytes += written[i];
        }
    }
    // Esc alone is refused too, since as an entry it would match the start of every escape
    // sequence.
    if (bytes.size() < 2 || bytes[0] != '\x1b') return std::nullopt;
    return bytes;
}

// xterm writes the modifiers of a key as a number: 1 + Shift(1) + Alt(2) + Ctrl(4).
tShiftState ModifiersOf(int code) {
    // Code 6 gives bits 5, which is Shift with Ctrl.
    int bits = code - 1;
    return ((bits & 1) ? ssShift : 0) | ((bits & 2) ? ssAlt : 0) | ((bits & 4) ? ssCtrl : 0);
}

}  // namespace

tKeyDecoder::tKeyDecoder() {
    const std::string esc = "\x1b";
    struct tLetterKey {
        char Letter;
        uint16_t Key;
    };
    // Keys written as CSI [1;m] letter or SS3 letter.
    for (auto [letter, key] : {tLetterKey{'A', vkUp}, {'B', vkDown}, {'C', vkRight}, {'D', vkLeft},
                               {'H', vkHome}, {'F', vkEnd}, {'P', vkF1}, {'Q', vkF2}, {'R', vkF3},
                               {'S', vkF4}}) {
        Add(esc + "[" + letter, key, 0);
        Add(esc + "O" + letter, key, 0);
        // The modifier number starts at 2 because 1 means none; Esc [1;5A becomes Ctrl+Up.
        for (int m = 2; m <= 8; ++m) Add(esc + "[1;" + std::to_string(m) + letter, key, ModifiersOf(m));
    }
    // Keys written as CSI number [;m] ~.
    struct tNumberKey {
        int Number;
        uint16_t Key;
    };
    for (auto [number, key] : {tNumberKey{1, vkHome}, {2, vkInsert}, {3, vkDelete}, {4, vkEnd},
                               {5, vkPageUp}, {6, vkPageDown}, {7, vkHome}, {8, vkEnd},
                               {11, vkF1}, {12, vkF2}, {13, vkF3}, {14, vkF4}, {15, vkF5},
                               {17, vkF6}, {18, vkF7}, {19, vkF8}, {20, vkF9}, {21, vkF10},
                               {23, vkF11}, {24, vkF12}}) {
        Add(esc + "[" + std::to_string(number) + "~", key, 0);
        for (int m = 2; m <= 8; ++m)
            Add(esc + "[" + std::to_string(number) + ";" + std::to_string(m) + "~", key, ModifiersOf(m));
    }
    // The Linux console's F1-F5, Shift+Tab, and the keypad in application mode.
    for (int i = 0; i < 5; ++i) Add(esc + "[[" + static_cast<char>('A' + i), static_cast<uint16_t>(vkF1 + i), 0);
    // The Linux console's Shift+F1 .. Shift+F8 (its F13 .. F20).
    int shiftedF[] = {25, 26, 28, 29, 31, 32, 33, 34};
    // These numbers are absent from the list above. Add replaces an entry with equal bytes, so a
    // shared number would lose its first meaning.
    for (int i = 0; i < 8; ++i) Add(esc + "[" + std::to_string(shiftedF[i]) + "~", static_cast<uint16_t>(vkF1 + i), ssShift);
    Add(esc + "[Z", vkTab, ssShift);
    Add(esc + "Oj", vkMultiply, 0);
    Add(esc + "Ok", vkAdd, 0);
    Add(esc + "Om", vkSubtract, 0);
    Add(esc + "Oo", vkDivide, 0);
    Add(esc + "OM", vkEnter, 0);
    Add(esc + "On", vkDecimal, 0);
    for (int i = 0; i < 10; ++i) Add(esc + "O" + static_cast<char>('p' + i), static_cast<uint16_t>(vkNumpad0 + i), 0);
    // The user's table is read after the built-in sequences so that its lines can replace them.
    if (const char* file = std::getenv("RAVORO_KEYS"); file && *file)
        for (const std::string& problem : LoadTable(file)) std::fprintf(stderr, "RAVORO_KEYS: %s\n", problem.c_str());
    InputCode = InputCodeFromSettings(std::getenv("RAVORO_INPUT"), nullptr);
}

tInputCode InputCodeFromSettings(const char* setting, const char* localeCharset) {
    // An empty setting counts as none and the locale's charset decides; with neither, or with an
    // unknown name, the result is UTF-8.
    std::string name = Lower(setting && *setting ? setting : localeCharset ? localeCharset : "");
    if (name == "cp1250" || name == "windows-1250") return tInputCode::Cp1250;
    if (name == "latin2" || name == "iso-8859-2" || name == "iso8859-2") return tInputCode::Latin2;
    return tInputCode::Utf8;
}

void tKeyDecoder::Add(const std::string& sequence, uint16_t key, tShiftState shift) {
    Table[sequence] = {key, shift};
}

std::vector<std::string> tKeyDecoder::LoadTable(const std::string& hostPath) {
    std::ifstream in(hostPath);
    if (!in) return {hostPath + ": " + std::strerror(errno)};
    std::vector<std::string> problems;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The word reader would skip the '\r' as white space, but the messages quote the whole
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string sequence, keyText, flags, extra;
        // Blank lines and comments are skipped but still counted, so the reported line numbers
        // match the file.
        if (!(words >> sequence) || sequence[0] == '#') continue;
        words >> keyText >> flags >> extra;
        auto problem = [&](const std::string& what) {
            problems.push_back(hostPath + " line " + std::to_string(number) + ": " + what + ": " + line);
        };
        std::optional<std::string> bytes = SequenceBytes(sequence);
        if (!bytes) {
            problem("the sequence must begin with \\e (Esc)");
            continue;
        }
        // Five digits at most keep std::stol from overflowing. 99999 passes here and fails the
        // range check below, while text that is not a number becomes 0 and fails there too.
        bool digits = !keyText.empty() && keyText.size() <= 5 &&
                      keyText.find_first_not_of("0123456789") == std::string::npos;
        long key = digits ? std::stol(keyText) : 0;
        if (key < 1 || key > 65535) {
            problem("the key must be a decimal key code from 1 to 65535");
            continue;
        }
        tShiftState shift = 0;
        // The modifiers form one word in either case, such as "SC" or "sc". "S C" is refused
        // because its second letter lands in extra.
        bool flagsRead = extra.empty();
        for (char f : flags) {
            f = static_cast<char>(std::toupper(static_cast<unsigned char>(f)));
            shift |= f == 'S' ? ssShift : f == 'C' ? ssCtrl : f == 'A' ? ssAlt : 0;
            flagsRead = flagsRead && (f == 'S' || f == 'C' || f == 'A');
        }
        if (!flagsRead) {
            problem("the modifiers after the key are written with the letters S, C and A");
            continue;
        }
        // A bad line does not stop the reading; the good lines around it still take effect.
        Add(*bytes, static_cast<uint16_t>(key), shift);
    }
    return problems;
}

void tKeyDecoder::Stroke(std::vector<tInputEvent>& out, uint16_t key, tShiftState shift, char ch) {
    std::vector<tInputEvent> events = ExpandKeyStroke(key, shift);
    // The character goes on the last event, so the stroke must expand to at least one event.
    if (ch) events.back().Char = ch;
    out.insert(out.end(), events.begin(), events.end());
}

std::vector<tInputEvent> tKeyDecoder::Feed(const std::string& bytes) {
    std::vector<tInputEvent> out;
    // An Esc left alone by the last read is the Esc key unless a sequence goes on with this
    // read: only an Esc that came in one read with its character is Alt.
    if (Buffer == "\x1b" && !bytes.empty() && bytes[0] != '[' && bytes[0] != 'O') {
        // Esc read alone and then "x" gives the Esc key and x, while Esc and then "[A" stays
        // joined and gives Up.
        Buffer.clear();
        Stroke(out, vkEscape, 0);
    }
    Buffer += bytes;
    // A Partial result ends the loop and leaves the unfinished bytes for the next read.
    while (!Buffer.empty() && DecodeOne(out, false) == tMatch::Done) {}
    return out;
}

// With final set no decoder answers Partial and each call removes at least one byte, so the loop
// ends.
std::vector<tInputEvent> tKeyDecoder::Flush() {
    std::vector<tInputEvent> out;
    while (!Buffer.empty()) DecodeOne(out, true);
    return out;
}

// A mouse report: ESC [ < button ; x ; y M|m
tKeyDecoder::tMatch tKeyDecoder::DecodeMouse(std::vector<tInputEvent>& out, bool final) {
    // The search begins behind the three bytes ESC [ <. The letter found ends the report and also
    // tells a press (M) from a release (m).
    size_t end = Buffer.find_first_of("Mm", 3);
    if (end == std::string::npos) {
        if (!final) return tMatch::Partial;
        Buffer.clear();
        return tMatch::Done;
    }
    int b = 0, x = 0, y = 0;
    // A report without three numbers gives no event, but its bytes are still removed below.
    if (sscanf(Buffer.c_str() + 3, "%d;%d;%d", &b, &x, &y) == 3) {
        tInputEvent e;
        // The terminal counts cells from 1, the events from 0.
        e.X = x - 1;
        e.Y = y - 1;
        e.Shift = ((b & 4) ? ssShift : 0) | ((b & 16) ? ssCtrl : 0);
        // The low two bits are the button. Motion with no button held has 3 there and falls
        // through to Left: 35 is 32 + 3, a plain MouseMove.
        int button = b & 3;
        if (b & 64) {
            // The wheel: 64 up, 65 down, three rows a notch; sideways wheels are not ours.
            e.Kind = tInputEvent::MouseWheel;
            e.WheelRows = button == 0 ? -3 : 3;
            if (button < 2 && Buffer[end] == 'M') out.push_back(e);
        } else {
            // Motion is tested before the final letter, because a move report also ends in M and
            // would otherwise look like a press.
            e.Kind = (b & 32) ? tInputEvent::MouseMove
                     : Buffer[end] == 'M' ? tInputEvent::MouseDown : tInputEvent::MouseUp;
            e.Button = button == 2 ? tMouseButton::Right : button == 1 ? tMouseButton::Middle : tMouseButton::Left;
            if ((b & 8) && e.Button == tMouseButton::Right) e.Shift |= ssCtrl;  // Alt+right = Ctrl+right
            else if (b & 8) e.Shift |= ssAlt;
            out.push_back(e);
        }
    }
    Buffer.erase(0, end + 1);
    return tMatch::Done;
}

tKeyDecoder::tMatch tKeyDecoder::DecodeEscape(std::vector<tInputEvent>& out, bool final) {
    // Mouse reports carry varying numbers, so they cannot be table entries and are split off
    // first.
    if (Buffer.compare(0, 3, "\x1b[<") == 0) return DecodeMouse(out, final);
    // The longest sequence of the table that the buffer starts with; wait while a longer
    // one may still come.
    size_t best = 0;
    tKeyCode code{};
    bool longer = false;
    // Table is ordered, so the walk starts at the first entry that begins with Esc and stops
    // behind the last.
    for (auto it = Table.lower_bound(Buffer.substr(0, 1)); it != Table.end() && it->first[0] == '\x1b'; ++it) {
        const std::string& s = it->first;
        if (Buffer.compare(0, s.size(), s) == 0 && s.size() > best) {
            best = s.size();
            code = it->second;
        } else if (s.size() > Buffer.size() && s.compare(0, Buffer.size(), Buffer) == 0) {
            // A buffer of Esc [1 is the start of Esc [1~ and of Esc [1;5A, so it has to wait.
            longer = true;
        }
    }
    // Waiting comes before a match already found; otherwise a short entry would cut off a longer
    // one that begins with it. On Flush the match found so far is used.
    if (longer && !final) return tMatch::Partial;
    if (best > 0) {
        Buffer.erase(0, best);
        Stroke(out, code.Key, code.Shift);
        return tMatch::Done;
    }
    if (Buffer.size() == 1 && !final) return tMatch::Partial;
    if (Buffer.size() > 1 && (Buffer[1] == '[' || Buffer[1] == 'O')) {
        // An unknown sequence: drop it up to its final byte.
        size_t end = 2;
        while (end < Buffer.size() && !(Buffer[end] >= 0x40 && Buffer[end] <= 0x7e)) ++end;
        // Without its final byte the sequence waits for the next read; on Flush the piece is
        // dropped without an event.
        if (end >= Buffer.size() && !final) return tMatch::Partial;
        Buffer.erase(0, std::min(end + 1, Buffer.size()));
        return tMatch::Done;
    }
    // Esc before a printable character is Alt with it. Before anything else (another Esc, a
    // control key) it is the Esc key itself, typed just before the next key.
    unsigned char next = Buffer.size() > 1 ? static_cast<unsigned char>(Buffer[1]) : 0;
    // Only the Esc is removed, and the byte behind it is decoded in the next round. A lone Esc on
    // Flush has next 0 and ends here as well.
    if (next < 0x20 || next == 0x7f) {
        Buffer.erase(0, 1);
        Stroke(out, vkEscape, 0);
        return tMatch::Done;
    }
    // DecodeCharacter reads from the front of Buffer, so the Esc has to go first. If the character
    // is still incomplete the Esc is put back, or the next read would see the character without
    // Alt.
    Buffer.erase(0, 1);
    std::vector<tInputEvent> inner;
    if (DecodeCharacter(inner, final) == tMatch::Partial) {
        Buffer.insert(Buffer.begin(), '\x1b');
        return tMatch::Partial;
    }
    for (tInputEvent e : inner) {
        if (e.KeyCode == 0) continue;  // a character without a key of its own has no Alt form
        // Alt's own key-down goes first, then the key with ssAlt alone; a shift state from the
        // typed character is not carried over.
        out.push_back(KeyEvent(vkAlt, 0, ssAlt));
        out.push_back(KeyEvent(e.KeyCode, 0, ssAlt));
    }
    return tMatch::Done;
}

// One character typed: UTF-8, or a byte of the terminal's code page.
tKeyDecoder::tMatch tKeyDecoder::DecodeCharacter(std::vector<tInputEvent>& out, bool final) {
    unsigned char c = static_cast<unsigned char>(Buffer[0]);
    // Bytes below 0x80 mean the same in all three codes and take the one-byte path below.
    if (c >= 0x80 && InputCode != tInputCode::Utf8) {
        Buffer.erase(0, 1);
        out.push_back(TypedChar(InputCode == tInputCode::Latin2 ? Latin2ToCp1250(c) : static_cast<char>(c)));
        return tMatch::Done;
    }
    // The first byte gives the length. Continuation bytes, 0xC0, 0xC1 and those above 0xF4 cannot
    // start a character and give 0.
    size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    size_t valid = length == 0 ? 0 : 1;
    while (valid < length && valid < Buffer.size() && (static_cast<unsigned char>(Buffer[valid]) & 0xC0) == 0x80) ++valid;
    // Wait only while every byte so far fits. 0xC5 alone waits for its second byte, but 0xC5
    // followed by 'A' becomes '?' and then 'A'.
    if (valid == Buffer.size() && valid < length && !final) return tMatch::Partial;
    if (valid < length || length == 0) {
        // Not UTF-8: this byte alone is lost, whatever follows it is read anew.
        Buffer.erase(0, 1);
        out.push_back(TypedChar('?'));
        return tMatch::Done;
    }
    std::string ch = Utf8ToCp1250(Buffer.substr(0, length));
    Buffer.erase(0, length);
    out.push_back(TypedChar(ch[0]));
    return tMatch::Done;
}

// Buffer must not be empty; Feed and Flush check this before each call. The single control codes
// are tested before the general range below 0x20, which would read them as Ctrl with a letter.
tKeyDecoder::tMatch tKeyDecoder::DecodeOne(std::vector<tInputEvent>& out, bool final) {
    unsigned char c = static_cast<unsigned char>(Buffer[0]);
    if (c == 0x1b) return DecodeEscape(out, final);
    // Both codes mean Backspace, so Ctrl+H, which terminals send as 0x08, arrives as Backspace
    // too.
    if (c == 0x7f || c == 0x08) {
        Buffer.erase(0, 1);
        Stroke(out, vkBack, 0);
        return tMatch::Done;
    }
    // For the same reason Ctrl+I, Ctrl+J and Ctrl+M cannot be told from Tab and Enter.
    if (c == '\r' || c == '\n' || c == '\t') {
        Buffer.erase(0, 1);
        Stroke(out, c == '\t' ? vkTab : vkEnter, 0);
        return tMatch::Done;
    }
    // The range test below would swallow these two, since they lie above 0x1a.
    if (c == 0x1c || c == 0x1d) {
        Buffer.erase(0, 1);
        if (c == 0x1c) Stroke(out, vkCapsLock, 0);
        else out.push_back(KeyEvent(vkControl, 0, ssCtrl));
        return tMatch::Done;
    }
    if (c == 0) {
        Buffer.erase(0, 1);
        Stroke(out, vkSpace, ssCtrl, ' ');
        return tMatch::Done;
    }
    if (c < 0x20) {
        Buffer.erase(0, 1);
        // 0x03 becomes 'A' + 2, which is Ctrl+C. 0x1e and 0x1f have no letter and are dropped
        // without an event.
        if (c <= 0x1a) Stroke(out, static_cast<uint16_t>('A' + c - 1), ssCtrl);
        return tMatch::Done;
    }
    return DecodeCharacter(out, final);
}
