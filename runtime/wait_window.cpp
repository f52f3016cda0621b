#include "runtime/wait_window.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/text_fit.h"

#include <algorithm>

bool gIgnoreFileLocks = false;
bool gLockEscapeBarred = false;
bool gWaitLeft = false;
bool gNobodyAnswers = false;

namespace {

constexpr int kWidth = 700, kHeight = 95, kLeft = 40, kTop = 107, kTextLeft = 16, kTextTop = 16;

std::string EscapeQuestion(tWaitEscape escape) {
    if (escape == tWaitEscape::Leave) return "Přestat čekat? Akce nebude provedena"_cp;
    return "Došlo k poruše, chcete ignorovat ochranu souborů"_cp;
}

}  // namespace

TfErr::TfErr() : tForm("fErr") {
    Caption = "Počkejte na uvolnění !!! "_cp;
    BorderStyle = tBorderStyle::Dialog;
    Color = clRed;
    KeyPreview = true;
    SetBounds(kLeft, kTop, kWidth, kHeight);
    Label1.Font.Name = "Fixedsys";
    Label1.Font.Color = clYellow;
    Label1.SetBounds(kTextLeft, kTextTop, 0, 16);
    Timer1.OnTimer = [this](tTimer&) { Timer1Timer(); };
    Timer1.ServesWaits = true;  // a wait for the lock server's reply shows in this window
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
    if (Escape != tWaitEscape::None && Messages().AskYesNo(EscapeQuestion(Escape))) gIgnoreFileLocks = true;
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

void TfErr::ShowText(const std::string& text) {
    for (tLabel* line : MoreLines) Free(*line);
    MoreLines.clear();
    int screenWidth = 0, screenHeight = 0;
    Application().WorkAreaSize(screenWidth, screenHeight);
    int width = std::min(kWidth, screenWidth);
    // The frame and the text's margin on either side.
    int cells = std::max(1, width / gCharWidth - 2 - 2 * kTextLeft / gCharWidth);
    std::vector<std::string> lines = WrapWords(text, static_cast<std::size_t>(cells));
    Label1.Caption = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        tLabel& line = Create<tLabel>("Label1_" + std::to_string(i));
        line.Font = Label1.Font;
        line.Caption = lines[i];
        line.SetBounds(kTextLeft, kTextTop + static_cast<int>(i) * gRowHeight, 0, 16);
        MoreLines.push_back(&line);
    }
    int extra = static_cast<int>(lines.size() - 1) * gRowHeight;
    SetBounds(std::min(kLeft, screenWidth - width), kTop, width, kHeight + extra);
}

TfErr& fErr() {
    static TfErr form;
    return form;
}

void ShowTimedMessage(const std::string& text, int milliseconds, tWaitEscape escape) {
    gIgnoreFileLocks = false;
    gWaitLeft = false;
    if (!Application().FrontEnd()) {
        gIgnoreFileLocks = Messages().ShowWaitWindow(text, milliseconds);
        return;
    }
    TfErr& form = fErr();
    // Under a lock that must not be skipped, yes could ignore nothing.
    form.Escape = escape == tWaitEscape::IgnoreProtection && gLockEscapeBarred ? tWaitEscape::None : escape;
    form.ShowText(text);
    form.Timer1.SetInterval(milliseconds);
    form.Timer1.SetEnabled(true);
    if (!form.IsModal()) {
        form.ShowModal();
    } else {
        // A timer's work waits inside a wait that the window already shows (the console's
        // start-up check during a wait of the start). Its end closes the window, so the wait
        // below ends too and shows again if it must still wait.
        while (form.Timer1.Enabled() && form.Visible && !Application().Terminated()) Application().HandleEvent(true);
    }
    // A program that is ending (its main form closed by a timer's work inside the wait) shows
    // no window any more: asked again, the wait would come back at once, for ever.
    if (Application().Terminated()) gWaitLeft = true;
}

bool NobodyAnswers() { return gNobodyAnswers || Application().Terminated(); }

void EndWhereNobodyAnswers(const std::string& text) {
    if (gNobodyAnswers) throw tNeedsUser(text + "\n");
}

void ShowLockWait(const std::string& text, int milliseconds) {
    ShowTimedMessage(text, milliseconds, tWaitEscape::Leave);
    if (gWaitLeft || gIgnoreFileLocks) throw tWaitLeft{text};
}
