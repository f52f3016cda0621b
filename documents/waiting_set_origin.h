#pragma once
// Where the lines of the waiting set came from, so that its posting consumes exactly those
// lines of their source and nothing else. The sales program goes on appending sales to
// skvy.dta (and another program movements to skpv.dta) between the collection and the posting,
// and a posting on another workstation has none of this workstation's work files: the origin is
// therefore kept beside the waiting set, in skn1z.000, as the count of the source's records
// that were read and the date window of the collection.
//
// The way of a note: a collector that wrote =rm09.wrk from a source notes it (in memory); the
// next generator run takes the note when =rm09.wrk is still the file the collector wrote, and
// at an error-free end stores it as the waiting set's origin; any other run removes the
// origin. The posting rewrites the source from the origin.
#include <cstdint>
#include <optional>
#include <string>

struct tLineSource {
    std::string Source;     // "skvy.dta", "ob09.wrk" or "skpv.dta" in the data folder
    int32_t Records = 0;    // whole records read by the collection
    std::string From, To;   // the date window YYMMDD; empty: every record read was taken
};

inline constexpr const char* kWaitingOriginFile = "skn1z.000";

// Called by a collector once it has written =rm09.wrk from the source.
void NoteLineSource(const tLineSource& source);
// The note, when =rm09.wrk is still the file written after it; the note is consumed either way.
std::optional<tLineSource> TakeLineSourceNote();

void StoreWaitingSetOrigin(const tLineSource& origin);  // the I/O error is raised
void RemoveWaitingSetOrigin();
std::optional<tLineSource> ReadWaitingSetOrigin();

// The record size of a source file (107 for the sales lines, 71 for preliminary movements).
int32_t SourceRecordSize(const std::string& source);
// The source's bytes once the origin's lines are consumed: of records 1..Records those outside
// the window (none without one), then every record appended after them; a torn last record
// stays as it is.
std::string RemainingSourceBytes(const tLineSource& origin, const std::string& sourceBytes);
