#pragma once
// What the standard dialogs leave behind for their callers. These are process globals that
// every nested dialog overwrites: read them right after the call.
#include <array>
#include <functional>
#include <string>

// Called with the number of the focused field or entry when the user presses F1.
using tDialogCallback = std::function<void(int fieldNo)>;
void NoDialogCallback(int fieldNo);  // for callers that offer no help

constexpr int kAnswerCount = 60;
// The field texts of the last prompt, the ticks of the last options list ("A" or ""), or in
// entry 0 characters 2 and 3 of the line taken from the last pick list.
extern std::array<std::string, kAnswerCount> gAnswers;
extern int gPickIndex;         // line taken from the last pick list, 0 = none
extern bool gPromptAccepted;   // the last prompt was closed by an accepting key
