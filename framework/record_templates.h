#pragma once
// The template of a record window: one record's field values kept in par\<first 8 characters of
// the window key>.F12, one line per field under its number ("  1", "  2" ...), so that a user
// who types many similar records pours them into the next one, or prepares them by hand.
// Ctrl+F12 saves and Shift+F12 loads, in the list (the current record) and in the editor.
#include <string>

class TfSoub;

std::string TemplateFile(const TfSoub& window);
// Ctrl+F12 in the list: the current record as the file holds it.
void SaveListTemplate(TfSoub& window);
// Shift+F12 in the list: after a question, the enabled fields of the current record take the
// template's values. The write is the editor's checked save: nothing while the file's update
// ban holds, and nothing when another workstation changed the record meanwhile.
void LoadListTemplate(TfSoub& window);
