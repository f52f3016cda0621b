/*
 * Routes report printing to the installed output and shows finished text files in the viewer. The
 * free print functions forward to gOutput, which is never null because a do-nothing output takes
 * its place; gViewer may be null and is tested before use. Blocks hold lines already fitted to the
 * width, so a range of them can be printed later.
 */
#include "framework/report_output.h"

#include "framework/list_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/text_fit.h"
#include "runtime/text_format.h"
#include "runtime/file_helpers.h"

#include <algorithm>

void tReportBlock::Clear() {
    Count = 0;
    Text.clear();
    FormFeedLines.clear();
}

std::string_view FitReportLine(std::string_view line, std::size_t width, std::string& room) {
    if (line.size() <= width) return line;
    // When only blanks stick out the cut loses nothing, so the columns stay unsqueezed: "12.50   "
    // at width 5 gives "12.50".
    if (line.substr(width).find_first_not_of(' ') == std::string_view::npos || !HoldsWholeNumber(line))
        return line.substr(0, width);
    // The returned view points into room, so it holds only until room is changed.
    room = SqueezeBlanks(line, static_cast<int>(width), 1);
    return std::string_view(room).substr(0, width);
}

void tReportBlock::Add(std::string_view line) {
    line = FitReportLine(line, Width, Fitted);
    // Stored before Count rises, so the indexes ascend, as the binary search in FormFeeds needs.
    if (!line.empty() && line[0] == '\f') FormFeedLines.push_back(Count);
    Text.append(line);
    // The fitted line has at most Width characters, so this unsigned difference cannot wrap.
    Text.append(Width - line.size(), ' ');
    Text.push_back('\r');  // not a library copy of two bytes: a block has thousands of lines
    Text.push_back('\n');
    ++Count;
}

int tReportBlock::FormFeeds(std::size_t from, std::size_t to) const {
    auto first = std::lower_bound(FormFeedLines.begin(), FormFeedLines.end(), from);
    return static_cast<int>(std::lower_bound(first, FormFeedLines.end(), to) - first);
}

void tReportBlock::TakeText(std::string& room) {
    // Count stays while the text goes, so Clear must come before the next Add; otherwise Line
    // would compute offsets past the new text.
    std::swap(Text, room);
    Text.clear();
}

void tReportOutput::PrintBlockLines(tReportBlock& block, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) PrintLine(block.Line(i));
}

namespace {

// Stand-in until the report layer is installed: a report routine that runs anyway tells the
// user once, at its start, and its lines go nowhere.
class tMissingReportOutput : public tReportOutput {
public:
    void OpenReport(const std::string&, int) override {
        Messages().ShowMessage("Tiskové sestavy nejsou k dispozici"_cp);
    }
    void PrintLine(std::string_view) override {}
    void PrintCsvLine(const std::string&) override {}
    void CloseReport() override {}
};

tMissingReportOutput gMissingOutput;
tReportOutput* gOutput = &gMissingOutput;
tReportViewer* gViewer = nullptr;

void ShowReportIn(int instance, const std::string& name) {
    if (!gViewer) {
        Messages().ShowMessage("Prohlížeč sestav není k dispozici"_cp);
        return;
    }
    std::string fileName = name + ".txt";
    if (FileLength(fileName) < 3) {
        Messages().ShowMessage("Prázdná tisková sestava"_cp);
        return;
    }
    gViewer->LoadReport(instance, fileName);
    TfRol& viewer = gViewer->ViewerWindow(instance);
    viewer.NoSearchWrap = true;
    do {
        // Set again before each run, so a ShowModal that leaves the key untouched counts as Esc
        // and ends the loop.
        viewer.LastKey = vkEscape;
        viewer.ShowModal();
        if (viewer.LastKey == vkEscape) viewer.CurrentRecord = -1;
    } while (viewer.LastKey != vkEscape && viewer.LastKey != vkEnter);
    viewer.CloseList();
}

}  // namespace

void SetReportOutput(tReportOutput* output) { gOutput = output ? output : &gMissingOutput; }
void SetReportViewer(tReportViewer* viewer) { gViewer = viewer; }

void OpenReport(const std::string& name, int width) { gOutput->OpenReport(name, width); }
void PrintLine(std::string_view line) { gOutput->PrintLine(line); }
void PrintBlockLines(tReportBlock& block, std::size_t from, std::size_t to) { gOutput->PrintBlockLines(block, from, to); }
void PrintCsvLine(const std::string& line) { gOutput->PrintCsvLine(line); }
void CloseReport() { gOutput->CloseReport(); }

void ShowReport(const std::string& name) { ShowReportIn(1, name); }
void ShowReportInSecondViewer(const std::string& name) { ShowReportIn(2, name); }
