#include "reports/report_files.h"

#include "framework/list_picture.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "reports/text_scrambler.h"
#include "runtime/background_writer.h"
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"
#include "runtime/settings.h"
#include "runtime/text_files.h"
#include "runtime/text_format.h"

#include <fcntl.h>

// A line file of the report, written through a buffer; a failed write throws tIoError. Full
// buffers are written behind, while the next lines are formatted; the last one by the close.
// Lines laid out elsewhere go in whole: their block's text is lent to the buffer, which writes
// pieces of it between its own lines without copying them.
class tReportTextFile {
public:
    // Creates or empties the file; 0 or the program's error number.
    int Create(const std::string& path) {
        Close();
        Path = path;
        Written = 0;
        return File.Open(path, O_WRONLY | O_CREAT | O_TRUNC);
    }

    bool IsOpen() const { return File.IsOpen(); }

    // The text, blanks up to width, and the line end.
    void WriteLine(std::string_view text, std::size_t width = 0) {
        std::string& buffer = Buffer.Text;
        buffer += text;
        if (text.size() < width) buffer.append(width - text.size(), ' ');
        buffer.push_back('\r');  // not a library copy of two bytes: a report has a million lines
        buffer.push_back('\n');
        // A lent block is written with the lines around it, once the next one comes.
        if (buffer.size() >= kFlushSize && !Lender) Flush();
    }

    // Lines from..to of block, its width the file's.
    void WriteLines(tReportBlock& block, std::size_t from, std::size_t to) {
        if (block.HoldsText()) {
            if (Lender) Flush();
            block.TakeText(Buffer.Lent);
            Lender = &block;
        }
        std::size_t record = block.LineWidth() + 2;
        Buffer.Inserts.push_back({Buffer.Text.size(), from * record, (to - from) * record});
    }

    void Close() {
        if (!File.IsOpen()) return;
        int error = Writer.Wait();
        if (error == 0) error = WriteBlockAt(File, Buffer, Written);
        Buffer.Clear();
        Lender = nullptr;
        if (int closeError = File.Close(); error == 0) error = closeError;
        if (error != 0) throw tIoError(error, Path);
    }

private:
    static constexpr std::size_t kFlushSize = 1024 * 1024;

    // The buffer comes back empty with the rooms of the one written before. A failed write is
    // raised at the next hand-over or at the close; the bytes of both blocks are gone then.
    void Flush() {
        std::size_t size = Buffer.Size();
        Lender = nullptr;
        if (int error = Writer.Write(File, Buffer, Written); error != 0) throw tIoError(error, Path);
        Written += static_cast<int64_t>(size);
    }

    tHostFile File;
    tBackgroundWriter Writer;  // after File: joined before the file closes
    std::string Path;
    tWriteBlock Buffer;
    const tReportBlock* Lender = nullptr;  // whose text Buffer.Lent holds
    int64_t Written = 0;
};

namespace {

void ShowCreateError(int code, const std::string& path) {
    Messages().ShowMessage("Err" + FormatPicD("### ", code) + path);
}

// The text after the last "\" of the name, for the CSV side file in XLS\.
std::string LastPathPart(const std::string& name) {
    return name.substr(name.find_last_of('\\') + 1);
}

}  // namespace

tReportFiles::tReportFiles()
    : Txt(std::make_unique<tReportTextFile>()), Csv(std::make_unique<tReportTextFile>()) {}

tReportFiles::~tReportFiles() = default;

void tReportFiles::OpenReport(const std::string& name, int width) {
    std::string plainName = name;
    ReportCsvOn = true;
    if (!plainName.empty() && plainName[0] == '*') {
        ReportCsvOn = false;
        plainName.erase(0, 1);
        MakeDirPath(plainName);
    }
    // Neither path is cut: a cut name would write a file ShowReport can never find.
    ReportName = plainName;
    ReportCsvPath = "XLS\\" + LastPathPart(plainName) + ".CSV";

    if (ReportCsvOn) {
        int code = Csv->Create(ReportCsvPath);
        if (code == kErrFolderMissing) {
            MakeDirPath(ReportCsvPath);
            code = Csv->Create(ReportCsvPath);
        }
        // Without a side file the report itself is still wanted; the user learns why the
        // spreadsheet copy is missing.
        if (code != 0) {
            ShowCreateError(code, ReportCsvPath);
            ReportCsvOn = false;
        }
    }

    std::string txtPath = ReportName + ".TXT";
    if (int code = Txt->Create(txtPath); code != 0) ShowCreateError(code, txtPath);

    ReportWidth = static_cast<uint8_t>(width);
    ReportPages = 0;
}

void tReportFiles::PrintLine(std::string_view line) {
    if (!line.empty() && line[0] == '\f') ++ReportPages;
    // The open has already told the user when the text file could not be created.
    if (!Txt->IsOpen()) return;
    std::size_t width = static_cast<std::size_t>(ReportWidth);
    line = FitReportLine(line, width, FittedLine);
    if (!gScrambleOutput) return Txt->WriteLine(line, width);
    std::string text(line);
    text.resize(width, ' ');
    Txt->WriteLine(ScrambleText(text, gScrambleKey));
}

void tReportFiles::PrintBlockLines(tReportBlock& block, std::size_t from, std::size_t to) {
    // Scrambled lines are scrambled here, one by one, as are lines of another width.
    bool whole = Txt->IsOpen() && !gScrambleOutput && block.LineWidth() == static_cast<std::size_t>(ReportWidth);
    if (!whole) return tReportOutput::PrintBlockLines(block, from, to);
    if (from == to) return;
    ReportPages += block.FormFeeds(from, to);
    Txt->WriteLines(block, from, to);
}

void tReportFiles::PrintCsvLine(const std::string& line) {
    if (ReportCsvOn) Csv->WriteLine(line);
}

void tReportFiles::CloseReport() {
    Txt->Close();
    if (ReportCsvOn) Csv->Close();
    if (FileLength(ReportCsvPath) < 1) DeleteFiles(ReportCsvPath);
    if (FileLength(ReportName + ".txt") < 1) {
        DeleteFiles(ReportName + ".txt");
        DeleteFiles(ReportName + ".txz");
    }
}

tReportFiles& TheReportFiles() {
    static tReportFiles files;
    return files;
}

void InstallReportFiles() {
    SetReportOutput(&TheReportFiles());
    // The pictures of the lists are scrambled like the reports, and unscrambled in memory.
    SetPictureUnscrambler([](std::string_view block) { return UnscrambleText(block, gScrambleKey); });
    SetPictureScrambler([](std::string_view block) { return ScrambleText(block, gScrambleKey); });
    SetLineScramblers([](std::string_view line) { return ScrambleText(line, gScrambleKey); },
                      [](std::string_view line) { return UnscrambleText(line, gScrambleKey); });
}
