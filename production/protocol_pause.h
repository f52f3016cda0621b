#pragma once
// The protocol log off while a run opens and writes many files, on again however it ends.
#include "runtime/protocol.h"

class tProtocolPause {
public:
    explicit tProtocolPause(bool pause = true) : Pause(pause) {
        if (Pause) gProtocolOn = false;
    }
    ~tProtocolPause() {
        if (Pause) gProtocolOn = true;
    }
    tProtocolPause(const tProtocolPause&) = delete;
    tProtocolPause& operator=(const tProtocolPause&) = delete;

private:
    bool Pause;
};
