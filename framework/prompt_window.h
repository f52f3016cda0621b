#pragma once
// The standard prompt of up to 60 labelled fields in one or two columns, the one-field text
// prompt built on it, and the warning box.
#include "framework/dialog_results.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"

#include <array>
#include <string>
#include <vector>

class TfDotazy : public tForm {
public:
    TfDotazy();

    tButton F2Klapka{this, "F2Klapka"};

    int FieldCount = 0;
    uint16_t CurrentField = 0;
    std::array<tEdit*, kAnswerCount + 1> ValueBoxes{};  // by field number; nullptr = none
    std::array<tLabel*, kAnswerCount + 1> Labels{};
    tDialogCallback FieldCallback;
    int FirstFocusedField = -1;
    int RememberedTop = 0, RememberedLeft = 0;

    // The fields that hold a date: one that does not exist is refused at F2, the focus on it.
    std::vector<int> DateFields;

    void Build(const std::vector<std::string>& pairs);  // labels and boxes of one call
    void Accept();

private:
    std::array<std::string, kAnswerCount> FieldLabels;
    std::vector<tLabel*> FoldedLines;  // the further lines of folded captions
    void BoxKeyDown(tEdit& box, uint16_t& key, tShiftState shift);
    void MoveToField(int step);
    void RunCalculatorOnField(tEdit& box);
    void ChooseFileForField(tEdit& box);
    void ReleaseFields();
};

TfDotazy& fDotazy();

// A beep and the text in the plain message box.
void ShowWarning(const std::string& text);
// pairs: label 1, value 1, label 2, value 2 ... (at most 60 pairs). A pair with an empty value
// shows its label alone; pass blanks for an empty box to type into. Column and row place the
// window in character cells. True when accepted; field k's text is then in gAnswers[k - 1].
// dateFields: the field numbers that hold a date; each takes the forms the date reader knows
// (DD.MM.RRRR among them) or is left empty, and a date that does not exist is refused.
bool PromptFields(int column, int row, const tDialogCallback& callback, const std::string& caption,
                  const std::vector<std::string>& pairs, const std::vector<int>& dateFields = {});
// One field; on acceptance text receives the entry.
bool PromptText(int column, int row, const std::string& label, std::string& text);
// One date field, as PromptText.
bool PromptDate(int column, int row, const std::string& label, std::string& text);
