/*
 * Sends report text to a character printer's port, or into numbered text files for an outside
 * print program. PrintReportLpt opens a tPortOutput, runs one tRawPrint over the lines and takes
 * its result from the close, when the last gathered bytes go out. tRawPrint reads its settings
 * once, converts lines byte by byte and switches print mode at control characters, carrying the
 * mode from line to line. When copies are wanted it also keeps the converted lines of the current
 * page and sends them again at the next form feed or at the end.
 */
#include "reports/raw_printing.h"

#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "platform/print/print_job.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/outside_names.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <string_view>

namespace {

constexpr char kRawPrintingFormFeed = 12;
const std::string kLineEnd = "\r\n";
// The characters a raw print acts on inside a line: the extra files and the three print modes.
constexpr bool IsRawControl(char c) {
    // Bit n stands for character n, so 15 is found and 12, the form feed, passes as text. The test
    // u < 32 must come before the shift, which is undefined for 32 or more.
    constexpr uint32_t kControls = (1u << 7) | (1u << 14) | (1u << 15) | (1u << 16) | (1u << 18);
    auto u = static_cast<unsigned char>(c);
    return u < 32 && ((kControls >> u) & 1u) != 0;
}

std::string FileBytes(const std::string& name) {
    std::string bytes;
    // An empty or unreadable file gives an empty string, which callers take as the sign to use
    // their default.
    if (FileLength(name) <= 0 || ReadWholeFile(name, bytes) != 0) return {};
    return bytes;
}

// The port of a port number of master.job; "" and "0" mean LPT1.
std::string PortName(const std::string& number) {
    int n = StrToInt0(number);
    return "LPT" + std::to_string(n <= 0 ? 1 : n);
}

// A raw port open for one print: reports its own failure, once.
class tPortOutput {
public:
    bool Open(const std::string& port) {
        std::string where = PortSetting(port);
        if (where.empty()) {
            Messages().ShowMessage("Tiskárna "_cp + port + " není nastavena (chybí nastavení "_cp + port + ")");
            return false;
        }
        return Report(Raw.Open(port, where));
    }
    // Bytes gather here and go to the port in large writes.
    void Send(std::string_view bytes) {
        Pending.append(bytes);
        if (Pending.size() >= kSendBlock) Flush();
    }
    bool Close() {
        // What is left below kSendBlock goes out only here, so a print must end with Close. Its
        // outcome decides whether the print succeeded.
        Flush();
        return Report(Raw.Close());
    }

private:
    static constexpr std::size_t kSendBlock = 1 << 16;
    tRawPort Raw;
    std::string Pending;
    void Flush() {
        Raw.Write(Pending);
        Pending.clear();
    }
    bool Report(const tPrintOutcome& outcome) {
        if (!outcome.Done()) Messages().ShowMessage(outcome.Error);
        return outcome.Done();
    }
};

bool SendToPort(const std::string& port, const std::string& bytes) {
    tPortOutput out;
    if (!out.Open(port)) return false;
    out.Send(bytes);
    return out.Close();
}

// One raw print from its first line to the last.
class tRawPrint {
public:
    explicit tRawPrint(tPortOutput& out) : Out(out) {
        LeftMargin = std::max(0, gLeftMargin);
        TopLines = PrintTopLines();
        std::string accents = GetJobParam("DIAKTISK");
        // Must be set before the table below is filled, because ConvertAccents reads it. Upper
        // case makes "k" and "K" the same choice.
        AccentLetter = accents.empty() ? ' ' : UpperCz(accents.substr(0, 1))[0];
        // The definition is named by master.job: only a plain file name may reach the program folder.
        std::string printer = GetJobParam("TISKARNA");
        Codes = ReadPrinterCodes(PlainFileName(printer) ? printer : std::string());
        Copies = PrintRepeatCount();
        // Every conversion of a line is one byte for one byte: one table does them all.
        for (int b = 0; b < 256; ++b) {
            std::string converted = ConvertAccents(std::string(1, static_cast<char>(b)));
            // A conversion that does not give exactly one byte leaves the character unchanged.
            ByteMap[static_cast<std::size_t>(b)] = converted.size() == 1 ? converted[0] : static_cast<char>(b);
        }
        // Comes after the loop, which would otherwise write the semicolon's entry again.
        if (PrintCsvSemicolons()) ByteMap[';'] = ' ';
        // The modes 14, 15 and 18 land at indexes 0, 1 and 4. With a left margin of 6 they hold 3,
        // 12 and 6 blanks.
        for (int mode : {14, 15, 18}) Margins[static_cast<std::size_t>(mode - 14)] = MarginForDensity(mode, LeftMargin);
    }

