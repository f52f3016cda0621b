#pragma once
// A report rewritten as a whole (a line inserted or deleted, line lengths repaired, a file
// converted) goes through a private work file beside it, created exclusively, which then takes
// the report's place. Two viewers, or two workstations sharing a folder, never write into one
// work file, and a crash leaves the old report or the whole new one. The work file is removed
// when the rewrite is abandoned or fails.
#include <cstdint>
#include <string>

class tHostFile;

class tReportRewrite {
public:
    // reportPath is a program path; the work file lies in the same folder. Throws tIoError when
    // the work file cannot be created.
    explicit tReportRewrite(const std::string& reportPath);
    ~tReportRewrite();
    tReportRewrite(const tReportRewrite&) = delete;
    tReportRewrite& operator=(const tReportRewrite&) = delete;

    void Write(const std::string& bytes);  // buffered; throws tIoError
    // length bytes of the open source from offset, copied by the kernel; throws tIoError.
    void CopyFrom(const tHostFile& source, int64_t offset, int64_t length);
    // Flushes, syncs and puts the work file in the report's place; throws tIoError.
    void Commit();

private:
    std::string Report, TempHost;
    std::string Buffer;
    int Fd = -1;
    void Flush();
    void CopyThroughBuffer(const tHostFile& source, int64_t offset, int64_t length);
    void Abandon() noexcept;
};
