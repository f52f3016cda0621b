#pragma once
// Sets the scramble switch for a scope and puts the old value back on every way out, so a raw
// read or write of protected lines can never leave the program writing plain text (or
// scrambling twice) after an error.
#include "runtime/settings.h"

class tScrambleSwitch {
public:
    explicit tScrambleSwitch(bool on) : Saved(gScrambleOutput) { gScrambleOutput = on; }
    ~tScrambleSwitch() { gScrambleOutput = Saved; }
    tScrambleSwitch(const tScrambleSwitch&) = delete;
    tScrambleSwitch& operator=(const tScrambleSwitch&) = delete;

private:
    bool Saved;
};
