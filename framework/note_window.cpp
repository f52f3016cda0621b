/*
 * Shows one text note in a modal window and writes it back on closing if editing was on. ShowNote
 * settles the place, the folder and the topic before anything else, because NoteFile builds the
 * path from those two fields and both the load and the save in FormClose go through it.
 */
#include "framework/note_window.h"

#include "framework/window_places.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <vector>

namespace {

// Once F2 made a note editable, every later note opens editable as well, for the whole run.
bool gNotesEditable = false;

// In the order Left, Top, Width, Height, as in the place arrays of ShowNote and FormClose;
// reordering one of them alone would mix up the stored values.
const char* const kPlaceKeys[] = {" HintLeft", " HintTop", " HintWidth", " HintHeight"};

std::string Replaced(std::string text, const std::string& characters) {
    for (char& c : text)
        if (characters.find(c) != std::string::npos) c = '_';
    return text;
}

}  // namespace

std::string NoteFileTopic(const std::string& topic) {
    // Example: "a.b: c" loses its blank, then "." and ":" are replaced, giving "a_b_c".
    return Replaced(StripAccents(RemoveSpaces(topic)), "\".:\\/?*");
}

TfHint::TfHint() : tForm("fHint") {
    KeyPreview = true;
    SetBounds(120, 90, 640, 400);
    Memo1.SetBounds(0, 0, 632, 370);
    Memo1.Font.Name = "Fixedsys";
    Memo1.Color = 0xF0FFFF;
    Memo1.ReadOnly = true;
    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
    Memo1.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) {
        if (key != vkF2 || shift != 0) return;
        key = 0;
        gNotesEditable = true;
        Memo1.ReadOnly = false;
    };
    OnResize = [this](tForm&) { Memo1.SetBounds(0, 0, Width - 8, Height - 30); };
    OnClose = [this](tForm&, tCloseAction&) { FormClose(); };
}

void TfHint::ShowNote(const std::string& folder, const std::string& topic) {
    int place[4] = {Left, Top, Width, Height};
    for (int i = 0; i < 4; ++i) {
        // A stored value of 0 or below does not count and leaves the form's current coordinate.
        int value = StrToInt0(GetReg(kWindowSettingsFile, kPlaceKeys[i]));
        if (value > 0) place[i] = value;
    }
    SetBounds(place[0], place[1], place[2], place[3]);
    // Only the wildcards are replaced here, since the backslashes and the drive colon of a folder
    // must stay.
    NoteFolder = Replaced(folder, "?*");
    NoteTopic = NoteFileTopic(topic);
    Caption = NoteFolder + " : " + NoteTopic;
    Memo1.Clear();
    Memo1.ReadOnly = !gNotesEditable;
    std::vector<std::string> lines;
    if (FileLength(NoteFile()) < 3 || ReadTextLines(NoteFile(), lines) != 0) MakeDirPath(NoteFile());
    for (std::string& line : lines)
        if (line.empty() || line[0] != '&') Memo1.Add(std::move(line));
    ShowModal();
}

void TfHint::FormClose() {
    // ReadOnly doubles as the sign whether to save: once F2 cleared it, the note is written even
    // if no text was changed.
    if (!Memo1.ReadOnly) {
        std::string text;
        for (const std::string& line : Memo1.Lines) text += line + "\r\n";
        text += '&';
        text += NoteFile();
        text += "\r\n";
        WriteFileAtomically(NoteFile(), text);
    }
    const int place[4] = {Left, Top, Width, Height};
    for (int i = 0; i < 4; ++i) SetReg(kWindowSettingsFile, kPlaceKeys[i], FormatPicD("@@@@", place[i]));
}

TfHint& fHint() { return TheForm<TfHint>(); }
