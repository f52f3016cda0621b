#include "framework/prompt_window.h"

#include "framework/common_dialogs.h"
#include "framework/desk_calculator.h"
#include "framework/field_declarations.h"
#include "framework/help_calls.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/text_fit.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kPromptWindowLeftSuffix = " DotazyLeft";
constexpr const char* kPromptWindowTopSuffix = " DotazyTop";
constexpr int kColumnFields = 30;  // fields 31..60 form a second column
// The cells of a prompt beyond its captions and values: the frame, the margins, the cell between
// a caption and its box and the box's own room past its value.
constexpr int kPromptFrameCells = 13;

int PromptWindowLength(const std::string& text) { return static_cast<int>(text.size()); }

// The prompt lays its columns out in characters of its font; on this screen a character is
// one cell, so the character width is the cell width.
int CharWidth() { return gCharWidth; }

}  // namespace

TfDotazy::TfDotazy() : tForm("fDotazy") {
    BorderStyle = tBorderStyle::Dialog;
    Font.Size = 11;
    Hint = "Šipky nahoru, dolu, Ukonči F2 nebo Esc"_cp;
    ShowHint = true;
    F2Klapka.Caption = "F2-OK";
    F2Klapka.SetBounds(8, 8, kF2ButtonWidth, 18);
    F2Klapka.OnClick = [this](tControl&) { Accept(); };
    F2Klapka.OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key == vkF2) Accept();
        else if (key == vkEscape) Close();
        else return;
        key = 0;
    };
    OnActivate = [this](tForm&) {
        if (FirstFocusedField > 0) ValueBoxes[static_cast<std::size_t>(FirstFocusedField)]->SetFocus();
    };
    OnClose = [this](tForm&, tCloseAction&) {
        for (int i = 1; i <= kAnswerCount; ++i) {
            if (tEdit* box = ValueBoxes[static_cast<std::size_t>(i)]) {
                gAnswers[static_cast<std::size_t>(i - 1)] = box->Text();
            }
        }
        ReleaseFields();
        RememberedLeft = Left;
        RememberedTop = Top;
        StoreRememberedPlace(*this, Caption, kPromptWindowLeftSuffix, kPromptWindowTopSuffix);
    };
}

namespace {

// The cells a caption of the one-column prompt may take on this screen; 0 when the prompt fits
// as it stands. A caption longer than that folds onto lines under each other, its box beside the
// last, so the window opens whole with its first letter and the F2 button in view.
int FoldedCaptionCells(int captionCells, int valueCells, bool twoColumns) {
    constexpr int kNarrowestCaption = 20;
    int width = 0, height = 0;
    Application().WorkAreaSize(width, height);
    int room = width / CharWidth() - (valueCells + kPromptFrameCells);
    if (twoColumns || captionCells <= room) return 0;
    return std::max(kNarrowestCaption, room);
}

}  // namespace

