#pragma once
// Typing into a window's edit as a person replaces its text: Ctrl+A selects it, the typing
// takes its place.
#include "platform/ui/headless.h"

#include <string>

inline tHeadless& Type(tHeadless& ui, const std::string& text) { return ui.Key('A', ssCtrl).Text(text); }
