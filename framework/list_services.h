#pragma once
// Windows the list windows open that other parts of the program build: the list of stored
// reports (Ctrl+F2), the system parameters window and the colour and font dialogs of the
// appearance menu (F11). Those parts install themselves here; until then a call says that the
// function is not available and changes nothing.
#include "platform/ui/ui_basics.h"

class tListServices {
public:
    virtual ~tListServices() = default;
    // The stored reports of the data folder, shown modally and closed again.
    virtual void ShowStoredReports() = 0;
    // The system parameters window: filled, shown modally, then stored.
    virtual void EditSystemParameters() = 0;
    // True when the user accepted; colour and font then hold the choice.
    virtual bool ChooseColour(tColor& colour) = 0;
    virtual bool ChooseFont(tFont& font) = 0;
};

// nullptr removes the installed implementation. The caller keeps ownership.
void SetListServices(tListServices* services);
tListServices& ListServices();