void TfDotazy::Build(const std::vector<std::string>& pairs) {
    std::array<std::string, 2 * kAnswerCount> slots;
    std::copy(pairs.begin(), pairs.end(), slots.begin());
    auto label = [&](int i) -> const std::string& { return slots[static_cast<std::size_t>(2 * i - 2)]; };
    auto value = [&](int i) -> const std::string& { return slots[static_cast<std::size_t>(2 * i - 1)]; };
    // A date box holds DD.MM.RRRR whole, however short the date offered, where the window has
    // room for it on this screen: a four-digit year typed into it stays in sight with its day.
    // Where it has not, the box keeps its width and scrolls with the typing, the year in sight.
    auto boxChars = [&](int i, bool widenDates) {
        int chars = PromptWindowLength(value(i));
        return widenDates && IsDateField(i) && chars > 0 ? std::max(chars, static_cast<int>(kTypedDateWidth)) : chars;
    };

    int l1 = 0, v1 = 0, l2 = 0, v2 = 0, v1Kept = 0;
    for (int i = 1; i <= kAnswerCount; ++i) {
        int& l = i <= kColumnFields ? l1 : l2;
        int& v = i <= kColumnFields ? v1 : v2;
        // A caption's closing blanks are no part of its column: the box stands a cell after its
        // last letter, which keeps the prompt of long captions within the smallest screen.
        l = std::max(l, PromptWindowLength(TrimRightBlanks(label(i))));
        v = std::max(v, boxChars(i, true));
        if (i <= kColumnFields) v1Kept = std::max(v1Kept, boxChars(i, false));
    }
    const bool widenDates = v1 == v1Kept || FoldedCaptionCells(l1, v1, l2 > 0) == 0;
    if (!widenDates) v1 = v1Kept;
    const int foldCells = FoldedCaptionCells(l1, v1, l2 > 0);
    auto captionLines = [&](int i) {
        if (foldCells == 0 || i > kColumnFields) return std::vector<std::string>{label(i)};
        return WrapWords(TrimRightBlanks(label(i)), static_cast<std::size_t>(foldCells));
    };
    if (foldCells > 0) {
        l1 = 0;
        for (int i = 1; i <= kColumnFields; ++i)
            for (const std::string& line : captionLines(i)) l1 = std::max(l1, PromptWindowLength(line));
    }
    const double s = gDpiScale;
    const int cw = CharWidth();
    Color = 0xEFEFFF;
    Width = Scaled((l1 + v1 + l2 + v2 + kPromptFrameCells) * cw);
    if (PromptWindowLength(Caption) > Width) Width = PromptWindowLength(Caption);

    // One cell stands between a label and its box.
    const int leftBoxes = static_cast<int>(s * (l1 + 2) * cw);
    const int height = static_cast<int>(s * gRowHeight);
    int foldedDown = 0;  // the rows the folded captions above took beyond their first
    for (int i = 1; i <= kAnswerCount; ++i) {
        if (label(i).empty()) continue;
        ++FieldCount;
        FieldLabels[static_cast<std::size_t>(i - 1)] = label(i);
        const bool left = i <= kColumnFields;
        std::vector<std::string> lines = captionLines(i);
        int top = left ? static_cast<int>(s * (i + 1) * (gRowHeight + 4)) + foldedDown
                       : static_cast<int>(s * (i - 29) * (gRowHeight + 4));
        const int labelLeft = left ? static_cast<int>(s * cw)
                                   : leftBoxes + static_cast<int>(s * (v1 + 5) * cw);
        tLabel& caption = Create<tLabel>("Label" + std::to_string(i));
        caption.Caption = lines.front();
        caption.SetBounds(labelLeft, top, 0, height);
        for (std::size_t line = 1; line < lines.size(); ++line) {
            top += height;
            foldedDown += height;
            tLabel& more = Create<tLabel>("Label" + std::to_string(i) + "_" + std::to_string(line + 1));
            more.Caption = lines[line];
            more.SetBounds(labelLeft, top, 0, height);
            FoldedLines.push_back(&more);
        }
        if (left) Height = top + 4 * height;

        tEdit& box = Create<tEdit>("Edit" + std::to_string(i));
        box.SetText(value(i));
        box.AutoSelect = true;  // the value offered is replaced by what is typed
        box.SetBounds(left ? leftBoxes : labelLeft + static_cast<int>(s * (l2 + 1) * cw), top,
                      static_cast<int>(s * (boxChars(i, widenDates) + 3) * cw), height);
        box.Tag = i;
        box.TabOrder = i - 1;
        box.OnKeyDown = [this](tControl& sender, uint16_t& key, tShiftState shift) {
            BoxKeyDown(static_cast<tEdit&>(sender), key, shift);
        };
        box.Enabled = box.Visible = !value(i).empty();
        if (box.Visible && FirstFocusedField < 0) FirstFocusedField = i;
        ValueBoxes[static_cast<std::size_t>(i)] = &box;
        Labels[static_cast<std::size_t>(i)] = &caption;
    }
    F2Klapka.TabOrder = kAnswerCount;
    if (FirstFocusedField > 0) FocusControl(ValueBoxes[static_cast<std::size_t>(FirstFocusedField)]);
    else FocusControl(&F2Klapka);
}

bool TfDotazy::IsDateField(int field) const {
    return std::any_of(DateFields.begin(), DateFields.end(), [field](const tDateField& f) { return f.Field == field; });
}

void TfDotazy::Accept() {
    for (const tDateField& field : DateFields) {
        tEdit* box = field.Field >= 1 && field.Field <= kAnswerCount ? ValueBoxes[static_cast<std::size_t>(field.Field)]
                                                                     : nullptr;
        if (!box || !box->Visible || field.Check == tDateCheck::ByCaller) continue;
        std::string date;
        tTypedDate read = ReadTypedDate6(box->Text(), date);
        if (read == tTypedDate::Invalid) {
            Messages().ShowWarning("Chybné datum: "_cp + TrimRightBlanks(box->Text()));
        } else if (read == tTypedDate::Empty && field.Check == tDateCheck::Needed) {
            Messages().ShowWarning("Zadejte datum"_cp);
        } else {
            continue;
        }
        box->SetFocus();
        box->SelectAll();
        return;
    }
    gPromptAccepted = true;
    Close();
}

