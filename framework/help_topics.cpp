/*
 * Turns a help source file into a report line by line, noting on the way which line carries the
 * wanted title. That line number goes into the settings before the viewer is started, so the
 * viewer can open there.
 */
#include "framework/help_topics.h"

#include "framework/list_window.h"
#include "framework/report_output.h"
#include "runtime/czech_text.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <vector>

namespace {

std::string TopicForm(const std::string& text) { return UpperCz(StripAccents(text)); }

}  // namespace

std::string ShowBrackets(std::string line) {
    for (std::size_t p = line.find('['); p != std::string::npos; p = line.find('[')) {
        line[p] = ' ';
        std::size_t q = line.find(']');
        // The bracket at p is already blanked, so the next search moves on and the loop ends even
        // without a closing bracket.
        if (q == std::string::npos) continue;
        line[q] = ' ';
        if (q <= p + 1) continue;
        for (std::size_t i = p + 1; i < q; ++i)
            if (line[i] >= 'a' && line[i] <= 'z') line[i] = static_cast<char>(line[i] - 'a' + 'A');
        line.erase(p, 1);
        // The first erase moved everything after p one place left, hence q - 1: in "a [bc]d" p is
        // 2 and q is 5, the second erase is at 4, and "a BCd" remains.
        line.erase(q - 1, 1);
    }
    return line;
}

void ShowHelpFile(const std::string& helpFile, const std::string& topic) {
    std::vector<std::string> lines;
    if (ReadTextLines(ProgPath(helpFile + ".hlp"), lines) != 0) return;
    OpenReport("help", 80);
    const std::string wanted = TopicForm(topic);
    int counter = 0;
    int topicLine = -1;
    for (std::string& line : lines) {
        ++counter;
        // Comment lines are emptied, not dropped, so report lines keep the numbering of the file.
        if (!line.empty() && line[0] == '@') {
            line.clear();
        } else if (!line.empty() && line[0] == '$') {
            line.erase(0, 1);
            if (topicLine < 0 && TopicForm(line).compare(0, wanted.size(), wanted) == 0)
                topicLine = counter - 1;
        }
        PrintLine(ShowBrackets(line));
    }
    if (topicLine < 0) topicLine = 0;
    CloseReport();
    // The viewer opens help.txt at the line remembered for it.
    SetReg(kWindowFile, "fPozri Index", FormatPicD("######", topicLine + 1));
    ShowReport("help");
}

int FindAppWindow(const std::string&, const std::string&) { return 0; }
