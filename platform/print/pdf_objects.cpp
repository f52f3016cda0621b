/*
 * Writes a PDF object by object: Reserve hands out numbers, Begin notes the byte offset where an
 * object starts, and Finish turns the offsets into the cross-reference table. All bytes pass
 * through Put, which counts them and gives them to the writer in blocks. An error is remembered,
 * stops further writing and shows in Finish's result. Every reserved number must be written before
 * Finish.
 */
#include "platform/print/pdf_objects.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::size_t kBlock = 1 << 16;
constexpr std::string_view kHeader = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";

}  // namespace

void AppendPdfNumber(std::string& out, double value, int decimals) {
    char text[40];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    // Zeros go only after a decimal point, where the loop must stop: 100.00 becomes 100, while 100
    // printed without decimals keeps its zeros.
    if (decimals > 0) {
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
    }
    std::string_view number(text, static_cast<std::size_t>(end - text));
    // A small negative such as -0.001 at two decimals would end up as "-0".
    out += number == "-0" ? "0" : number;
}

tPdfObjectWriter::tPdfObjectWriter(tWriter writer) : Writer(std::move(writer)) {
    Deflater = new z_stream{};
    // The fastest level: page streams of a report are repetitive text, and the time of a long
    // print goes into making its bytes.
    if (deflateInit(Deflater, Z_BEST_SPEED) != Z_OK) Failed = true;
    Buffer.reserve(2 * kBlock);
    Put(kHeader);
}

tPdfObjectWriter::~tPdfObjectWriter() {
    deflateEnd(Deflater);
    delete Deflater;
}

int tPdfObjectWriter::Reserve() {
    // 0 marks an object not yet written; no real one starts there, as the header comes first.
    Offsets.push_back(0);
    return static_cast<int>(Offsets.size() - 1);
}

void tPdfObjectWriter::Put(std::string_view bytes) {
    Buffer += bytes;
    Written += bytes.size();
    if (Buffer.size() >= kBlock) Flush();
}

void tPdfObjectWriter::Flush() {
    if (!Failed && !Buffer.empty() &&
        !Writer(reinterpret_cast<const unsigned char*>(Buffer.data()), static_cast<unsigned int>(Buffer.size())))
        Failed = true;
    // Emptied after a failure too, so the buffer does not keep growing.
    Buffer.clear();
}

void tPdfObjectWriter::Begin(int number) {
    Offsets[static_cast<std::size_t>(number)] = Written;
    Put(std::to_string(number));
    Put(" 0 obj\n");
}

void tPdfObjectWriter::Object(int number, std::string_view body) {
    Begin(number);
    Put(body);
    Put("\nendobj\n");
}

int tPdfObjectWriter::Object(std::string_view body) {
    int number = Reserve();
    Object(number, body);
    return number;
}

void tPdfObjectWriter::Deflate(std::string_view data) {
    // Room for the worst case lets one deflate call finish the stream.
    Deflated.resize(deflateBound(Deflater, data.size()));
    Deflater->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    Deflater->avail_in = static_cast<uInt>(data.size());
    Deflater->next_out = reinterpret_cast<Bytef*>(Deflated.data());
    Deflater->avail_out = static_cast<uInt>(Deflated.size());
    if (deflate(Deflater, Z_FINISH) != Z_STREAM_END) Failed = true;
    Deflated.resize(Deflated.size() - Deflater->avail_out);
    deflateReset(Deflater);
}

void tPdfObjectWriter::Stream(int number, std::string_view dictionary, std::string_view data) {
    // Compressed first, because the length is written ahead of the data.
    Deflate(data);
    Begin(number);
    Put("<< ");
    Put(dictionary);
    Put(" /Filter /FlateDecode /Length ");
    Put(std::to_string(Deflated.size()));
    Put(" >>\nstream\n");
    Put(Deflated);
    Put("\nendstream\nendobj\n");
}

int tPdfObjectWriter::Stream(std::string_view dictionary, std::string_view data) {
    int number = Reserve();
    Stream(number, dictionary, data);
    return number;
}

bool tPdfObjectWriter::Finish(int catalog, int info) {
    // Taken before the table is put, as startxref must point at its first byte.
    uint64_t table = Written;
    Put("xref\n0 " + std::to_string(Offsets.size()) + "\n0000000000 65535 f \n");
    char entry[32];
    for (std::size_t i = 1; i < Offsets.size(); ++i) {
        // An offset must fit the table's ten digits.
        if (Offsets[i] == 0 || Offsets[i] > 9999999999ull) Failed = true;
        // Entries are exactly 20 bytes, line end included, so readers can jump to one by its
        // number.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(Offsets[i]));
        Put(entry);
    }
    Put("trailer\n<< /Size " + std::to_string(Offsets.size()) + " /Root " + std::to_string(catalog) +
        " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n");
    Flush();
    return !Failed;
}
