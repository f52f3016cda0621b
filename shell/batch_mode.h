#pragma once
// The command-line batch run "ODPADY" (the parameter upper-cased, its first six characters):
// the annual waste report prepared without the menu, with the dialogs of its steps, and the
// waste chain that the waste menu's first entry runs too.
#include <string>

enum class tBatchResult {
    Done,          // the chain ran; the program ends
    BadParameter,  // any other parameter; the program ends at once, without a message
    StayOpen,      // no item file: nothing done
    Failed,        // a step of the chain failed or was left in a wait and said why; the steps
                   // after it did not run
};

tBatchResult RunWasteBatch(const std::string& parameter);

// Every step of the waste chain (or of its detailed variant) exists; otherwise the stand-in, and false.
bool WasteChainAvailable(bool detailed);
// The chain itself, down to the report or the detailed data, from the item selection removed;
// removes the municipality work file at the end. closing: '' for the open period (its snapshot
// is taken first), else the closing text of the past closing or range. Stops at the first step
// that fails, or that the user left waiting for another workstation (it wrote nothing under the
// lock it waited for): false. False too when a window of a step showed a file error and went on,
// and, said and with nothing done, when the chain already runs in this start folder (its work
// files are the workstation's).
bool RunWasteChain(const std::string& closing, bool detailed);
