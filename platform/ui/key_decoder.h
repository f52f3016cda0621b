#pragma once
// Turns the bytes a terminal sends into key and mouse events. The escape sequences of the keys
// come from a table that starts with the xterm and Linux console sequences and can be extended
// (Add, or a file named by RAVORO_KEYS with lines "<sequence> <key code> [S][C][A]", the
// sequence written with \e or \E for Esc, the key code a decimal Windows virtual key; lines
// starting with # are comments). Bad lines are reported, not skipped in silence.
//
// Characters come in UTF-8 unless the terminal speaks a Central European code page: the setting
// RAVORO_INPUT=cp1250 or latin2, or else the locale's character set, says which. Bytes that are
// not valid UTF-8 become one "?" each and never take the bytes after them along.
//
// Keys a terminal cannot send have alternatives:
//   Ctrl+\            Caps Lock (20), which starts the code entry of the lists
//   Ctrl+]            a bare Ctrl key-down (17)
//   Alt + right click the Ctrl + right click of the windows (terminals keep Ctrl+click)
#include "platform/ui/front_end.h"

#include <map>
#include <string>
#include <vector>

enum class tInputCode { Utf8, Cp1250, Latin2 };

// The code page of the terminal's input: RAVORO_INPUT, else the character set of the locale.
tInputCode InputCodeFromSettings(const char* setting, const char* localeCharset);

class tKeyDecoder {
public:
    tKeyDecoder();
    void Add(const std::string& sequence, uint16_t key, tShiftState shift);
    // Adds the lines it can read; returns a message for each line it cannot, and for a file
    // that cannot be read.
    std::vector<std::string> LoadTable(const std::string& hostPath);
    tInputCode InputCode = tInputCode::Utf8;

    // Decodes what it can; an incomplete sequence waits for more bytes or for Flush.
    std::vector<tInputEvent> Feed(const std::string& bytes);
    // The terminal said nothing more for a while: a waiting Esc is the Esc key.
    std::vector<tInputEvent> Flush();
    bool Waiting() const { return !Buffer.empty(); }

private:
    struct tKeyCode {
        uint16_t Key;
        tShiftState Shift;
    };
    std::map<std::string, tKeyCode> Table;
    std::string Buffer;
    enum class tMatch { None, Partial, Done };
    tMatch DecodeOne(std::vector<tInputEvent>& out, bool final);
    tMatch DecodeEscape(std::vector<tInputEvent>& out, bool final);
    tMatch DecodeMouse(std::vector<tInputEvent>& out, bool final);
    tMatch DecodeCharacter(std::vector<tInputEvent>& out, bool final);
    void Stroke(std::vector<tInputEvent>& out, uint16_t key, tShiftState shift, char ch = 0);
};
