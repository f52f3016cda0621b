/*
 * Gathers pages into one PDF, or raw bytes for a port, and hands the result to lp or leaves it in
 * a file. tPrintJob opens its file and document at the first page, and the document writes into
 * Spool through a callback; Finish completes and flushes the PDF and passes Spool to SendToSpooler
 * unless a PDF file was the target. tRawPort goes through Open, Write and Close, and bytes for a
 * queue wait in a temporary file until Close sends them. Failures come back as a tPrintOutcome
 * with a text in code page 1250.
 */
#include "platform/print/print_job.h"

#include "platform/codepage.h"
#include "platform/process.h"
#include "platform/print/text_pdf.h"

#include <cerrno>
#include <cstring>

namespace {

std::string SystemError(int error) { return Utf8ToCp1250(std::strerror(error)); }

std::string PrinterLabel(const std::string& queue) {
    return queue.empty() ? "výchozí tiskárna"_cp : queue;
}

tPrintOutcome Failed(const std::string& printer, const std::string& reason) {
    return {"Tisk se nepodařil, tiskárna "_cp + printer + ": " + reason};
}

}  // namespace

std::string PdfFileChoice() { return "PDF soubor"; }

// An empty name passes, because SendToSpooler then leaves out -d and lp picks its default.
bool IsSafeQueueName(const std::string& queue) {
    if (!queue.empty() && queue[0] == '-') return false;
    // Unsigned, since as a plain char a letter above 127 could be negative and be refused as a
    // control character.
    for (unsigned char c : queue)
        if (c < 32 || c == 127) return false;
    return true;
}

tPrintOutcome SendToSpooler(const std::string& queue, const std::string& title, bool raw, FILE* input,
                            const std::string& label) {
    std::string printer = label.empty() ? PrinterLabel(queue) : label;
    if (!IsSafeQueueName(queue)) return Failed(printer, "neplatný název tiskárny"_cp);
    std::vector<std::string> argv = {"lp"};
    if (!queue.empty()) argv.insert(argv.end(), {"-d", Cp1250ToUtf8(queue)});
    if (raw) argv.insert(argv.end(), {"-o", "raw"});
    if (!title.empty()) argv.insert(argv.end(), {"-t", Cp1250ToUtf8(title)});
    // The input has just been written and stands at its end; without the rewind lp would be given
    // nothing.
    std::rewind(input);
    tProgramRun run = RunProgramWithInput(argv, [&](const tInputWriter& write) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, input)) > 0)
            if (!write(buffer, n)) return;
    });
    if (run.StartError != 0)
        return Failed(printer, Utf8ToCp1250("program lp nelze spustit (") +
                                               SystemError(run.StartError) + ")");
    if (run.ExitStatus != 0)
        return Failed(printer, "program lp skončil s chybou "_cp + std::to_string(run.ExitStatus));
    // Even with exit status 0 the print counts as lost when lp did not take all of the input.
    if (!run.InputTaken) return Failed(printer, "program lp nepřevzal celý tisk"_cp);
    return {};
}

tPrintJob::tPrintJob(tPrintTarget target) : Target(std::move(target)) {}

bool tPrintJob::Start() {
    // A repeated call gives the first result: a failed open is not tried again, later pages are
    // dropped and Finish reports the error.
    if (Document || !OpenError.empty()) return Document != nullptr;
    Spool = Target.PdfFile.empty() ? std::tmpfile() : std::fopen(Target.PdfFile.c_str(), "wb+");
    if (!Spool) {
        OpenError = SystemError(errno);
        return false;
    }
    auto writer = [this](const unsigned char* bytes, unsigned int size) {
        return std::fwrite(bytes, 1, size, Spool) == size;
    };
    // When Open gives null, the cairo document below takes over with its own copy of the writer.
    if (!TextFonts.empty()) Document = tTextPdfDocument::Open(TextFonts, writer);
    if (!Document) Document = std::make_unique<tPdfDocument>(writer);
    return true;
}

tPrintJob::~tPrintJob() {
    // The document goes first, because its writer uses Spool, which must not be closed under it.
    Document.reset();
    if (Spool) std::fclose(Spool);
}

void tPrintJob::PrintPage(const tPrintPage& page) {
    if (Start()) Document->PrintPage(page);
}

tPrintOutcome tPrintJob::Finish() {
    std::string printer = Target.PdfFile.empty() ? PrinterLabel(Target.Queue) : Utf8ToCp1250(Target.PdfFile);
    if (!OpenError.empty()) return Failed(printer, OpenError);
    if (!Document) return {};
    bool written = Document->Finish();
    // Buffered bytes may fail to reach the disk only now, so the flush counts as part of writing
    // and comes before the spooler.
    written = written && std::fflush(Spool) == 0;
    if (!written) return Failed(printer, SystemError(errno ? errno : EIO));
    if (!Target.PdfFile.empty()) return {};
    return SendToSpooler(Target.Queue, Target.Title, false, Spool);
}

tRawPort::~tRawPort() {
    if (Out) std::fclose(Out);
}

tPrintOutcome tRawPort::Open(const std::string& name, const std::string& where) {
    Name = name;
    WriteError = 0;
    ToSpooler = where.rfind("lp:", 0) == 0;
    // "lp:laser" gives the queue "laser", and a bare "lp:" the empty name, which means the default
    // queue.
    Queue = ToSpooler ? where.substr(3) : std::string();
    if (ToSpooler && !IsSafeQueueName(Queue)) return Failed(name, "neplatný název tiskárny "_cp + Queue);
    Out = ToSpooler ? std::tmpfile() : std::fopen(Cp1250ToUtf8(where).c_str(), "wb");
    if (!Out) return Failed(name, SystemError(errno));
    // A long report goes out in large writes; a device still gets every byte at the close.
    std::setvbuf(Out, nullptr, _IOFBF, 1 << 20);
    return {};
}

void tRawPort::Write(const std::string& bytes) {
    // After the first error further bytes are dropped, and the error waits in WriteError for
    // Close.
    if (!Out || WriteError) return;
    // Zero in WriteError means no error, so EIO stands in when errno was left at 0.
    if (std::fwrite(bytes.data(), 1, bytes.size(), Out) != bytes.size()) WriteError = errno ? errno : EIO;
}

tPrintOutcome tRawPort::Close() {
    if (!Out) return {};
    if (!WriteError && std::fflush(Out) != 0) WriteError = errno ? errno : EIO;
    tPrintOutcome outcome;
    if (WriteError) outcome = Failed(Name, SystemError(WriteError));
    else if (ToSpooler) outcome = SendToSpooler(Queue, Name, true, Out, Name + " (" + Queue + ")");
    // Closed after the spooler has read the file. A failing close matters for a path, where it can
    // mean lost bytes; for a queue the temporary file has done its work.
    if (std::fclose(Out) != 0 && outcome.Done() && !ToSpooler) outcome = Failed(Name, SystemError(errno));
    Out = nullptr;
    return outcome;
}
