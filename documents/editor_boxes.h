#pragma once
// The header and rows editors read and set other fields of their editor while one is checked.
#include "framework/record_window.h"

#include <string>

// The field's text as its editor box shows it, or its value while no editor is open.
inline std::string FieldBoxText(const TfSoub& form, int field) {
    std::size_t at = static_cast<std::size_t>(field);
    if (at < form.EditorControls.size()) return form.EditorControls[at].Edit->Text();
    return form.FieldDescriptors.Field(field).Value;
}

// Sets the field's value and, while the editor is open, its box.
inline void SetFieldBox(TfSoub& form, int field, const std::string& text) {
    form.FieldDescriptors.Field(field).Value = text;
    std::size_t at = static_cast<std::size_t>(field);
    if (at < form.EditorControls.size()) form.EditorControls[at].Edit->SetText(text);
}
