#pragma once
// A small report viewer for the tests: a computed list whose rows are the lines of the file it
// loads. F10 ends its modal run with a key of its own, as the real viewer's printing does.
#include "framework/report_output.h"
#include "list_fixture.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"

#include <array>
#include <string>
#include <vector>

class TfTestViewer : public TfComputedList {
public:
    int Showings = 0;
    void PrintList(int) override {
        LastKey = 1;
        Close();
    }
};

class tTestViewers : public tReportViewer {
public:
    tTestViewers() {
        SetReportViewer(this);
        for (TfTestViewer& window : Windows) window.OnShow = [&window](tForm&) { ++window.Showings; };
    }
    ~tTestViewers() override { SetReportViewer(nullptr); }

    std::array<TfTestViewer, 2> Windows;
    std::vector<std::string> Loads;  // "<file> <instance>"

    TfRol& ViewerWindow(int instance) override { return Windows[static_cast<std::size_t>(instance - 1)]; }
    void LoadReport(int instance, const std::string& fileName) override {
        Loads.push_back(fileName + " " + std::to_string(instance));
        TfTestViewer& window = Windows[static_cast<std::size_t>(instance - 1)];
        ReadTextLines(fileName, window.Texts);
        int first = fileName == "help.txt" ? StrToInt0(GetReg(kWindowFile, "fPozri Index")) : 1;
        window.Open(static_cast<int>(window.Texts.size()), first);
    }
};
