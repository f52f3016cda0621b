#pragma once
// Turns the bytes a terminal sends into key and mouse events. The escape sequences of the keys
// come from a table that starts with the xterm and Linux console sequences and can be extended
// (Add, or a file named by RAVORO_KEYS with lines "<sequence> <key code> [S][C][A]", the
// sequence written with \e for Esc).
//
// Keys a terminal cannot send have alternatives:
//   Ctrl+\            Caps Lock (20), which starts the code entry of the lists
//   Ctrl+]            a bare Ctrl key-down (17)
//   Alt + right click the Ctrl + right click of the windows (terminals keep Ctrl+click)
#include "platform/ui/front_end.h"

#include <map>
#include <string>
#include <vector>

class tKeyDecoder {
public:
    tKeyDecoder();
    void Add(const std::string& sequence, uint16_t key, tShiftState shift);
    bool LoadTable(const std::string& hostPath);  // false when the file cannot be read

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
    void Stroke(std::vector<tInputEvent>& out, uint16_t key, tShiftState shift, char ch = 0);
};
