/*
 * Routes message calls to one process-wide sink; the pointer is never null, as clearing it brings
 * back the recording one.
 */
#include "platform/messages.h"

#include "platform/clock.h"

namespace {

tRecordingMessages gDefaultSink;
tMessageSink* gSink = &gDefaultSink;

}  // namespace

bool tRecordingMessages::AskYesNo(const std::string& question) {
    Log.push_back("ask: " + question);
    if (Answers.empty()) return DefaultAnswer;
    bool answer = Answers.front();
    Answers.pop_front();
    return answer;
}

bool tMessageSink::ShowWaitWindow(const std::string& text, int milliseconds) {
    ShowTimedMessage(text, milliseconds);
    TheClock().SleepMs(milliseconds);
    return false;
}

tMessageSink& Messages() { return *gSink; }

// The sink is borrowed, so it must stay alive until another replaces it.
void SetMessageSink(tMessageSink* sink) { gSink = sink ? sink : &gDefaultSink; }
