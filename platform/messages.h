#pragma once
// The message calls the runtime needs before any window exists. The user-interface layer
// installs an on-screen sink; until then (and in tests) a recording sink answers.
#include <deque>
#include <string>
#include <utility>
#include <vector>

class tMessageSink {
public:
    virtual ~tMessageSink() = default;
    virtual void ShowMessage(const std::string& text) = 0;    // the plain message box, OK only
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void ShowTimedMessage(const std::string& text, int milliseconds) = 0;
    virtual bool AskYesNo(const std::string& question) = 0;
    virtual void Beep() = 0;
    // The red waiting window of a lock wait: shows the text for the time, then closes. True when
    // the user right-clicked it and chose to ignore the file protection. The default shows the
    // timed message and waits the time on the Clock; an on-screen sink whose window waits itself
    // overrides this.
    virtual bool ShowWaitWindow(const std::string& text, int milliseconds);
};

// Keeps every call in Log ("message: ...", "warning: ...", "timed 1000: ...", "ask: ...",
// "beep") and answers questions from Answers, then DefaultAnswer.
class tRecordingMessages : public tMessageSink {
public:
    void ShowMessage(const std::string& text) override { Log.push_back("message: " + text); }
    void ShowWarning(const std::string& text) override { Log.push_back("warning: " + text); }
    void ShowTimedMessage(const std::string& text, int milliseconds) override {
        Log.push_back("timed " + std::to_string(milliseconds) + ": " + text);
    }
    bool AskYesNo(const std::string& question) override;
    void Beep() override { Log.push_back("beep"); }

    std::vector<std::string> Log;
    std::deque<bool> Answers;
    bool DefaultAnswer = false;
};

// A run that the user left in one of its waits for another workstation (Esc, or a right click
// and yes, in the red waiting window of a lock): it ends there, having written nothing under
// what it waited for. It is no std::exception, so no "show the error and go on" handler takes
// it for a failure; a window handler that it reaches ends quietly, and a run that must tidy up
// or report catches it.
struct tWaitLeft {
    std::string Text;  // the wait's text: what was waited for, and who held it
};

// A run where nobody can answer (no terminal) that comes to a window or question waiting for a
// user: it ends there, with what that window shows, rather than wait for ever.
class tNeedsUser {
public:
    explicit tNeedsUser(std::string why) : Why(std::move(why)) {}
    std::string Why;  // what the window waiting for a user shows, code page 1250, line by line
};

tMessageSink& Messages();
void SetMessageSink(tMessageSink* sink);  // nullptr restores the process's recording sink

class tScopedMessageSink {
public:
    explicit tScopedMessageSink(tMessageSink& sink) { SetMessageSink(&sink); }
    ~tScopedMessageSink() { SetMessageSink(nullptr); }
    tScopedMessageSink(const tScopedMessageSink&) = delete;
    tScopedMessageSink& operator=(const tScopedMessageSink&) = delete;
};
