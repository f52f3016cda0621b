#pragma once
// How a key stroke becomes the events the windows see: the key-down of each held modifier
// first (the code entry of the lists waits for Ctrl before B), then the key itself with the
// code page 1250 character its KeyPress carries.
#include "platform/ui/front_end.h"

#include <vector>

tInputEvent KeyEvent(uint16_t key, char ch, tShiftState shift);
char CharOfKey(uint16_t key, tShiftState shift);  // 0 when the key types nothing
uint16_t VirtualKeyOfChar(char cp1250);           // the key of a Czech keyboard; 0 when none
std::vector<tInputEvent> ExpandKeyStroke(uint16_t key, tShiftState shift);
tInputEvent TypedChar(char cp1250);               // a character typed without modifiers
