#pragma once
// The object layer of a PDF written without cairo: numbered objects appended to the output as
// they are made, their offsets kept for the cross-reference table at the end, streams deflated.
// Only the offsets stay in memory, so a document of any length is written in constant memory.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef struct z_stream_s z_stream;

class tPdfObjectWriter {
public:
    // Receives the bytes in blocks; false stops the document with an error.
    using tWriter = std::function<bool(const unsigned char* bytes, unsigned int size)>;
    explicit tPdfObjectWriter(tWriter writer);
    ~tPdfObjectWriter();
    tPdfObjectWriter(const tPdfObjectWriter&) = delete;
    tPdfObjectWriter& operator=(const tPdfObjectWriter&) = delete;

    int Reserve();  // the number of an object that is written later
    void Object(int number, std::string_view body);
    int Object(std::string_view body);
    // A stream object: the data deflated, dictionary holds the entries besides the filter and
    // the length.
    void Stream(int number, std::string_view dictionary, std::string_view data);
    int Stream(std::string_view dictionary, std::string_view data);
    // The cross-reference table and the trailer; false when a write failed or an object that
    // was reserved was never written.
    bool Finish(int catalog, int info);

private:
    tWriter Writer;
    std::vector<uint64_t> Offsets{0};  // by object number; 0: not written (yet)
    uint64_t Written = 0;
    std::string Buffer;                // handed to the writer in large blocks
    std::string Deflated;
    z_stream* Deflater = nullptr;
    bool Failed = false;
    void Put(std::string_view bytes);
    void Flush();
    void Begin(int number);
    void Deflate(std::string_view data);
};

// A number as PDF writes it: fixed point, at most the given decimals, no trailing zeros.
void AppendPdfNumber(std::string& out, double value, int decimals = 3);