void TfDotazy::BoxKeyDown(tEdit& box, uint16_t& key, tShiftState shift) {
    CurrentField = static_cast<uint16_t>(box.Tag);
    switch (key) {
        case vkEscape: Close(); break;
        case vkF2: case vkF4: case vkEnter: Accept(); break;
        case vkF9: RunCalculatorOnField(box); break;
        case vkF10: ChooseFileForField(box); break;
        case vkDown: MoveToField(+1); break;
        case vkUp: MoveToField(-1); break;
        case vkF1:
            if (shift == ssCtrl) ShowNote(Caption + FieldLabels[static_cast<std::size_t>(CurrentField - 1)]);
            else if (FieldCallback) FieldCallback(CurrentField);
            break;
        default: return;
    }
    key = 0;
}

void TfDotazy::MoveToField(int step) {
    int field = CurrentField;
    for (int tries = 0; tries < kAnswerCount; ++tries) {
        field += step;
        if (field > kAnswerCount) field = 1;
        if (field < 1) field = kAnswerCount;
        tEdit* box = ValueBoxes[static_cast<std::size_t>(field)];
        if (box && box->Enabled) {
            box->SetFocus();
            return;
        }
    }
}

void TfDotazy::RunCalculatorOnField(tEdit& box) {
    double result = RunCalculator(StrToReal(box.Text()));
    if (fKalk().Accepted) box.SetText(RemoveSpaces(FixedStr(result, 16, 2)));
}

void TfDotazy::ChooseFileForField(tEdit& box) {
    // The chooser may move the current folder, on which relative data paths depend.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    std::string fileName;
    bool chosen = ChooseFileToOpen(fileName);
    if (!error) std::filesystem::current_path(folder, error);
    if (chosen) box.SetText(RemoveSpaces(fileName));
}

void TfDotazy::ReleaseFields() {
    if (ActiveControl() != &F2Klapka) FocusControl(nullptr);
    for (int i = 1; i <= kAnswerCount; ++i) {
        auto index = static_cast<std::size_t>(i);
        if (ValueBoxes[index]) Free(*ValueBoxes[index]);
        if (Labels[index]) Free(*Labels[index]);
        ValueBoxes[index] = nullptr;
        Labels[index] = nullptr;
    }
    FieldLabels.fill({});
    for (tLabel* line : FoldedLines) Free(*line);
    FoldedLines.clear();
}

TfDotazy& fDotazy() {
    static TfDotazy form;
    return form;
}

void ShowWarning(const std::string& text) { Messages().ShowWarning(text); }

bool PromptFields(int column, int row, const tDialogCallback& callback, const std::string& caption,
                  const std::vector<std::string>& pairs, const std::vector<tDateField>& dateFields) {
    TfDotazy& dotazy = fDotazy();
    gPromptAccepted = false;
    dotazy.DateFields = dateFields;
    dotazy.FieldCount = 0;
    dotazy.FirstFocusedField = -1;
    dotazy.FieldCallback = callback;
    if (pairs.size() > 2 * kAnswerCount) {
        ShowWarning(caption + " - příliš mnoho parametrů"_cp);
        return false;
    }
    dotazy.Caption = caption;
    dotazy.Left = (column - 1) * 8;
    dotazy.Top = (row - 1) * gRowHeight;
    ApplyRememberedPlace(dotazy, caption, kPromptWindowLeftSuffix, kPromptWindowTopSuffix);
    KeepOnScreen(dotazy);
    dotazy.Build(pairs);
    dotazy.ShowModal();
    return gPromptAccepted;
}

bool PromptText(int column, int row, const std::string& label, std::string& text) {
    if (!PromptFields(column, row, NoDialogCallback, "", {label, text})) return false;
    text = gAnswers[0];
    return true;
}

bool PromptDate(int column, int row, const std::string& label, std::string& text, tDateCheck check) {
    if (!PromptFields(column, row, NoDialogCallback, "", {label, text}, {{1, check}})) return false;
    text = gAnswers[0];
    return true;
}