    void Print(tPrintLines& lines) {
        Out.Send(Codes.Init);
        Mode = DensityMode();
        Out.Send(CodeOfMode(Mode));
        for (int i = 0; i < TopLines; ++i) Out.Send(kLineEnd);
        std::string line;
        while (lines.Next(line)) PrintLine(line);
        // PrintLine repeats a page only when the next one begins, so the last page needs this
        // call.
        RepeatPage();
        if (!GetJobParam("F10FF").empty()) Out.Send(std::string(1, kRawPrintingFormFeed));
    }

private:
    tPortOutput& Out;
    tPrinterCodes Codes;
    int LeftMargin = 0, TopLines = 0, Copies = 0, Mode = 18;
    char AccentLetter = ' ';
    std::array<char, 256> ByteMap{};
    std::array<std::string, 5> Margins;  // by mode - 14: elite, condensed, -, -, normal
    std::string Collected;               // the text of a line not yet sent
    std::vector<std::string> PageLines;

    // Mode must be 14, 15 or 18 here, or the index points at an unused entry or outside the array.
    // DensityMode and the control characters give no other value.
    const std::string& Margin() const { return Margins[static_cast<std::size_t>(Mode - 14)]; }

    const std::string& CodeOfMode(int mode) const {
        return mode == 14 ? Codes.Elit : mode == 15 ? Codes.Cond : Codes.Norm;
    }

    std::string ConvertAccents(const std::string& line) const {
        if (AccentLetter == 'K') return WinToKamenicky(line);
        if (AccentLetter == 'L') return MapUpperHalf(line);
        return StripAccents(line);
    }

    void PrintLine(std::string& line) {
        bool controls = false;
        for (char& c : line) {
            // The caller's line is changed in place, so the text kept for the copies is already
            // converted and RepeatPage must not convert it again.
            c = ByteMap[static_cast<unsigned char>(c)];
            controls |= IsRawControl(c);
        }
        // A leading form feed opens a new page. The copies of the page before it go out first, and
        // only then does this line join the emptied list.
        if (Copies > 0 && !line.empty() && line[0] == kRawPrintingFormFeed) RepeatPage();
        if (Copies > 0) PageLines.push_back(line);
        if (!controls) {
            SendLineEnd(line, false);
            return;
        }
        Collected.clear();
        bool pieceSent = false;
        std::size_t at = 0;
        // For "ab", character 15, "cd" in normal print: the normal margin and "ab" are sent, the
        // mode turns to 15 and its code follows. "cd" stays in Collected for SendLineEnd, which
        // adds no second margin.
        for (;;) {
            std::size_t control = at;
            while (control < line.size() && !IsRawControl(line[control])) ++control;
            Collected.append(line, at, control - at);
            if (control == line.size()) break;
            at = control + 1;
            char c = line[control];
            // The bytes of either extra file are sent at once, while the text before the character
            // may still wait in Collected and follow them.
            if (c == 7) {
                std::string extra = FileBytes("suple.txt");
                Out.Send(extra.empty() ? std::string(1, 7) : extra);
            } else if (c == 16) {
                Out.Send(FileBytes("smik.txt"));
            } else {
                // The margin has to go out before Mode changes, since its width belongs to the
                // mode the line began in.
                if (!pieceSent) Out.Send(Margin());
                pieceSent = true;
                Out.Send(Collected);
                Collected.clear();
                Mode = c;
                Out.Send(CodeOfMode(Mode));
            }
        }
        SendLineEnd(Collected, pieceSent);
    }

