#pragma once
// "Opravy nepřipojených účetních předpisů": a batch corrected in the journal editor. The batch
// is held exclusively from the copy to the end; the editor works on the copy opr.wrk of the
// current folder, and a balanced result is written back over the batch whole (entries with an
// amount only), at once through a replacement file: a crash leaves the old batch or the new.
#include <functional>
#include <string>

// The journal editor over a work copy of entries ("=opr.wrk"): shown modally on its last entry
// until the user leaves it, then closed; true when its debit and credit sides agree. The
// editor installs it; while nothing is installed the correction is not available.
using tBatchEditor = std::function<bool(const std::string& workFile)>;
void InstallBatchEditor(tBatchEditor editor);  // an empty function removes it
bool OpenBatchEditor(const std::string& workFile);

// batch: a data-file name, "SKuc.dta" from the menu.
void EditUnattachedEntries(const std::string& batch);
// The work copy the editor corrects, in the start folder.
inline constexpr const char* kCorrectionWorkFile = "=opr.wrk";

// The steps at which a test can stop the saving (tSwitchPoint::RunStep).
enum tCorrectionStep {
    kCorrectionSaving = 300,
    kCorrectionSaved,
};
