#include "platform/messages.h"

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

tMessageSink& Messages() { return *gSink; }

void SetMessageSink(tMessageSink* sink) { gSink = sink ? sink : &gDefaultSink; }
