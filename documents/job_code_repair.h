#pragma once
// The repair of the job codes of posted headers: in the headers of one movement kind and one
// warehouse (installation settings), a job that begins with a number written without leading
// zeros gets a fixed prefix in place of its first five characters. The file is rewritten whole
// through a temporary that takes its place at once, so a crash leaves the old file; the caller
// holds the file exclusively and the posting lock, so nobody writes it meanwhile.
#include "documents/document_records.h"

#include <string>

struct tJobRewrite {
    std::string Kind;       // movement kind, "151" as shipped
    std::string Warehouse;  // "41600"
    std::string Prefix;     // five characters, "A00  "
};
// From the installation settings JobRewriteKind, JobRewriteWarehouse and JobRewritePrefix.
tJobRewrite JobRewriteSettings();
// The popup entry's caption: "Úprava zakázky DP151 SK41600".
std::string JobRewriteCaption(const tJobRewrite& rewrite);

// The header's new job; false when the header is not rewritten.
bool RewrittenJob(const tDocHeader& header, const tJobRewrite& rewrite, std::string& job);

// Rewrites the header file at path (a host-mapped program path); the number of headers changed.
// Nothing is written when none matches. I/O errors throw tIoError; the file is then unchanged.
int RewriteJobCodes(const std::string& path, const tJobRewrite& rewrite);
