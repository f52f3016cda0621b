#pragma once
// TfHint, the note window: a plain-text note per screen or dialog that users read and, after F2,
// write. Notes are the files <topic>.nav of the notes folder (\NAVODY\ of the program folder).
// Lines beginning with "&" are no part of a note: a save appends "&" + the file's own name, and
// loading drops them.
#include "platform/ui/edit.h"
#include "platform/ui/form.h"

#include <string>

class TfHint : public tForm {
public:
    TfHint();

    tMemo Memo1{this, "Memo1"};
    std::string NoteFolder, NoteTopic;

    // Loads the note of the topic and shows it modally; an editable note is saved on closing.
    void ShowNote(const std::string& folder, const std::string& topic);
    std::string NoteFile() const { return NoteFolder + NoteTopic + ".nav"; }

private:
    void FormClose();
};

TfHint& fHint();

// The topic as a file name: no blanks, no accents, and '"', ".", ":", "\", "/", "?" and "*"
// made "_", so a note never leaves its folder.
std::string NoteFileTopic(const std::string& topic);
