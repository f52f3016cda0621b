// Finding and selecting in the list windows: the text search, the jump to a typed record
// number, code entry, the record marks, and the record's picture panel and note memo.
#include "framework/list_window.h"

#include "framework/list_picture.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "platform/clock.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::size_t kMaxDigits = 16;
constexpr int kBlinkEvery = 1000;
constexpr int kFreePanelWidth = 326, kFreePanelHeight = 576;
constexpr int kPictureBorder = 3;
constexpr int kSizingCorner = 20;

// One for all list windows: when the previous typed digit came. Digits closer together than
// 50 ms come from a code reader and only collect.
int64_t gPreviousDigitMs = -1;
constexpr int64_t kDigitPauseMs = 50;

// Folds case and accents; row text and typed text must both pass through it to compare alike.
std::string SearchForm(const std::string& text) { return UpperCz(StripAccents(text)); }

void StoreNumber(const std::string& key, int value) {
    SetReg(kWindowFile, key, FormatPicD("@@@@@@", static_cast<double>(value)));
}

}  // namespace

// ---- Text search ----

void TfRol::OpenSearch(int) {
    // Key preview is off while the box is open, so the form does not take the keys first;
    // CloseSearchBox turns it on again. The box is enabled before SetFocus because a disabled
    // control cannot take the focus.
    if (!eHled.Visible) return;
    KeyPreview = false;
    eHled.Enabled = true;
    eHled.Color = clYellow;
    eHled.SetFocus();
    eHled.SelectAll();  // typing replaces the previous search text
}

// Enter searches as F3 does: a user who typed a text and pressed Enter meant to find it.
void TfRol::eHledKeyDown(uint16_t& key, tShiftState shift) {
    int code = key + ((shift & ssCtrl) ? kCtrlKey : 0);
    if (code == vkEnter) code = vkF3;
    if (code != vkEscape && code != vkF3 && code != kCtrlKey + vkF3) return;
    key = 0;
    CompactSearch = code == kCtrlKey + vkF3;
    CloseSearchBox(code != vkEscape);
}

void TfRol::CloseSearchBox(bool search) {
    if (search && !eHled.Text().empty()) SearchNext();
    KeyPreview = true;
    eHled.Color = ListColour;
    eHled.Enabled = false;
    sgRol.SetFocus();
}

void TfRol::SearchNext() {
    // The first pass compares the text as typed. Only if it finds nothing does a second pass drop
    // spaces, commas, hyphens and full stops from both sides, so that "12-34" also finds "12 34"
    // as 1234.
    CompactSearch = false;
    std::string text = SearchForm(eHled.Text());
    int found = RunSearch(text);
    if (found <= 0) {
        CompactSearch = true;
        text = CompactText(text);
        found = RunSearch(text);
    }
    if (found > 0) GoToRecord(found, 0);
}

std::string TfRol::SearchText(int n) { return SearchForm(RowText(n)); }

std::string TfRol::CompactText(const std::string& text) {
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != ',' && c != '-' && c != '.') compact += c;
    return compact;
}

int TfRol::RunSearch(const std::string& text) {
    // The result is the matching position, -1 for nothing to search or no match, or 0 when
    // NoSearchWrap stops the scan at the end. The text must come already folded, as only the row
    // text is folded here.
    if (RecordCount == 0 || text.empty()) return -1;
    std::string savedHelp = lHelp.Text();
    lHelp.SetText("Hledám: "_cp + text);
    int result = -1;
    // The scan begins after the current record and leaves that record out, so repeated searches
    // move on to the next match. From record 3 of 5 it tries 4, 5, 1, 2.
    int a = CurrentRecord + 1;
    bool ended = false;
    if (a > RecordCount) {
        if (NoSearchWrap) {
            result = 0;
            ended = true;
        }
        a = 1;
    }
    while (!ended && a != CurrentRecord) {
        if (a % kBlinkEvery == 0) {
            lHelp.Enabled = !lHelp.Enabled;
            Repaint();
        }
        std::string t = SearchText(a);
        if (CompactSearch) t = CompactText(t);
        t = SearchForm(t);
        ShowCounter(a);
        if (t.find(text) != std::string::npos) {
            result = a;
            break;
        }
        if (++a > RecordCount) {
            if (NoSearchWrap) {
                result = 0;
                break;
            }
            a = 1;
        }
    }
    lHelp.Enabled = true;
    lHelp.SetText(savedHelp);
    return result;
}

