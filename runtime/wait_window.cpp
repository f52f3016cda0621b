#include "runtime/wait_window.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/application.h"

bool gIgnoreFileLocks = false;
bool gLockEscapeBarred = false;
bool gWaitLeft = false;

TfErr::TfErr() : tForm("fErr") {
    Caption = "Počkejte na uvolnění !!! "_cp;
    BorderStyle = tBorderStyle::Dialog;
    Color = clRed;
    KeyPreview = true;
    SetBounds(40, 107, 700, 95);
    Label1.Font.Name = "Fixedsys";
    Label1.Font.Color = clYellow;
    Label1.SetBounds(16, 16, 0, 16);
    Timer1.OnTimer = [this](tTimer&) { Timer1Timer(); };
    OnMouseDown = [this](tControl&, tMouseButton button, tShiftState, int, int) { FormMouseDown(button); };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) { FormKeyDown(key); };
    OnActivate = [this](tForm&) { FormActivate(); };
}

void TfErr::Timer1Timer() {
    Timer1.SetEnabled(false);
    Close();
}

void TfErr::FormMouseDown(tMouseButton button) {
    if (button != tMouseButton::Right) return;
    Timer1.SetEnabled(false);
    if (Messages().AskYesNo("Došlo k poruše, chcete ignorovat ochranu souborů"_cp)) gIgnoreFileLocks = true;
    Close();
}

void TfErr::FormKeyDown(uint16_t& key) {
    if (key != vkEscape) return;
    key = 0;
    Timer1.SetEnabled(false);
    gWaitLeft = true;
    Close();
}

void TfErr::FormActivate() { gIgnoreFileLocks = false; }

TfErr& fErr() {
    static TfErr form;
    return form;
}

void ShowTimedMessage(const std::string& text, int milliseconds) {
    gIgnoreFileLocks = false;
    gWaitLeft = false;
    if (!Application().FrontEnd()) {
        gIgnoreFileLocks = Messages().ShowWaitWindow(text, milliseconds);
        return;
    }
    TfErr& form = fErr();
    form.Label1.Caption = text;
    form.Timer1.SetInterval(milliseconds);
    form.Timer1.SetEnabled(true);
    form.ShowModal();
}

void ShowLockWait(const std::string& text, int milliseconds) {
    ShowTimedMessage(text, milliseconds);
    if (gWaitLeft || gIgnoreFileLocks) throw tWaitLeft{text};
}
