/*
 * Keeps a pointer to the current view, never null: the silent one stands in.
 */
#include "documents/entry_view.h"

namespace {
tDocumentEntryView gSilentView;
tDocumentEntryView* gView = &gSilentView;
}  // namespace

void SetDocumentEntryView(tDocumentEntryView* view) { gView = view ? view : &gSilentView; }

tDocumentEntryView& DocumentEntryView() { return *gView; }
