#pragma once
// The desk calculator with its paper tape. RunCalculator seeds it with a number and takes the
// result back when the user confirms it (F2, Enter or "F2-OK"); F10 prints the tape.
#include "platform/ui/basic_controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"

#include <string>

class TfKalk : public tForm {
public:
    TfKalk();

    tLabel lVy{this, "lVy"};
    tEdit EdtVy{this, "EdtVy"};  // the running result, not for typing
    tLabel lOp{this, "lOp"};
    tEdit EdtOp{this, "EdtOp"};  // the operand being typed
    tMemo Memo1{this, "Memo1"};  // the tape
    tButton Button1{this, "Button1"};  // "F2-OK"
    tButton Button2{this, "Button2"};  // "C-nuluj"

    bool Accepted = false;      // the user confirmed the result
    bool FreshOperand = true;   // the next digit starts a new operand

private:
    bool KeepTapeOnActivation = false;
    void StartShowing();
    void Operate(char op);
    void AddTapeLine(const std::string& fieldText, const std::string& tail);
    void PrintTape();
    void ClearFields();
    void OnCharacter(char& key);
};

TfKalk& fKalk();

inline constexpr const char* kCalculatorResultPicture = "############.##-";

// Shows the calculator with seed as its result; the confirmed result, else 0.
double RunCalculator(double seed);
