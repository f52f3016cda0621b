#pragma once
// Where a print goes. A page print becomes one PDF, sent as one job to the system spooler
// (`lp`, by argument vector, the PDF on its standard input) or written to a PDF file. Raw output
// goes to a device or file path, or as bytes to a raw spooler queue. A failure is reported to
// the caller with a text for the user, so that a lost print never passes as printed.
#include "platform/print/pdf_document.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The name the print dialog offers for printing into a PDF file instead of on a printer.
std::string PdfFileChoice();

// A queue name travels to the spooler as one argument; one that could read as an option or
// that holds control characters is refused.
bool IsSafeQueueName(const std::string& queue);

struct tPrintTarget {
    std::string Queue;     // the spooler queue; empty: the spooler's default
    std::string PdfFile;   // a host path: the PDF goes there instead of the spooler
    std::string Title;     // the job's name in the spooler
};

// The result of a print: empty Error when the print was done.
struct tPrintOutcome {
    std::string Error;  // code page 1250, names the printer
    bool Done() const { return Error.empty(); }
};

class tPrintJob : public tPageSink {
public:
    explicit tPrintJob(tPrintTarget target);
    ~tPrintJob() override;
    tPrintJob(const tPrintJob&) = delete;
    tPrintJob& operator=(const tPrintJob&) = delete;

    // Before the first page: every page of the job holds text runs only, in these monospace
    // fonts. Such a PDF is written directly, many times faster than through cairo, unless a
    // font's face cannot be embedded; then cairo makes it as any other.
    void DeclareTextPages(std::vector<tPrintFont> fonts) { TextFonts = std::move(fonts); }
    void PrintPage(const tPrintPage& page) override;
    // Ends the document and hands it over. A job without pages sends and writes nothing.
    tPrintOutcome Finish();
    int Pages() const { return Document ? Document->PageCount() : 0; }

private:
    tPrintTarget Target;
    FILE* Spool = nullptr;  // the PDF being made: an unlinked temporary file, or the PDF file
    std::vector<tPrintFont> TextFonts;
    std::unique_ptr<tPdfOutput> Document;
    std::string OpenError;
    bool Start();  // at the first page
};

// Raw bytes to a port: a device or file path (created or truncated, as a printer port is
// opened), or "lp:QUEUE" for the spooler's raw queue.
class tRawPort {
public:
    tRawPort() = default;
    ~tRawPort();
    tRawPort(const tRawPort&) = delete;
    tRawPort& operator=(const tRawPort&) = delete;

    // name is the port's name for messages, where its setting.
    tPrintOutcome Open(const std::string& name, const std::string& where);
    void Write(const std::string& bytes);
    tPrintOutcome Close();  // a write error, or the spooler's refusal, comes here

private:
    std::string Name, Queue;
    FILE* Out = nullptr;
    bool ToSpooler = false;
    int WriteError = 0;
};

// Runs lp for the queue with the whole of input on its standard input; a failure names the
// printer as label says (the queue when empty).
tPrintOutcome SendToSpooler(const std::string& queue, const std::string& title, bool raw, FILE* input,
                            const std::string& label = {});
