/*
 * Builds the new content of a report in a work file and then swaps it in: the constructor creates
 * the work file, Write and CopyFrom append to it in call order, and Commit comes last. Error codes
 * become tIoError with the report's path.
 */
#include "reports/report_rewrite.h"

#include "platform/io_error.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int64_t kCopyBlock = 1 << 20;

}  // namespace

tReportRewrite::tReportRewrite(const std::string& reportPath) : Report(reportPath) {
    if (int error = Work.Create(reportPath)) throw tIoError(error, reportPath);
}

void tReportRewrite::Write(const std::string& bytes) {
    if (int error = Work.Append(bytes)) throw tIoError(error, Report);
}

void tReportRewrite::CopyFrom(const tHostFile& source, int64_t offset, int64_t length) {
    std::vector<char> block(static_cast<std::size_t>(std::min(length, kCopyBlock)));
    while (length > 0) {
        std::size_t got = 0;
        std::size_t want = static_cast<std::size_t>(std::min<int64_t>(length, static_cast<int64_t>(block.size())));
        if (int error = source.ReadAt(block.data(), want, offset, got)) throw tIoError(error, Report);
        // No bytes while some are still wanted means the source ended early; without this throw
        // the loop would not end.
        if (got == 0) throw tIoError(kErrReadPastEnd, Report);
        if (int error = Work.Append(block.data(), got)) throw tIoError(error, Report);
        offset += static_cast<int64_t>(got);
        length -= static_cast<int64_t>(got);
    }
}

void tReportRewrite::Commit() {
    if (int error = Work.Commit()) throw tIoError(error, Report);
}
