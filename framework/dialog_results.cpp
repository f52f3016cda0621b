/*
 * Defines the globals dialogs answer through; they start empty, zero and false.
 */
#include "framework/dialog_results.h"

std::array<std::string, kAnswerCount> gAnswers;
int gPickIndex = 0;
bool gPromptAccepted = false;

void NoDialogCallback(int) {}
