#pragma once
// The work copies in which documents are added to a past closing NNN. Every name begins with
// "=", so the files lie in the program's current folder, apart from the data folder and from
// every other workstation: the archive skn3.NNN, skn1h.NNN, skn1r.NNN, sk02.NNN is copied into
// them each time a user enters the closing, and nothing is ever copied back. A closed period's
// archive is what later closings start from and what the suite's other programs read, so it
// stays byte for byte as the closing wrote it.
#include "documents/document_records.h"

#include <array>
#include <string>

inline constexpr const char* kPastItemsFile = "=skM3.wrk";       // from skn3.NNN
inline constexpr const char* kPastHeadersFile = "=skM1h.wrk";    // from skn1h.NNN
inline constexpr const char* kPastRowsFile = "=skM1r.wrk";       // from skn1r.NNN
inline constexpr const char* kPastStateFile = "=skM2.wrk";       // from sk02.NNN
inline constexpr const char* kPastHeaderWork = "=skhM.wrk";      // the header being entered
inline constexpr const char* kPastRowsWork = "=skrM.wrk";        // its 99 edit rows

// Deletes and recopies the four work copies from the archive of closing NNN, items first. False
// after the message naming what could not be copied ("Chyba při kopírování skl. položek " +
// NNN and its sisters).
bool CopyClosingIntoWorkFiles(const std::string& closingNo);

// The state copy =skM2.wrk. Read: false when it is missing or short (nothing is guessed).
bool ReadPastState(tWarehouseState& state);
// Write throws the program's I/O error.
void WritePastState(const tWarehouseState& state);

// F5 of the past closing's list: the eight counters stored in the state copy, nothing else.
bool StorePastCounters(const std::array<double, 4>& receipt, const std::array<double, 4>& issue);

// The kind of document a past closing takes: a revaluation there would change no item (its rows
// have no revaluation layout). The refusal's text, or '' when the kind may stand.
std::string PastClosingKindRefusal(const std::string& movementKind);
