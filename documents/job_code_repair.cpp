/*
 * Rewrites job codes in a header file held whole in memory. The settings name the movement kind,
 * the warehouse and the prefix; each header is tested against them by one function, and the bytes
 * go back to disk through a replacement file only when at least one job has changed.
 */
#include "documents/job_code_repair.h"

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <cstring>

tJobRewrite JobRewriteSettings() {
    tJobRewrite rewrite;
    rewrite.Kind = InstallationSetting("JobRewriteKind", "151");
    rewrite.Warehouse = InstallationSetting("JobRewriteWarehouse", "41600");
    rewrite.Prefix = (InstallationSetting("JobRewritePrefix", "A00  ") + "     ").substr(0, 5);
    return rewrite;
}

std::string JobRewriteCaption(const tJobRewrite& rewrite) {
    return "Úprava zakázky DP"_cp + rewrite.Kind + " SK" + rewrite.Warehouse;
}

bool RewrittenJob(const tDocHeader& header, const tJobRewrite& rewrite, std::string& job) {
    if (header.MovementKind.Get() != rewrite.Kind || header.Warehouse.Get() != rewrite.Warehouse) return false;
    std::string old = (header.Job.Get() + std::string(10, ' ')).substr(0, 10);
    // The first four characters must be a number as it is written without leading zeros.
    std::string start = old.substr(0, 4);
    if (RemoveSpaces(start) != RemoveSpaces(FormatPicD("###@", StrToInt0(start)))) return false;
    // The fifth character is dropped along with the number: "1234567890" with the prefix "A00  "
    // becomes "A00  67890", which no longer begins with a number, so a second run leaves it.
    job = rewrite.Prefix + old.substr(5, 5);
    return true;
}

int RewriteJobCodes(const std::string& path, const tJobRewrite& rewrite) {
    std::string bytes;
    if (int error = ReadWholeFile(path, bytes)) throw tIoError(error, path);
    int changed = 0;
    // A tail shorter than one header is not examined, but it stays in the bytes and is written
    // back as it was.
    for (std::size_t at = 0; at + sizeof(tDocHeader) <= bytes.size(); at += sizeof(tDocHeader)) {
        tDocHeader header;
        std::memcpy(&header, bytes.data() + at, sizeof header);
        std::string job;
        if (!RewrittenJob(header, rewrite, job)) continue;
        header.Job.Set(job);
        std::memcpy(bytes.data() + at, &header, sizeof header);
        ++changed;
    }
    if (changed == 0) return 0;
    tReplacementFile out;
    int error = out.Create(path);
    if (error == 0) error = out.Append(bytes);
    if (error == 0) error = out.Commit();
    if (error) throw tIoError(error, path);
    return changed;
}
