#pragma once
// Entries put at the end of a file of entries (the main journal, the batch) by the tail of a
// switch, which a recovery may run a second time: the run records the file's length L as it
// read it under its locks, and the bytes to append, staged and synced. The append is done when
// the file holds those bytes at L, is made when the file is still L long, and otherwise the tail
// stops: someone changed the file without finishing the run first. A failed append takes the
// file back to L.
#include <cstdint>
#include <string>

struct tAppendOrder {
    std::string Target;         // a program path
    int64_t TargetLength = 0;   // L
    int64_t Bytes = 0;          // n
    std::string Source;         // a program path
};

// The order as the argument of a tail action, and back.
std::string AppendOrderText(const tAppendOrder& order);
tAppendOrder ParseAppendOrder(const std::string& text);

// The tail's append, synced; a test stops it at the run's steps appended and synced
// (tSwitchPoint::RunStep). The program's I/O error when it cannot be made.
void AppendChecked(const tAppendOrder& order, int appendedStep, int syncedStep);
