#pragma once
// Help texts and notes are shown by windows that other parts of the framework build: the
// help topic in the report viewer, the note of a screen in the note window. The dialogs here
// call them through this interface; those windows install themselves when they exist. Until
// then a call says that help is not available.
#include <string>

class tHelpWindows {
public:
    virtual ~tHelpWindows() = default;
    // The topic of the help file <helpFile>.hlp of the program folder, shown in the viewer.
    virtual void ShowHelpTopic(const std::string& helpFile, const std::string& topic) = 0;
    // The note <topic>.nav of the notes folder \NAVODY\ of the program folder.
    virtual void ShowNote(const std::string& topic) = 0;
};

// nullptr removes the installed implementation. The caller keeps ownership.
void SetHelpWindows(tHelpWindows* windows);

void ShowHelpTopic(const std::string& helpFile, const std::string& topic);
void ShowNote(const std::string& topic);
