#pragma once
// The values of a record editor's fields while it is open: what the box shows, or the field's
// value when the field has no box; and a value put into the field and its box at once, as the
// lists picked from an editor field fill its neighbours.
#include "framework/record_window.h"

#include <string>

std::string EditorValue(TfSoub& form, int field);
void ShowEditorValue(TfSoub& form, int field, const std::string& value);
// The note label beside the field, when it has one.
void SetEditorNote(TfSoub& form, int field, const std::string& text);
