/*
 * Carries out a recorded append so that repeating it leaves the target as one run would. The order
 * travels as text between AppendOrderText and ParseAppendOrder. AppendChecked then weighs the
 * target's length against the order: SameBytes recognises an append already made, CopyWritingBack
 * makes a new one, and any other state ends in tIoError.
 */
#include "accounting/entry_append.h"

#include "runtime/file_switch.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

void EntryAppendRaise(int error, const std::string& path) {
    if (error != 0) throw tIoError(error, path);
}

// size bytes of a from 0 equal to those of b from offset.
bool SameBytes(const tHostFile& a, const tHostFile& b, int64_t offset, int64_t size) {
    std::string left(1 << 20, '\0'), right(1 << 20, '\0');
    for (int64_t at = 0; at < size;) {
        std::size_t part = static_cast<std::size_t>(std::min<int64_t>(size - at, 1 << 20));
        std::size_t gotLeft = 0, gotRight = 0;
        EntryAppendRaise(a.ReadAt(left.data(), part, at, gotLeft), a.HostPath());
        EntryAppendRaise(b.ReadAt(right.data(), part, offset + at, gotRight), b.HostPath());
        // A short read on either side counts as a difference, so a file that ends early never
        // passes as equal.
        if (gotLeft != part || gotRight != part || std::memcmp(left.data(), right.data(), part) != 0) return false;
        at += static_cast<int64_t>(part);
    }
    return true;
}

// size bytes of source from 0 to target at offset, a few megabytes at a time, each on its way to
// the disk while the next is copied: the sync after it finds little left to wait for.
int CopyWritingBack(const tHostFile& source, const tHostFile& target, int64_t offset, int64_t size, int64_t& copied) {
    constexpr int64_t kPart = 4 << 20;
    copied = 0;
    while (copied < size) {
        int64_t part = std::min(size - copied, kPart), got = 0;
        if (int error = target.CopyRangeFrom(source, copied, part, offset + copied, got)) return error;
        target.StartWriteBack(offset + copied, got);
        copied += got;
        // A short copy is no error here; the caller sees it by comparing copied with the size it
        // asked for.
        if (got < part) break;
    }
    return 0;
}

}  // namespace

std::string AppendOrderText(const tAppendOrder& order) {
    // The target goes last because the parser takes everything after the third bar as its path;
    // Source must hold no bar.
    return std::to_string(order.TargetLength) + "|" + std::to_string(order.Bytes) + "|" + order.Source + "|" +
           order.Target;
}

tAppendOrder ParseAppendOrder(const std::string& text) {
    // For "1000|200|a|b" the bars are at 4, 8 and 10: length 1000, 200 bytes, source a, target b.
    std::size_t first = text.find('|'), second = text.find('|', first + 1), third = text.find('|', second + 1);
    return {text.substr(third + 1), std::stoll(text.substr(0, first)),
            std::stoll(text.substr(first + 1, second - first - 1)), text.substr(second + 1, third - second - 1)};
}

void AppendChecked(const tAppendOrder& order, int appendedStep, int syncedStep) {
    tHostFile target, source;
    EntryAppendRaise(target.Open(order.Target, O_RDWR | O_CREAT), order.Target);
    int64_t size = target.Size(), end = order.TargetLength + order.Bytes;
    int error = source.Open(order.Source, O_RDONLY);
    if (error == kErrFileMissing && size >= end) return;  // removed after its append
    EntryAppendRaise(error, order.Source);
    // With length 1000 and 200 bytes, a target of 1200 or more is compared from byte 1000;
    // whatever follows byte 1200 is not looked at.
    if (size >= end && SameBytes(source, target, order.TargetLength, order.Bytes)) return;
    if (size != order.TargetLength) throw tIoError(kErrWriteFailure, order.Target);
    int64_t copied = 0;
    error = CopyWritingBack(source, target, order.TargetLength, order.Bytes, copied);
    if (error == 0 && copied != order.Bytes) error = kErrReadPastEnd;
    if (error == 0) ReachSwitchPoint(tSwitchPoint::RunStep, appendedStep);
    if (error == 0) error = target.Sync();
    if (error == 0 && target.Size() != end) error = kErrWriteFailure;
    if (error != 0) {
        // The cut is synced too, so that a repeated run meets the recorded length and can copy
        // again.
        target.Truncate(order.TargetLength);
        target.Sync();
        throw tIoError(error, order.Target);
    }
    ReachSwitchPoint(tSwitchPoint::RunStep, syncedStep);
}
