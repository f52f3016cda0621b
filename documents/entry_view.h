#pragma once
// What the document register shows of the document being entered: its status line with the
// quantity counters of the open period plus this document's. The rows editor reports every
// change; the register installs the view it draws with. Until then nothing is shown, which
// changes nothing: the counters are for display only, and the posting computes its own.
#include <array>

class tDocumentEntryView {
public:
    virtual ~tDocumentEntryView() = default;
    // The counters P1..P4 of a receipt (receipt true) or V1..V4 of an issue: the warehouse
    // state's counters plus the document's quantities of each counter class.
    virtual void ShowCounters(bool receipt, const std::array<double, 4>& counters) { (void)receipt; (void)counters; }
    virtual void RedrawStatus() {}
};

void SetDocumentEntryView(tDocumentEntryView* view);  // nullptr puts the silent view back
tDocumentEntryView& DocumentEntryView();
