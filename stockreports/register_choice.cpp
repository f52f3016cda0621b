/*
 * Configures the document register and shows it modally, all within construction.
 */
#include "stockreports/register_choice.h"

tRegisterChoice::tRegisterChoice(const std::string& headerFile, const std::string& helpLine) : Form(fPVHS()) {
    Form.RegisterFile = headerFile;
    Form.EntryAllowed = false;
    Form.ExclusionMode = false;
    Form.OpenDocumentRegister();
    Form.ListHelpLine = helpLine;
    Form.ShowHelpLine();
    Form.EditAllowed = Form.DeleteAllowed = false;
    Form.ShowModal();
}

// Form is a reference to a window living outside this object, so its header file is set back for
// the next user.
tRegisterChoice::~tRegisterChoice() {
    Form.CloseList();
    Form.RegisterFile = kDocHeaderFile;
}
