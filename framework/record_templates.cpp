/*
 * Copies field values between the window's descriptors and a parameter file. Saving stores every
 * field, while loading replaces only the enabled ones. The list functions start from the current
 * record as read from the data file; the editor methods work on the values in the open editor and
 * write no record themselves.
 */
#include "framework/record_templates.h"

#include "framework/question_window.h"
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

namespace {

std::string TemplateKey(int field) { return FormatPicD("###", field); }

void WriteTemplate(TfSoub& window) {
    std::string file = TemplateFile(window);
    for (int i = 1; i <= window.FieldDescriptors.Count(); ++i)
        SetReg(file, TemplateKey(i), window.FieldDescriptors.Field(i).Value);
}

// A value edited by hand may be longer than its field.
std::string TemplateValue(const TfSoub& window, int field) {
    return GetReg(TemplateFile(window), TemplateKey(field)).substr(0, TextWidth(window.FieldDescriptors.Field(field)));
}

// Hidden (-1) and disabled (0) fields both fail the test; field numbers index directly, since
// entry 0 is unused.
bool FieldEnabled(const TfSoub& window, int field) { return window.FieldState[static_cast<std::size_t>(field)] > 0; }

}  // namespace

std::string TemplateFile(const TfSoub& window) { return "par\\" + window.FormKey.substr(0, 8) + ".F12"; }

void SaveListTemplate(TfSoub& window) {
    if (window.CurrentRecord < 1 || window.CurrentRecord > window.RecordCount) return;
    // Read afresh because MainBuffer may still hold another record.
    window.ReadRecord(window.CurrentRecord);
    window.UnpackRecord();
    WriteTemplate(window);
}

void LoadListTemplate(TfSoub& window) {
    if (window.CurrentRecord < 1 || window.CurrentRecord > window.RecordCount || window.UpdateBanned()) return;
    // The record as it stood before the question: what the checked save compares the file with.
    window.ReadRecord(window.CurrentRecord);
    window.RecordBeforeEditing.assign(window.MainBuffer, window.MainBuffer + window.RecordLength);
    if (!AskYesNo(10, 10, "Skutečně přepsat tento řádek"_cp)) return;
    // Unpacking first gives the disabled fields this record's own values, which the save then
    // writes back unchanged.
    window.UnpackRecord();
    for (int i = 1; i <= window.FieldDescriptors.Count(); ++i)
        if (FieldEnabled(window, i)) window.FieldDescriptors.Field(i).Value = TemplateValue(window, i);
    window.SaveEditedRecord();
    window.Redraw();
}

void TfSoub::SaveEditorTemplate() {
    // Fetches the typed texts first, or the template would store outdated values.
    EditorToValues();
    WriteTemplate(*this);
}

void TfSoub::LoadEditorTemplate() {
    for (int i = 1; i <= FieldCount; ++i) {
        if (!FieldEnabled(*this, i)) continue;
        std::string& value = FieldDescriptors.Field(i).Value;
        value = TemplateValue(*this, i);
        FormatFieldValue(i, value);
        ValuesToEditor();
    }
}
