#pragma once
// The red window shown while another workstation holds a file or the share table. It closes
// itself after the given time; a right click on it asks whether to ignore the file protection.
#include <string>

// True when the user right-clicked and answered yes.
bool ShowLockWaitWindow(const std::string& text, int milliseconds);
