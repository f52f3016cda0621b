#pragma once
// Posting the waiting set of generated documents (skn1h.000 / skn1r.000) into the posted
// documents and the stock items. Both ways of posting run alone in the data folder (the
// whole-store lock SKxxx.DTA exclusively and "ZAPIS P-V" to the end) and change nothing in
// place: every file they change - sk03.dta, sk01h.dta, sk01r.dta, sk02.dta and the source the
// set was made from - is staged and switched in one step (runtime/file_switch.h), so a crash
// leaves either the data before the posting or the data after it, never a mixture, and no set
// is posted twice. An interrupted switch is finished by RecoverGeneratedPosting.
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// =rmukpr.wrk: the receipts a plan evaluation used, written by the production planning; the
// posting in mode "ROZP" marks their headers with the plan.
#pragma pack(push, 1)
struct tReceiptMark {             // 11 bytes
    CStr<6>   Plan;
    int32_t   RecNo;              // of the receipt's header in sk01h.dta, from 1
};
#pragma pack(pop)
static_assert(sizeof(tReceiptMark) == 11);
static_assert(offsetof(tReceiptMark, RecNo) == 7);
inline constexpr const char* kReceiptMarksFile = "=rmukpr.wrk";

// The menu entry "Přidání vytvořených výdejek ke skladům" of the data-entry and retail menus.
void AddGeneratedIssuesToStock();
// Rebuilds the document files with the waiting set appended: mode "MOPR" (the retail link,
// each header's own date), "ROZP" (the plan evaluation; the caller holds SKxxx.DTA and
// RMxxx.DTA exclusively) or "PPV" (preliminary movements and the receipt import).
void PostGeneratedDocuments(const std::string& mode);
// Appends the waiting set to the document files of the open period, after a backup copy of
// them in a folder of its own.
void PostWaitingDocuments();

// At start-up, at document entry and before every generated-document action, ahead of the
// caller's own locks: when a posting crashed after its commit, its switch is finished (with the
// usual waiting window for SKxxx.DTA and "ZAPIS P-V"); a crash before it leaves only
// temporaries, which are removed. Nothing is locked when nothing is left.
void RecoverGeneratedPosting();
// The same finish whenever SKxxx.DTA is taken (AddStoreLockCheck), ahead of the checks added
// after it: nobody who waited for the store reads the files of a half-switched posting.
void InstallPostingRecovery();

// The production requests of the posted plan marked produced, with the posting date YYMMDD;
// installed by the production planning. Until then a posting marks nothing. It must be
// repeatable: a recovery may run it again after a crash.
using tMarkRequestsProduced = std::function<void(const std::string& date)>;
void SetMarkRequestsProduced(tMarkRequestsProduced mark);
