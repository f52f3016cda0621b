#pragma once
// A report rewritten as a whole (a line inserted or deleted, line lengths repaired, a file
// converted, an archive split) goes through the program's replacement file beside it: two
// viewers, or two workstations sharing a folder, never write into one work file, and a crash
// leaves the old report or the whole new one. Errors throw the program's I/O error, and the
// work file goes with the object unless Commit put it in place.
#include "runtime/host_file.h"

#include <cstdint>
#include <string>

class tReportRewrite {
public:
    explicit tReportRewrite(const std::string& reportPath);  // throws tIoError

    void Write(const std::string& bytes);  // gathered into large blocks
    // length bytes of the open source from offset, as they are stored.
    void CopyFrom(const tHostFile& source, int64_t offset, int64_t length);
    void Commit();  // the new content takes the report's place

private:
    std::string Report;
    tReplacementFile Work;
};