// ---- Typed record number and code entry ----

void TfRol::sgRolKeyPress(char& key) {
    // A key that closed the window has been handled; its character comes after the close.
    if (!Visible || ModalResult != mrNone) return;
    // LastKey holds the character only while it is handled. Character 2 is what Ctrl+B sends; it
    // starts code entry with an empty code, and from then on digits no longer go to TypedDigit.
    LastKey = static_cast<unsigned char>(key);
    if (key == 2) {
        CodeEntryMode = true;
        CodeText.clear();
    } else if (key >= '0' && key <= '9' && !CodeEntryMode) {
        TypedDigit(key);
    }
    LastKey = 0;
}

void TfRol::TypedDigit(char digit) {
    // The jump follows the growing buffer: 1 and 2 typed 200 ms apart go to record 1 and then to
    // record 12. A digit that comes 50 ms or less after the last one is stored without a jump.
    if (DigitBuffer.size() < kMaxDigits) DigitBuffer += digit;
    int64_t now = TheClock().MonotonicMs();
    if (gPreviousDigitMs < 0 || std::llabs(now - gPreviousDigitMs) > kDigitPauseMs) {
        int n = StrToInt0(DigitBuffer);
        // With a NumberOffset of 1000, typing 1007 goes to record 7, while 7 itself still goes to
        // 7.
        if (n > NumberOffset) n -= NumberOffset;
        if (n >= 1 && n <= RecordCount) GoToRecord(n, 0);
    }
    gPreviousDigitMs = now;
}

// ---- Marks ----

bool TfRol::IsMarked(int n) const {
    // One bit for each record: record 10 with base 0 is bit 2 of byte 1. Bit MarkCapacity itself
    // is allowed, and the buffer holds one byte more for it.
    int b = n - gMarkBase;
    if (!MarkBits || b < 0 || b > MarkCapacity) return false;
    return (MarkBits[static_cast<std::size_t>(b / 8)] >> (b % 8)) & 1;
}

void TfRol::MarkRecord(int n) {
    int b = n - gMarkBase;
    // A record outside the bit range is passed over without a sign, so callers test IsMarked
    // afterwards before they count it.
    if (!MarkBits || b < 0 || b > MarkCapacity) return;
    MarkBits[static_cast<std::size_t>(b / 8)] |= static_cast<uint8_t>(1u << (b % 8));
}

void TfRol::UnmarkRecord(int n) {
    int b = n - gMarkBase;
    if (!MarkBits || b < 0 || b > MarkCapacity) return;
    MarkBits[static_cast<std::size_t>(b / 8)] &= static_cast<uint8_t>(~(1u << (b % 8)));
}

void TfRol::ToggleMark(int n) {
    if (IsMarked(n)) {
        UnmarkRecord(n);
        --MarkedCount;
    } else {
        MarkRecord(n);
        if (IsMarked(n)) ++MarkedCount;
    }
}

void TfRol::ToggleMarks() {
    if (CurrentRecord < 1) return;  // an empty list has no record to mark
    // Under a sort index only the record at the current position is toggled. Without one, a range
    // of two or more records is toggled whole if the current record lies in it: range 5 to 8 with
    // the cursor on 6 toggles all four.
    if (SortIndexState[0] > 0) {
        ToggleMark(IndexRecord(SortIndexState[0], CurrentRecord));
    } else if (RangeStart > 0 && RangeEnd > RangeStart && RangeStart <= CurrentRecord &&
               CurrentRecord <= RangeEnd) {
        for (int n = RangeStart; n <= RangeEnd; ++n) ToggleMark(n);
    } else {
        ToggleMark(CurrentRecord);
    }
}

void TfRol::MarkRange() {
    if (RangeStart <= 0 || RangeEnd < RangeStart) return;
    // The range is of list positions; through a sort index they show other records, and those
    // are the ones the user sees marked.
    int index = SortIndexState[0];
    for (int p = RangeStart; p <= RangeEnd; ++p) {
        int n = index > 0 ? IndexRecord(index, p) : p;
        // Skipping marked records keeps MarkedCount right when the range overlaps earlier marks.
        if (IsMarked(n)) continue;
        MarkRecord(n);
        if (IsMarked(n)) ++MarkedCount;
    }
}

