#pragma once
// The marker file "__ORVENA.NNN" of every copy folder and volume, and the cover note
// PRUVODKA.ABC folded into it. The line is read by the suite's other programs: by columns,
// 1-4 the series, 5-7 " P " on the last (or only) volume and in every copy folder, else three
// blanks, 8-13 the set code blank-padded to 6, then " | " and the cover note when one was waiting.
#include <optional>
#include <string>

inline constexpr const char* kMarkerName = "__ORVENA.001";
inline constexpr const char* kCoverNoteFile = "PRUVODKA.ABC";

struct tMarker {
    std::string Series;
    bool Last = false;
    std::string Code;       // blanks removed
    std::string CoverNote;  // from column 17, '' when none
};

std::string MarkerLine(const std::string& series, bool last, const std::string& code, const std::string& coverNote);
// The marker of a host file; nothing when it is missing, empty or too short to name a set.
std::optional<tMarker> ReadMarker(const std::string& hostPath);
// A new series: 0..9998 in four digits.
std::string NewSeries();

// The line "DATA D:<date> Čas:<time> Obd:<period> Rok:<year>" (17 blanks for the period part in
// cash-book mode) written into the data folder's PRUVODKA.ABC.
void WriteCoverNote(const std::string& period, const std::string& year);
// The waiting cover note's line, '' when the file holds 2 bytes or less.
std::string WaitingCoverNote();
// The period and year named in a cover note (after " Obd:" and " Rok:"), '' where not.
std::string CoverNotePart(const std::string& coverNote, const std::string& label);
