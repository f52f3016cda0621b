/*
 * Translates between key codes, code page 1250 characters and input events, in both directions. A
 * key stroke goes through ExpandKeyStroke, which asks CharOfKey for the character; a typed
 * character goes through TypedChar, which asks VirtualKeyOfChar for the key. KeyEvent builds the
 * events in both cases, and nothing is kept between calls.
 */
#include "platform/ui/key_input.h"

tInputEvent KeyEvent(uint16_t key, char ch, tShiftState shift) {
    tInputEvent event;
    event.KeyCode = key;
    event.Char = ch;
    event.Shift = shift;
    return event;
}

char CharOfKey(uint16_t key, tShiftState shift) {
    if (shift & ssAlt) return 0;
    // Ctrl with a letter gives the control characters 1 to 26: Ctrl+B is 'B' - 'A' + 1 = 2. Alt is
    // tested first, so Ctrl+Alt+B types nothing.
    if (shift & ssCtrl) return key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 1) : 0;
    if (key >= 'A' && key <= 'Z') return static_cast<char>((shift & ssShift) ? key : key + 32);
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    if (key >= vkNumpad0 && key <= vkNumpad0 + 9) return static_cast<char>('0' + key - vkNumpad0);
    switch (key) {
    case vkBack: return 8;
    case vkEnter: return 13;
    case vkEscape: return 27;
    case vkSpace: return ' ';
    case vkMultiply: return '*';
    case vkAdd: return '+';
    case vkSubtract: return '-';
    case vkDecimal: return ',';
    case vkDivide: return '/';
    default: return 0;
    }
}

uint16_t VirtualKeyOfChar(char cp1250) {
    // The accented letters lie above 127, where a signed char would be negative and match none of
    // the hexadecimal cases below.
    unsigned char c = static_cast<unsigned char>(cp1250);
    if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(c - 32);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    switch (c) {
    case ' ': return vkSpace;
    case '\t': return vkTab;
    case 13: return vkEnter;
    case 8: return vkBack;
    case 27: return vkEscape;
    case '*': return vkMultiply;
    case '+': return vkAdd;
    case '-': return 189;
    case '/': return vkDivide;
    case '.': return 190;
    case ',': return 188;
    // The Czech keyboard has these letters on the digit row and beside it.
    case 0xEC: case 0xCC: return '2';  // ě
    case 0x9A: case 0x8A: return '3';  // š
    case 0xE8: case 0xC8: return '4';  // č
    case 0xF8: case 0xD8: return '5';  // ř
    case 0x9E: case 0x8E: return '6';  // ž
    case 0xFD: case 0xDD: return '7';  // ý
    case 0xE1: case 0xC1: return '8';  // á
    case 0xED: case 0xCD: return '9';  // í
    case 0xE9: case 0xC9: return '0';  // é
    case 0xFA: case 0xDA: return 219;  // ú
    case 0xF9: case 0xD9: return 186;  // ů
    default: return 0;
    }
}

std::vector<tInputEvent> ExpandKeyStroke(uint16_t key, tShiftState shift) {
    std::vector<tInputEvent> events;
    auto modifier = [&](tShiftState bit, uint16_t code) {
        // A modifier pressed by itself is already the key, so it is not sent twice. Ctrl+B gives
        // vkControl with character 0, then 'B' with character 2, both with the full shift state.
        if ((shift & bit) && key != code) events.push_back(KeyEvent(code, 0, shift));
    };
    modifier(ssCtrl, vkControl);
    modifier(ssAlt, vkAlt);
    modifier(ssShift, vkShift);
    events.push_back(KeyEvent(key, CharOfKey(key, shift), shift));
    return events;
}

tInputEvent TypedChar(char cp1250) {
    return KeyEvent(VirtualKeyOfChar(cp1250), cp1250, 0);
}