// ---- Picture panel ----

std::string TfRol::PictureKey(int n) { return FormatPicD("@@@@@@", static_cast<double>(n)); }

std::string TfRol::PicturePath(int pictureIndex) {
    if (!PicturesOn) return {};
    return DataPath(PictureKey(CurrentRecord) + "-" +
                    FormatPicD("@@", static_cast<double>(pictureIndex)) + ".jpg");
}

void TfRol::ShowPicture(int pictureIndex) {
    // The panel is hidden first, so an early return leaves no picture of the previous record in
    // view.
    Panel.Visible = false;
    if (!PicturesOn) return;
    std::string path = PicturePath(pictureIndex);
    if (path.find(".jpg") == std::string::npos || FileLength(path) <= 2) return;
    if (!LoadListPicture(Image, path, gScrambleOutput)) return;
    Image.SetBounds(kPictureBorder, kPictureBorder, Panel.Width - 2 * kPictureBorder,
                    Panel.Height - 2 * kPictureBorder);
    Image.Stretch = true;
    Panel.Visible = true;
}

void TfRol::PictureMouseDown(tMouseButton button, int x, int y) {
    if (button == tMouseButton::Right) {
        // With AutoSize the panel takes the picture's size plus the border on each side; another
        // right click brings back the free size. Neither change is stored by itself, since no drag
        // begins.
        Image.AutoSize = !Image.AutoSize;
        if (Image.AutoSize) {
            Panel.Width = Image.Picture.Width + 2 * kPictureBorder;
            Panel.Height = Image.Picture.Height + 2 * kPictureBorder;
        } else {
            Panel.Width = kFreePanelWidth;
            Panel.Height = kFreePanelHeight;
        }
        Image.SetBounds(kPictureBorder, kPictureBorder, Panel.Width - 2 * kPictureBorder,
                        Panel.Height - 2 * kPictureBorder);
        Image.Stretch = true;
        return;
    }
    PictureDrag.Active = true;
    PictureDrag.Sizing = x >= Image.Width - kSizingCorner && y >= Image.Height - kSizingCorner;
    PictureDrag.StartX = x;
    PictureDrag.StartY = y;
}

void TfRol::PictureMouseMove(int x, int y) {
    if (!PictureDrag.Active) return;
    if (PictureDrag.Sizing) {
        // At least 7 pixels, so that the image keeps 1 pixel after both borders are taken off.
        Panel.Width = std::max(2 * kPictureBorder + 1, x);
        Panel.Height = std::max(2 * kPictureBorder + 1, y);
        Image.SetBounds(kPictureBorder, kPictureBorder, Panel.Width - 2 * kPictureBorder,
                        Panel.Height - 2 * kPictureBorder);
    } else {
        // x and y are relative to the image, which moves with the panel, so the start point stays
        // valid during the drag.
        Panel.Left += x - PictureDrag.StartX;
        Panel.Top += y - PictureDrag.StartY;
    }
}

void TfRol::PictureMouseUp() {
    // Without a drag nothing is stored. InitListWindow reads these four values back when the list
    // is opened again.
    if (!PictureDrag.Active) return;
    PictureDrag.Active = false;
    StoreNumber(FormKey + " ImgTop", Panel.Top);
    StoreNumber(FormKey + " ImgLeft", Panel.Left);
    StoreNumber(FormKey + " ImgWidth", Panel.Width);
    StoreNumber(FormKey + " ImgHeight", Panel.Height);
}

// ---- Note memo ----

void TfRol::MemoMouseDown(tMouseButton button, int x, int y) {
    if (button != tMouseButton::Left) return;
    MemoDrag.Active = true;
    MemoDrag.StartX = x;
    MemoDrag.StartY = y;
}

void TfRol::MemoMouseMove(int x, int y) {
    if (!MemoDrag.Active) return;
    MemoText.Left += x - MemoDrag.StartX;
    MemoText.Top += y - MemoDrag.StartY;
}

void TfRol::MemoMouseUp() {
    if (!MemoDrag.Active) return;
    MemoDrag.Active = false;
    StoreNumber(FormKey + " TextTop", MemoText.Top);
    StoreNumber(FormKey + " TextLeft", MemoText.Left);
}
