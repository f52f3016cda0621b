#pragma once
// The flash message that closes itself and the wait window shown around long work. Both use
// the one window TfBlik, which remembers where the user left it.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

#include <cstdint>
#include <string>

class TfBlik : public tForm {
public:
    TfBlik();

    tLabel Label1{this, "Label1"};
    tProgressBar ProgressBar1{this, "ProgressBar1"};
    tTimer Timer1{1000, false};  // ends a flash
    tTimer Timer2{300, true};    // moves the wait animation

    tColor RestoreColor = clWhite;  // taken when a flash ends
    int RememberedLeft = 0, RememberedTop = 0;
    uint16_t AnimationStep = 0;

    void FitText(const std::string& text);  // the label, and width and left by its length
};

TfBlik& fBlik();

// Beeps and shows text modally for the given time; any key closes it earlier.
void FlashMessage(const std::string& text, int milliseconds);
// Shows text without waiting; the caller closes it with CloseWaitWindow after the work and
// lets the message loop run meanwhile so that the animation moves.
void ShowWaitWindow(const std::string& text);
void SetWaitProgress(int maximum, int position);
void CloseWaitWindow();

// The wait window for the life of the object, however the work ends.
struct tWaitWindowShown {
    explicit tWaitWindowShown(const std::string& text) { ShowWaitWindow(text); }
    ~tWaitWindowShown() { CloseWaitWindow(); }
    tWaitWindowShown(const tWaitWindowShown&) = delete;
    tWaitWindowShown& operator=(const tWaitWindowShown&) = delete;
};
