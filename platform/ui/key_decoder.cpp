#include "platform/ui/key_decoder.h"

#include "platform/codepage.h"
#include "platform/ui/key_input.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// xterm writes the modifiers of a key as a number: 1 + Shift(1) + Alt(2) + Ctrl(4).
tShiftState ModifiersOf(int code) {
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
    Add(esc + "[Z", vkTab, ssShift);
    Add(esc + "Oj", vkMultiply, 0);
    Add(esc + "Ok", vkAdd, 0);
    Add(esc + "Om", vkSubtract, 0);
    Add(esc + "Oo", vkDivide, 0);
    Add(esc + "OM", vkEnter, 0);
    Add(esc + "On", vkDecimal, 0);
    for (int i = 0; i < 10; ++i) Add(esc + "O" + static_cast<char>('p' + i), static_cast<uint16_t>(vkNumpad0 + i), 0);
    if (const char* file = std::getenv("RAVORO_KEYS")) LoadTable(file);
}

void tKeyDecoder::Add(const std::string& sequence, uint16_t key, tShiftState shift) {
    Table[sequence] = {key, shift};
}

bool tKeyDecoder::LoadTable(const std::string& hostPath) {
    std::ifstream in(hostPath);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string sequence, flags;
        int key = 0;
        if (!(words >> sequence >> key) || sequence[0] == '#') continue;
        words >> flags;
        std::string bytes;
        for (size_t i = 0; i < sequence.size(); ++i) {
            if (sequence.compare(i, 2, "\\e") == 0) {
                bytes += '\x1b';
                ++i;
            } else {
                bytes += sequence[i];
            }
        }
        tShiftState shift = 0;
        for (char f : flags) shift |= f == 'S' ? ssShift : f == 'C' ? ssCtrl : f == 'A' ? ssAlt : 0;
        Add(bytes, static_cast<uint16_t>(key), shift);
    }
    return true;
}

void tKeyDecoder::Stroke(std::vector<tInputEvent>& out, uint16_t key, tShiftState shift, char ch) {
    std::vector<tInputEvent> events = ExpandKeyStroke(key, shift);
    if (ch) events.back().Char = ch;
    out.insert(out.end(), events.begin(), events.end());
}

std::vector<tInputEvent> tKeyDecoder::Feed(const std::string& bytes) {
    Buffer += bytes;
    std::vector<tInputEvent> out;
    while (!Buffer.empty() && DecodeOne(out, false) == tMatch::Done) {}
    return out;
}

std::vector<tInputEvent> tKeyDecoder::Flush() {
    std::vector<tInputEvent> out;
    while (!Buffer.empty()) DecodeOne(out, true);
    return out;
}

tKeyDecoder::tMatch tKeyDecoder::DecodeOne(std::vector<tInputEvent>& out, bool final) {
    unsigned char c = static_cast<unsigned char>(Buffer[0]);
    if (c == 0x1b) {
        // A mouse report: ESC [ < button ; x ; y M|m
        if (Buffer.compare(0, 3, "\x1b[<") == 0) {
            size_t end = Buffer.find_first_of("Mm", 3);
            if (end == std::string::npos) {
                if (!final) return tMatch::Partial;
                Buffer.clear();
                return tMatch::Done;
            }
            int b = 0, x = 0, y = 0;
            if (sscanf(Buffer.c_str() + 3, "%d;%d;%d", &b, &x, &y) == 3 && !(b & 64)) {
                tInputEvent e;
                bool motion = b & 32;
                e.Kind = motion ? tInputEvent::MouseMove
                         : Buffer[end] == 'M' ? tInputEvent::MouseDown : tInputEvent::MouseUp;
                int button = b & 3;
                e.Button = button == 2 ? tMouseButton::Right : button == 1 ? tMouseButton::Middle : tMouseButton::Left;
                e.Shift = ((b & 4) ? ssShift : 0) | ((b & 16) ? ssCtrl : 0);
                if ((b & 8) && e.Button == tMouseButton::Right) e.Shift |= ssCtrl;  // Alt+right = Ctrl+right
                else if (b & 8) e.Shift |= ssAlt;
                e.X = x - 1;
                e.Y = y - 1;
                out.push_back(e);
            }
            Buffer.erase(0, end + 1);
            return tMatch::Done;
        }
        // The longest sequence of the table that the buffer starts with; wait while a longer
        // one may still come.
        size_t best = 0;
        tKeyCode code{};
        bool longer = false;
        for (auto it = Table.lower_bound(Buffer.substr(0, 1)); it != Table.end() && it->first[0] == '\x1b'; ++it) {
            const std::string& s = it->first;
            if (Buffer.compare(0, s.size(), s) == 0 && s.size() > best) {
                best = s.size();
                code = it->second;
            } else if (s.size() > Buffer.size() && s.compare(0, Buffer.size(), Buffer) == 0) {
                longer = true;
            }
        }
        if (longer && !final) return tMatch::Partial;
        if (best > 0) {
            Buffer.erase(0, best);
            Stroke(out, code.Key, code.Shift);
            return tMatch::Done;
        }
        if (Buffer.size() == 1) {
            if (!final) return tMatch::Partial;
            Buffer.clear();
            Stroke(out, vkEscape, 0);
            return tMatch::Done;
        }
        if (Buffer[1] == '[' || Buffer[1] == 'O') {
            // An unknown sequence: drop it up to its final byte.
            size_t end = 2;
            while (end < Buffer.size() && !(Buffer[end] >= 0x40 && Buffer[end] <= 0x7e)) ++end;
            if (end >= Buffer.size() && !final) return tMatch::Partial;
            Buffer.erase(0, std::min(end + 1, Buffer.size()));
            return tMatch::Done;
        }
        // Esc before a key is Alt with that key; the key may still be on its way.
        Buffer.erase(0, 1);
        std::vector<tInputEvent> inner;
        if (DecodeOne(inner, final) == tMatch::Partial) {
            Buffer.insert(Buffer.begin(), '\x1b');
            return tMatch::Partial;
        }
        for (auto& e : inner) {
            e.Shift |= ssAlt;
            if (e.Kind == tInputEvent::Key && e.KeyCode != vkAlt) {
                if (e.KeyCode != vkControl && e.KeyCode != vkShift) out.push_back(KeyEvent(vkAlt, 0, e.Shift));
                e.Char = 0;
            }
            out.push_back(e);
        }
        return tMatch::Done;
    }
    if (c == 0x7f || c == 0x08) {
        Buffer.erase(0, 1);
        Stroke(out, vkBack, 0);
        return tMatch::Done;
    }
    if (c == '\r' || c == '\n' || c == '\t') {
        Buffer.erase(0, 1);
        Stroke(out, c == '\t' ? vkTab : vkEnter, 0);
        return tMatch::Done;
    }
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
        if (c <= 0x1a) Stroke(out, static_cast<uint16_t>('A' + c - 1), ssCtrl);
        return tMatch::Done;
    }
    // A character in UTF-8.
    size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (Buffer.size() < length) {
        if (!final) return tMatch::Partial;
        length = Buffer.size();
    }
    std::string ch = Utf8ToCp1250(Buffer.substr(0, length));
    Buffer.erase(0, length);
    if (ch.size() == 1 && ch != "?") out.push_back(TypedChar(ch[0]));
    else if (ch == "?" && length == 1) out.push_back(TypedChar('?'));
    return tMatch::Done;
}
