/*
 * Shows short messages and a wait notice in one shared TfBlik, so a new showing first closes the
 * one still active. FlashMessage blocks in a modal loop until Timer1 or a key closes the window,
 * while ShowWaitWindow returns at once and Timer2 moves the bar. Closing by whichever way goes
 * through OnClose, which stores the place and stops Timer1.
 */
#include "framework/flash_window.h"

#include "framework/window_places.h"
#include "runtime/file_helpers.h"

namespace {

constexpr const char* kCaption = " ";
constexpr const char* kFlashWindowLeftSuffix = " BlikLeft";
constexpr const char* kFlashWindowTopSuffix = " BlikTop";
constexpr tColor kFlashColor = 0xD0FFD0;
constexpr tColor kRestoredColor = 0xF0F0F0;

void CloseIfActive(TfBlik& blik) {
    if (!blik.Active()) return;
    blik.Timer1.SetEnabled(false);
    blik.Close();
    blik.Repaint();
}

}  // namespace

TfBlik::TfBlik() : tForm("fBlik") {
    Caption = std::string(kCaption);
    Color = clWhite;
    KeyPreview = true;
    SetBounds(0, 0, 378, 122);
    Label1.Font.Style = fsBold;
    Label1.Font.Size = 12;
    Label1.Transparent = true;
    Label1.SetBounds(8, 24, 0, 16);
    ProgressBar1.SetBounds(10, 62, 337, 17);
    ProgressBar1.Visible = false;

    Timer1.OnTimer = [this](tTimer&) {
        Color = RestoreColor;
        Timer1.SetEnabled(false);
        Close();
    };
    Timer2.OnTimer = [this](tTimer&) {
        // Ticks that come while the window is not active are dropped.
        if (!Active()) return;
        AnimationStep = AnimationStep >= 11 ? 1 : AnimationStep + 1;
        SetWaitProgress(10, AnimationStep);
    };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        key = 0;
        Close();
    };
    OnKeyPress = [](tControl&, char& key) { key = 0; };
    OnClose = [this](tForm&, tCloseAction&) {
        RememberedLeft = Left;
        RememberedTop = Top;
        StoreRememberedPlace(*this, kCaption, kFlashWindowLeftSuffix, kFlashWindowTopSuffix);
        // After an early close by key, a Timer1 still running could cut short the next showing of
        // the same window.
        Timer1.SetEnabled(false);
    };
}

void TfBlik::FitText(const std::string& text) {
    Label1.Caption = text;
    const int length = static_cast<int>(text.size()) + 5;
    // The width allows gCharWidth + 4 for each byte and five spare ones, centred near 400: with
    // gCharWidth 8, 15 bytes give length 20, Width 240 and Left 280.
    Width = length * (gCharWidth + 4);
    Left = 400 - (length / 2) * (gCharWidth + 4);
}

TfBlik& fBlik() {
    static TfBlik form;
    return form;
}

void FlashMessage(const std::string& text, int milliseconds) {
    TfBlik& blik = fBlik();
    BeepInfo();
    CloseIfActive(blik);
    blik.RestoreColor = kRestoredColor;
    blik.Color = kFlashColor;
    blik.FitText(text);
    blik.Timer1.SetInterval(milliseconds);
    // Started before ShowModal, which does not return until the flash is over.
    blik.Timer1.SetEnabled(true);
    blik.ProgressBar1.Visible = false;
    blik.TopMost = true;
    blik.Repaint();
    blik.ShowModal();
}

void ShowWaitWindow(const std::string& text) {
    TfBlik& blik = fBlik();
    if (blik.Active()) blik.Close();
    blik.FitText(text);
    // Comes after FitText, which sets Left and would overwrite the remembered place.
    ApplyRememberedPlace(blik, kCaption, kFlashWindowLeftSuffix, kFlashWindowTopSuffix);
    blik.Timer2.SetEnabled(true);
    blik.Show();
    blik.Repaint();
}

void SetWaitProgress(int maximum, int position) {
    TfBlik& blik = fBlik();
    blik.ProgressBar1.Visible = true;
    blik.ProgressBar1.Min = 1;
    blik.ProgressBar1.Max = maximum;
    blik.ProgressBar1.Position = position;
    blik.Repaint();
}

void CloseWaitWindow() {
    TfBlik& blik = fBlik();
    if (!blik.Visible) return;
    // ShowWaitWindow does not hide the bar, so it is hidden here for the next showing.
    blik.ProgressBar1.Visible = false;
    blik.Timer2.SetEnabled(false);
    blik.Close();
}
