#pragma once
// The red waiting window shown while another workstation holds a file or the share table.
#include <string>

// Set when the user chose, in the waiting window, to ignore the file protection; holds only for
// the wait in which it was chosen (every showing of the window clears it first).
extern bool gIgnoreFileLocks;

// Shows the text in the waiting window for the time (milliseconds of the Clock).
void ShowTimedMessage(const std::string& text, int milliseconds);
