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

// How a date field of a prompt is checked at F2. The prompt refuses a date that is none, and a
// needed one left empty, with a word rather than the question coming back without one. ByCaller:
// the caller refuses with its own message and asks again; the prompt takes any text.
enum class tDateCheck { MayBeEmpty, Needed, ByCaller };

// A field of a prompt that holds a date, by its number.
struct tDateField {
    tDateField(int field, tDateCheck check = tDateCheck::MayBeEmpty) : Field(field), Check(check) {}
    int Field;
    tDateCheck Check;
};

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

    // The fields that hold a date: one that does not exist, or a needed one left empty, is
    // refused at F2, the focus on it and its text selected, so that the next typed replaces it.
    // Their boxes hold DD.MM.RRRR whole, whatever the value offered.
    std::vector<tDateField> DateFields;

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
    bool IsDateField(int field) const;
};

TfDotazy& fDotazy();

// A beep and the text in the plain message box.
void ShowWarning(const std::string& text);
// pairs: label 1, value 1, label 2, value 2 ... (at most 60 pairs). A pair with an empty value
// shows its label alone; pass blanks for an empty box to type into. Column and row place the
// window in character cells. True when accepted; field k's text is then in gAnswers[k - 1].
// dateFields: the fields that hold a date; each takes the forms the date reader knows
// (DD.MM.RRRR among them), and a date that does not exist, or one of a year a six-digit date
// cannot keep, is refused as its check says. The caller reads the answer with TypedDate6 or
// ReadTypedDate6.
bool PromptFields(int column, int row, const tDialogCallback& callback, const std::string& caption,
                  const std::vector<std::string>& pairs, const std::vector<tDateField>& dateFields = {});
// One field; on acceptance text receives the entry.
bool PromptText(int column, int row, const std::string& label, std::string& text);
// One date field, as PromptText.
bool PromptDate(int column, int row, const std::string& label, std::string& text,
                tDateCheck check = tDateCheck::MayBeEmpty);
