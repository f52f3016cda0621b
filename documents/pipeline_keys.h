#pragma once
// The master.job keys that hand the generated-document pipeline's state from one step to the
// next: a source marks what it collected, a generator marks a postable waiting set and a set to
// print, the posting clears them. Some live in the working folder's master.job (one user's run),
// the others in the data folder's (seen by every workstation); which is which is decided here
// only, so no caller spells a key or guesses its store.
#include <string>

enum class tPipelineKey {
    // Data folder.
    WaitingSet,       // VYDEJKY: "SK", "RM" or "PPV" names a postable waiting set; '' none
    PrintPending,     // RM10: "A" while the waiting set waits to be printed
    Plan,             // PLAN: the evaluated plan's number
    ReceiptPlan,      // PLANPR: the plan whose products are received
    NoNegativeStock,  // SKZAPOR: '' stock may go negative, "N" it may not
    // Working folder.
    StockTaking,      // SKINVE: "1", "2", "3"
    RetailLink,       // SKMOPR
    Breakdown,        // SKROZP
    IssueImport,      // SKBIHM
    ReceiptImport,    // SKPRIDF
    PlanReceipts,     // SKPRIRO
};

std::string PipelineKey(tPipelineKey key);
void SetPipelineKey(tPipelineKey key, const std::string& value);
inline void ClearPipelineKey(tPipelineKey key) { SetPipelineKey(key, ""); }
inline bool PipelineKeySet(tPipelineKey key) { return !PipelineKey(key).empty(); }
// The value, then the key cleared (a marker consumed by the step that reads it).
std::string TakePipelineKey(tPipelineKey key);
// The marks a source leaves for the generator (the working folder's keys) cleared: a chain that
// stops before its generator leaves none for a later run to misread.
void ClearLineSourceMarks();

// Character 6 of the data-entry menu's mask: "Přidání vytvořených výdejek ke skladům" is offered
// (a blank) only while a complete, error-free waiting set is there ("-").
void MarkWaitingSetPostable(bool postable);
