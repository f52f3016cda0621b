#pragma once
// Buttons an installation forbids per window, kept in par\VYBER.PAR under the caption of the
// window's first button: one character per button, "-" forbidden. The buttons of a window are
// its controls of exactly the button class (not derived ones), in the order they were made
// across the whole window, panels included; at most 40 take part.
//
// An entry in the file also enables and shows a button it does not forbid: that is how an
// installation reaches buttons a window hides by default. Buttons the caller withholds (what
// a read-only user may not do) are never enabled or shown by either routine.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

#include <vector>

inline constexpr const char* kButtonRestrictionsFile = "par\\VYBER.PAR";
inline constexpr int kMaxRestrictedButtons = 40;

void ApplyDisabledButtons(tForm& form, const std::vector<const tButton*>& withheld = {});
// Lets the user tick the forbidden buttons, then imposes and stores them. Only for the users
// who may lift restrictions (MayEditRestrictions); for others it does nothing.
void EditDisabledButtons(tForm& form, const std::vector<const tButton*>& withheld = {});
// The click that opens the editor: the right button with Ctrl and no other key.
bool IsRestrictionEditorClick(tMouseButton button, tShiftState shift);
