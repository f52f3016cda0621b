/*
 * Reads and writes single fields of an open record editor, keeping a field's descriptor, the text
 * being edited and the field's edit box in step. A field without a box works through its
 * descriptor alone.
 */
#include "codebooks/editor_values.h"

#include <cstddef>

namespace {

TfSoub::tEditorControls* Controls(TfSoub& form, int field) {
    // Fields count from 1, so slot 0 is not handed out; a number out of range gives nullptr, which
    // the callers test.
    if (field < 1 || static_cast<std::size_t>(field) >= form.EditorControls.size()) return nullptr;
    return &form.EditorControls[static_cast<std::size_t>(field)];
}

}  // namespace

std::string EditorValue(TfSoub& form, int field) {
    if (TfSoub::tEditorControls* controls = Controls(form, field); controls && controls->Edit)
        return controls->Edit->Text();
    return form.FieldDescriptors.Field(field).Value;
}

void ShowEditorValue(TfSoub& form, int field, const std::string& value) {
    tFieldDescriptor& descriptor = form.FieldDescriptors.Field(field);
    // Padding first and cutting after gives exactly Width characters: with a width of 4, "ab"
    // becomes "ab" and two blanks, "abcdef" becomes "abcd".
    descriptor.Value = (value + std::string(descriptor.Width, ' ')).substr(0, descriptor.Width);
    if (field == form.EditorFieldIndex) form.EditorText = descriptor.Value;
    if (TfSoub::tEditorControls* controls = Controls(form, field); controls && controls->Edit)
        controls->Edit->SetText(descriptor.Value);
}

void SetEditorNote(TfSoub& form, int field, const std::string& text) {
    if (TfSoub::tEditorControls* controls = Controls(form, field); controls && controls->Note)
        controls->Note->Caption = text;
}
