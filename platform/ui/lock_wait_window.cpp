/*
 * Shows a modal window that ends by its timer or by a right click. Both ways set mrOk, so the
 * user's answer travels in IgnoreProtection, which stays false unless the question was answered
 * yes.
 */
#include "platform/ui/lock_wait_window.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace {

class TfErr : public tForm {
public:
    TfErr() : tForm("fErr") {
        Caption = "Počkejte na uvolnění !!! "_cp;
        BorderStyle = tBorderStyle::None;
        Color = clRed;
        KeyPreview = true;
        SetBounds(40, 107, 700, 95);
        Label1.SetBounds(16, 16, 0, 16);
        Label1.Font.Name = "Fixedsys";
        Label1.Font.Color = clYellow;
        Timer1.OnTimer = [this](tTimer& timer) {
            timer.SetEnabled(false);
            ModalResult = mrOk;
        };
        OnMouseDown = [this](tControl&, tMouseButton button, tShiftState, int, int) {
            if (button != tMouseButton::Right) return;
            // Stopped before the question is asked, or the timer could end this window while the
            // user is still answering.
            Timer1.SetEnabled(false);
            IgnoreProtection = Messages().AskYesNo("Došlo k poruše, chcete ignorovat ochranu souborů"_cp);
            ModalResult = mrOk;
        };
    }

    tLabel Label1{this, "Label1"};
    tTimer Timer1{5000, false};
    bool IgnoreProtection = false;
};

}  // namespace

bool ShowLockWaitWindow(const std::string& text, int milliseconds) {
    TfErr window;
    window.Label1.Caption = text;
    window.Timer1.SetInterval(milliseconds);
    // The timer is created disabled and starts only here, once its interval and the text are set.
    window.Timer1.SetEnabled(true);
    window.ShowModal();
    return window.IgnoreProtection;
}