    // The rest of a line without its trailing blanks, after the margin when no piece of the line
    // went before it.
    void SendLineEnd(std::string_view rest, bool pieceSent) {
        // For a rest of blanks alone find_last_not_of gives npos, and adding 1 wraps it to 0, so
        // nothing is left. "a b" with two trailing blanks is cut to 3 characters.
        rest = rest.substr(0, rest.find_last_not_of(' ') + 1);
        if (!pieceSent) Out.Send(Margin());
        Out.Send(rest);
        Out.Send(kLineEnd);
        if (!rest.empty() && rest[0] == kRawPrintingFormFeed)
            for (int i = 0; i < TopLines; ++i) Out.Send(kLineEnd);
    }

    // The copies keep 7 and 16 as they stand and put the margin before the last piece of each
    // line, twice over in condensed print: the suite's printers are set up for that.
    void RepeatPage() {
        std::string margin(static_cast<std::size_t>(LeftMargin), ' ');
        for (int copy = 0; copy < Copies && !PageLines.empty(); ++copy) {
            // A page that begins with its own form feed already breaks from the one before. Any
            // other page, such as a first one without it, needs the break sent here.
            if (PageLines[0].empty() || PageLines[0][0] != kRawPrintingFormFeed) {
                Out.Send(std::string(1, kRawPrintingFormFeed));
                for (int i = 0; i < TopLines; ++i) Out.Send(kLineEnd);
            }
            for (const std::string& line : PageLines) {
                std::string collected;
                for (char c : line) {
                    if (c == 14 || c == 15 || c == 18) {
                        Out.Send(collected);
                        collected.clear();
                        Mode = c;
                        Out.Send(CodeOfMode(Mode));
                    } else {
                        collected += c;
                    }
                }
                std::string prefix = Mode == 15 ? margin + margin : margin;
                Out.Send(prefix + TrimRightBlanks(collected) + kLineEnd);
            }
        }
        // Also runs when the list was empty; the next page must start with no lines of this one.
        PageLines.clear();
    }
};

}  // namespace

std::string PortSetting(const std::string& port) { return InstallationSetting(port, ""); }

std::string ParseEscapeCodes(const std::string& text) {
    std::string bytes, digits;
    long number = 0;
    bool collecting = false, quote = false, hex = false, comment = false;
    // Ends one number and adds its low byte. Decimal digits win when there are some, otherwise the
    // hexadecimal value in number counts. The remainder keeps a long run of digits from
    // overflowing.
    auto flush = [&] {
        if (!digits.empty()) {
            number = 0;
            for (char d : digits)
                if (d >= '0' && d <= '9') number = (number * 10 + (d - '0')) % 1000000;
        }
        bytes += static_cast<char>(number % 256);
        digits.clear();
        number = 0;
        collecting = quote = hex = false;
    };
    // Traced on 27,"E": the comma ends 27, the quoted E adds the digits 69, and the closing quote
    // ends it, giving bytes 27 and 69. $1B gives 1 * 16 + 11 = 27. Separators become blanks, and a
    // blank with nothing collected adds no byte.
    for (char c : text) {
        if (c == '$') hex = true;
        if (c == '}') {
            comment = false;
            continue;
        }
        if (c == '{') comment = true;
        if (comment) continue;
        if (c == '"') quote = !quote;
        if (c == '#' || c == '$' || c == '"' || c == ',') c = ' ';
        if (c == ' ') {
            if (collecting) flush();
            continue;
        }
        collecting = true;
        // Taking 7 off turns "A" to "F" into 10 to 15, so hexadecimal letters must be upper case.
        if (hex) number = number * 16 + (c - 48 - (c > '9' ? 7 : 0));
        else if (quote) digits += std::to_string(static_cast<unsigned char>(c));
        else digits += c;
    }
    if (collecting) flush();
    return bytes;
}

