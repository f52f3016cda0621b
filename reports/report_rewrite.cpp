#include "reports/report_rewrite.h"

#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kFlushAt = 1 << 20;

std::string WorkFileName(const std::string& host) {
    static std::atomic<unsigned> counter{0};
    std::size_t slash = host.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
    return folder + ".ravoro-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".wrk";
}

}  // namespace

tReportRewrite::tReportRewrite(const std::string& reportPath) : Report(reportPath) {
    TempHost = WorkFileName(MapHostPath(reportPath));
    Fd = ::open(TempHost.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (Fd < 0) throw tIoError(ErrorNumberOfLastCall(TempHost), TempHost);
    Buffer.reserve(kFlushAt + 4096);
}

tReportRewrite::~tReportRewrite() { Abandon(); }

void tReportRewrite::Abandon() noexcept {
    if (Fd < 0) return;
    ::close(Fd);
    Fd = -1;
    ::unlink(TempHost.c_str());
}

void tReportRewrite::Write(const std::string& bytes) {
    Buffer += bytes;
    if (Buffer.size() >= kFlushAt) Flush();
}

void tReportRewrite::CopyFrom(const tHostFile& source, int64_t offset, int64_t length) {
    Flush();
    off_t from = offset;
    while (length > 0) {
        ssize_t n = ::copy_file_range(source.Descriptor(), &from, Fd, nullptr, static_cast<std::size_t>(length), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Not available between these files: through the buffer instead.
            if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) break;
            CopyThroughBuffer(source, from, length);
            return;
        }
        length -= n;
    }
    if (length > 0) {
        int error = ErrorNumberOfLastCall(TempHost);
        Abandon();
        throw tIoError(error, TempHost);
    }
}

void tReportRewrite::CopyThroughBuffer(const tHostFile& source, int64_t offset, int64_t length) {
    std::string block(kFlushAt, '\0');
    while (length > 0) {
        std::size_t got = 0;
        std::size_t want = static_cast<std::size_t>(std::min<int64_t>(length, static_cast<int64_t>(block.size())));
        if (int error = source.ReadAt(block.data(), want, offset, got); error != 0 || got == 0) {
            Abandon();
            throw tIoError(error ? error : kErrReadPastEnd, TempHost);
        }
        Buffer.append(block, 0, got);
        Flush();
        offset += static_cast<int64_t>(got);
        length -= static_cast<int64_t>(got);
    }
}

void tReportRewrite::Flush() {
    for (std::size_t done = 0; done < Buffer.size();) {
        ssize_t n = ::write(Fd, Buffer.data() + done, Buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int error = n < 0 ? ErrorNumberOfLastCall(TempHost) : kErrWriteFailure;
            Abandon();
            throw tIoError(error, TempHost);
        }
        done += static_cast<std::size_t>(n);
    }
    Buffer.clear();
}

void tReportRewrite::Commit() {
    Flush();
    if (::fsync(Fd) != 0 || ::close(Fd) != 0) {
        int error = ErrorNumberOfLastCall(TempHost);
        Abandon();
        throw tIoError(error, TempHost);
    }
    Fd = -1;
    std::string reportHost = MapHostPath(Report);
    if (::rename(TempHost.c_str(), reportHost.c_str()) != 0) {
        int error = ErrorNumberOfLastCall(reportHost);
        ::unlink(TempHost.c_str());
        throw tIoError(error, Report);
    }
}
