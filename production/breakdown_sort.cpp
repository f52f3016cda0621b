/*
 * Sorts issue lines through the merge sort with a key built once for each line: the line is
 * wrapped with its key on input, compared by the key alone and unwrapped on output. The file
 * version feeds the sort from the breakdown and writes the result in blocks. Afterwards it deletes
 * the breakdown on success, or the unfinished output on failure.
 */
#include "production/breakdown_sort.h"

#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/block_writer.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kBreakdownFile = "=rm03.wrk";

#pragma pack(push, 1)
struct tKeyedLine {  // 128 bytes: the line and its key
    tIssueLine Line;
    CStr<20> Key;
};
#pragma pack(pop)
// 107 bytes of line, one length byte and 20 key characters. The sort knows the record only by this
// size and the key's offset, so the layout has to stay packed.
static_assert(sizeof(tKeyedLine) == 128);

// The stored characters of a counted string at its place in the line, appended.
template <std::size_t N>
void AppendStored(char*& to, const CStr<N>& text) {
    // A length byte above N, as in a damaged record, is capped so that the copy stays inside the
    // field.
    std::size_t length = std::min<std::size_t>(text.Len, N);
    std::memcpy(to, text.Data, length);
    to += length;
}

// Warehouse "100", item "12345" and reference "000012" give the key "10012345000012" with length
// 14.
void MakeKey(tKeyedLine& record) {
    // 5 + 9 + 6 characters at most: the cuts to 14 and 20 never take anything away.
    char key[20];
    char* end = key;
    AppendStored(end, record.Line.Warehouse);
    AppendStored(end, record.Line.ItemNo);
    AppendStored(end, record.Line.Reference);
    record.Key.Set(std::string_view(key, static_cast<std::size_t>(end - key)));
}

}  // namespace

int32_t SortIssueLinesByItemAndPlan(const std::function<void(const tIssueLineSink& put)>& feed,
                                    const tIssueLineSink& take) {
    tSrtRecord sort;
    sort.SortInput = [&] {
        feed([&](const tIssueLine& line) {
            tKeyedLine record{line, {}};
            MakeKey(record);
            sort.SortPut(&record);
        });
    };
    sort.SortLess = tCountedKeyLess{static_cast<int32_t>(offsetof(tKeyedLine, Key)), 20};
    sort.SortOutput = [&] {
        while (!sort.SortDone()) take(static_cast<const tKeyedLine*>(sort.SortTake())->Line);
    };
    return sort.RunSort(sizeof(tKeyedLine));
}

void SortBreakdownByItem() {
    tRecFile in, out;
    OpenRecFile(in, kBreakdownFile, "i", sizeof(tIssueLine));
    if (!in.IsOpen()) return;
    OpenRecFile(out, kBreakdownLineFile, "o", sizeof(tIssueLine));
    if (!out.IsOpen()) return CloseRecFile(in);
    int32_t status = 0;
    {
        // The inner block ends the writer and the wait window before the files are closed and
        // before a warning can appear.
        tWaitWindowShown wait(" Třídím rozpis podle skladů a položek"_cp);
        tBlockWriter<tIssueLine> sorted(out);
        status = SortIssueLinesByItemAndPlan(
            [&](const tIssueLineSink& put) {
                while (!RecEof(in)) put(*static_cast<const tIssueLine*>(ScanRecInPlace(in)));
            },
            [&](const tIssueLine& line) { sorted.Add(line); });
        // Writes the last, partly filled block: of 5000 lines Add has written 4096 and 904 are
        // still waiting here. After an error they are dropped, as the output is deleted anyway.
        if (status == 0) sorted.Flush();
    }
    CloseRecFile(in);
    CloseRecFile(out);
    if (status == 0) return DeleteFiles(DataPath(kBreakdownFile));
    // A part of the sorted lines must not reach the comparison or the issue documents.
    DeleteFiles(DataPath(kBreakdownLineFile));
    ShowWarning("Třízení skončilo chybou "_cp + FormatPic("###", status));
}