tPrinterCodes ReadPrinterCodes(const std::string& printerName) {
    tPrinterCodes codes{"", std::string(1, 18), "\x1B" "M", std::string(1, 15)};
    if (printerName.empty()) return codes;
    std::string file = FileBytes(ProgPath("2\\" + printerName + ".dst"));
    if (file.size() < 3) return codes;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        // The last line may lack a line end; start then passes the file size and the loop stops.
        if (end == std::string::npos) end = file.size();
        std::string line = file.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string key = line.substr(0, 4);
        // The key fills positions 0 to 3, position 4 separates, and the codes start at 5. A known
        // key without codes sets its sequence to empty instead of keeping the default, and a later
        // line with the same key wins.
        std::string code = line.size() > 5 ? ParseEscapeCodes(line.substr(5, 250)) : std::string();
        if (key == "INIT") codes.Init = code;
        else if (key == "NORM") codes.Norm = code;
        else if (key == "ELIT") codes.Elit = code;
        else if (key == "COND") codes.Cond = code;
        start = end + 1;
    }
    return codes;
}

std::string MarginForDensity(int mode, int leftMargin) {
    // A left margin of 5 gives 10 blanks in mode 15, 2 in mode 14 by whole division, and 5
    // otherwise. It must not be negative, as the cast would make it a huge length.
    int margin = leftMargin;
    if (mode == 15) margin *= 2;
    else if (mode == 14) margin /= 2;
    return std::string(static_cast<std::size_t>(margin), ' ');
}

bool PrintReportLpt(tPrintLines& lines) {
    tPortOutput out;
    if (!out.Open(PortName(GetJobParam("LPT")))) return false;
    tRawPrint(out).Print(lines);
    // A failure found at the close also returns false, so the caller leaves the lines marked.
    return out.Close();
}

void PrintToSpoolFolder(tPrintLines& lines) {
    tPrintingWindow wait;
    std::string name;
    {
        // The counter is shared by the workstations of the data folder.
        tFileLock lock(DataPath("SPEEDPRN"), "W");
        // The lock covers both reading and storing the counter, or two workstations could take the
        // same number. It ends with this block, before the report is written. After 999 the count
        // goes on at 0.
        int number = StrToInt0(GetJobParam("SPEEDPRN")) + 1;
        if (number > 999) number = 0;
        std::string text = FormatPic("@@@", number);
        SetJobParam("SPEEDPRN", text);
        name = "c:\\printer\\print" + text + ".txt";
    }
    // The outside print program removes a file when it has printed it: a file still there is
    // a print not yet taken, and must not be overwritten.
    tHostFile file;
    // O_EXCL makes opening and testing for an existing file one step, so no other station can
    // create it in between.
    if (file.Open(name, O_WRONLY | O_CREAT | O_EXCL) != 0) {
        Messages().ShowWarning("Predešlý tisk není hotový"_cp);
        return;
    }
    std::string bytes, line;
    int64_t at = 0;
    int error = 0;
    auto flush = [&] {
        // After the first failure nothing more is written, but the lines are still read to the
        // end; that first error leads to the message.
        if (error == 0) error = file.WriteAt(bytes.data(), bytes.size(), at);
        at += static_cast<int64_t>(bytes.size());
        bytes.clear();
    };
    while (lines.Next(line)) {
        // Only the character set is converted: this file gets no margins, mode codes or top lines.
        bytes += WinToKamenicky(line) + kLineEnd;
        if (bytes.size() >= 65536) flush();
    }
    flush();
    if (error != 0) Messages().ShowMessage("Tisk do složky se nepodařil: "_cp + name);
}

void SendFormFeed() { SendToPort(PortName(GetJobParam("LPT")), std::string(1, kRawPrintingFormFeed)); }
void SendLineFeed() { SendToPort(PortName(GetJobParam("LPT")), kLineEnd); }

void SendPrinterInit() {
    // This command takes its port from gPrinterPort, not from the LPT parameter, and does nothing
    // when it lies outside 1 to 4.
    int port = gPrinterPort;
    if (port < 1 || port > 4) return;
    std::string bytes = FileBytes("suple.txt");
    SendToPort("LPT" + std::to_string(port), bytes.empty() ? std::string(1, 7) : bytes);
}
