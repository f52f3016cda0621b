#pragma once
// Print tests: a fresh start folder and data folder, the headless front end with the messages
// recorded, and a fake spooler first on PATH. The fake `lp` keeps each job's arguments and
// input as jobN.args and jobN.data in Spool and exits with the number in Spool/exit; the fake
// `lpstat` lists the queues q1 and q2. Nothing reaches a real printer.
#include "platform/process.h"
#include "platform/ui/headless.h"
#include "runtime/settings.h"
#include "tests/runtime/runtime_fixture.h"

#include <cstdlib>
#include <vector>

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class PrintTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        gJobCacheMode = 0;  // as after the settings loader: every read sees the file
        Spool = Root / "spool";
        fs::create_directories(Spool / "bin");
        WriteProgram("lp", "n=$(ls \"$S\"/job*.args 2>/dev/null | wc -l)\n"
                           "printf '%s\\n' \"$@\" > \"$S/job$n.args\"\n"
                           "cat > \"$S/job$n.data\"\n"
                           "exit $(cat \"$S/exit\" 2>/dev/null || echo 0)\n");
        WriteProgram("lpstat", "echo 'q1 accepting requests since Mon'\necho 'q2 accepting requests since Mon'\n");
        const char* path = std::getenv("PATH");
        OldPath = path ? path : "";
        setenv("PATH", ((Spool / "bin").string() + ":" + OldPath).c_str(), 1);
        Settings = Root / "ravoro.conf";
        WriteBytes(Settings, "");
        setenv("RAVORO_SETTINGS", Settings.string().c_str(), 1);
        ResetGlobalSettings();
    }
    void TearDown() override {
        setenv("PATH", OldPath.c_str(), 1);
        unsetenv("RAVORO_SETTINGS");
        ResetGlobalSettings();
        RuntimeTest::TearDown();
    }

    // An installation setting, read again from the file at the next use.
    void SetInstallation(const std::string& name, const std::string& value) {
        WriteBytes(Settings, ReadBytes(Settings) + name + "=" + value + "\n");
        ResetGlobalSettings();
    }

    void WriteProgram(const std::string& name, const std::string& body) {
        fs::path file = Spool / "bin" / name;
        WriteBytes(file, "#!/bin/sh\nS='" + Spool.string() + "'\n" + body);
        fs::permissions(file, fs::perms::owner_all);
    }
    int Jobs() const {
        int count = 0;
        while (fs::exists(Spool / ("job" + std::to_string(count) + ".args"))) ++count;
        return count;
    }
    std::vector<std::string> JobArgs(int job) const {
        return SplitLines(ReadBytes(Spool / ("job" + std::to_string(job) + ".args")));
    }
    fs::path JobData(int job) const { return Spool / ("job" + std::to_string(job) + ".data"); }

    // What poppler tells of a PDF.
    static int PdfPages(const fs::path& pdf) {
        std::string info = RunProgramOutput({"pdfinfo", pdf.string()}).value_or("");
        std::size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    static std::string PdfText(const fs::path& pdf, int page = 0) {
        std::vector<std::string> argv = {"pdftotext", "-layout"};
        if (page > 0) argv.insert(argv.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
        argv.insert(argv.end(), {pdf.string(), "-"});
        return RunProgramOutput(argv).value_or("");
    }

    fs::path Spool, Settings;
    std::string OldPath;
    tHeadless ui;
    tRecordingMessages Said;
    tScopedMessageSink SaidScope{Said};
};

// fontconfig keeps its configuration for the life of the process; the leak checker is told so,
// in one file of each test program that renders text.
#define RAVORO_FONTCONFIG_LIVES_ON                                                     \
    extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
