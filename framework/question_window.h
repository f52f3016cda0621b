#pragma once
// The yes/no question. It offers the answer last given to the same question (the first 15
// characters count) as the default, from par\dotaz.par, and remembers where it was left.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

#include <string>
#include <vector>

class TfDotaz : public tForm {
public:
    TfDotaz();

    tButton Button1{this, "Button1"};  // "Ano"
    tButton Button2{this, "Button2"};  // "Ne"
    bool Answer = false;
    int RememberedLeft = 0, RememberedTop = 0;
    // The whole question: the key of the answer, the place and the note kept for it.
    std::string Question;
    std::vector<tLabel*> MoreLines;  // the question's lines the title has no room for
    void ShowQuestion(const std::string& question);

private:
    void MarkFocusedButton();  // the focused button in bold
    void Finish(bool yes);
};

TfDotaz& fDotaz();

inline constexpr const char* kLastAnswersFile = "par\\dotaz.par";

// Shows the question at a character column and row (0 = where it was last left) and
// returns true for "Ano".
bool AskYesNo(int column, int row, const std::string& question);
