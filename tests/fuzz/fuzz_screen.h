#pragma once
// The screen of a target whose reader opens windows: the keys of a script (tHeadless), and the
// message boxes answered without keys, into the input's messages.
#include "platform/ui/headless.h"
#include "tests/fuzz/fuzz_target.h"

class tFuzzScreen : public tHeadless {
public:
    tFuzzScreen() { SetMessageSink(&FuzzMessages()); }
};
