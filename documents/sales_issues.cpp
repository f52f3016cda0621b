/*
 * Turns recorded sale lines into a file of summed issue lines and drives the making of issue
 * documents from it. CreateIssuesFromSales passes its guards, holds a file lock, then has
 * CollectSalesIssueLines fill the line file that the generator and the report work from. The
 * collecting step reads all source lines into memory, and tSalesCollection filters them by day,
 * sorts them by a text key and writes one line per group. The mode string chooses the source, the
 * key and whether a date window is offered, so the three modes share one path.
 */
#include "documents/sales_issues.h"

#include "documents/document_generator.h"
#include "documents/generated_posting.h"
#include "documents/generated_report.h"
#include "documents/issue_line.h"
#include "documents/source_lines.h"
#include "documents/summed_groups.h"
#include "documents/waiting_set_origin.h"
#include "framework/dialog_results.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"

#include <cstring>
#include <optional>

namespace {

constexpr const char* kSalesFile = "skvy.dta";
constexpr const char* kRetailFile = "ob09.wrk";
constexpr const char* kOutsideWindowFile = "=skvya.wrk";
constexpr std::size_t kKeyLength = 45;
// Key characters past the 39th are stored but play no part in the order.
constexpr std::size_t kComparedKey = 39;

#pragma pack(push, 1)
// Packed so that no padding slips in: the sort is told sizeof of this record, and the assertion
// below stops the build if the line's layout changes.
struct tSalesSortRecord {  // 153 bytes
    tIssueLine Line;
    CStr<kKeyLength> Key;
};
#pragma pack(pop)
static_assert(sizeof(tSalesSortRecord) == 153);

// Both bounds belong to the window. They are kept year first so that comparing them as text
// compares them as days.
struct tDateWindow {
    std::string From, To;  // YYMMDD
};

// The date key: the sale's day, then the sale, then the item: one invoice's lines of one item
// meet. The short key puts every line of an item together.
std::string SortKey(const tIssueLine& line, bool dateKey) {
    if (!dateKey) return line.Warehouse.Get() + line.CostCentre.Get() + line.ItemNo.Get();
    return SwapDate6(line.Date.Get()) + line.OutsideDocNo.Get() + line.Warehouse.Get() + line.CostCentre.Get() +
           line.Job.Get() + line.ItemNo.Get();
}

// With the date key the sale number, cost centre and job must agree too, while the day itself is
// not compared. Without it lines of different sales merge.
bool SameGroup(const tIssueLine& a, const tIssueLine& b, bool dateKey) {
    bool same = a.Warehouse.Get() == b.Warehouse.Get() && a.ItemNo.Get() == b.ItemNo.Get();
    if (dateKey)
        same = same && a.CostCentre.Get() == b.CostCentre.Get() && a.OutsideDocNo.Get() == b.OutsideDocNo.Get() &&
               a.Job.Get() == b.Job.Get();
    return same;
}

// YYMMDD as DD.MM.YY, the zero date too.
std::string DottedDate(const std::string& yymmdd) {
    std::string d = SwapDate6(yymmdd);
    // Padding to six characters keeps the substr calls below within the string if the date comes
    // back shorter.
    d.resize(6, ' ');
    return d.substr(0, 2) + "." + d.substr(2, 2) + "." + d.substr(4, 2);
}

// The window from the user: false on Esc. A window from no date (the zero date offered) starts
// before every sale; its end needs a date.
bool AskDateWindow(tDateWindow& window) {
    if (!PromptFields(35, 12, NoDialogCallback, "Zadejte hranice datumu pro výběr"_cp,
                      {"Datum [DDMMRR]  od", "000000", "Datum [DDMMRR]  do", "311219"},
                      {1, {2, tDateCheck::Needed}}))
        return false;
    std::string from = TypedDate6(gAnswers[0]);
    // "000000" is not above any date written in digits, so the lower bound then excludes nothing.
    window.From = TrimRightBlanks(from).empty() ? "000000" : SwapDate6(from);
    window.To = SwapDate6(TypedDate6(gAnswers[1]));
    return true;
}

// Run does all the work through the sort's callbacks: the input side drops lines outside the
// window and adds keys, the output side sums neighbours of one group.
class tSalesCollection {
public:
    tSalesCollection(std::vector<tIssueLine> lines, std::optional<tDateWindow> window, bool dateKey)
        : Lines(std::move(lines)), Window(std::move(window)), DateKey(dateKey) {}

    // 0 or the sort's error.
    int32_t Run() {
        tRecFile out, outside;
        OpenRecFile(out, kIssueLineFile, "o", sizeof(tIssueLine));
        if (Window) OpenRecFile(outside, kOutsideWindowFile, "o", sizeof(tIssueLine));
        tSrtRecord sort;
        // The callbacks capture the local files by reference, so both files are closed only after
        // RunSort has returned.
        sort.SortInput = [&] {
            for (const tIssueLine& line : Lines) {
                std::string date = SwapDate6(line.Date.Get());
                // For a window 191201 to 191231 a sale of 311219 becomes 191231 and is kept, while
                // 010120 becomes 200101 and goes to the outside file.
                if (Window && (date < Window->From || date > Window->To)) {
                    WriteRec(outside, &line);
                    continue;
                }
                tSalesSortRecord record{line, {}};
                record.Key.Set(SortKey(line, DateKey));
                sort.SortPut(&record);
                ++Inside;
            }
        };
        sort.SortLess = [](const void* a, const void* b) {
            const auto* first = static_cast<const tSalesSortRecord*>(a);
            const auto* second = static_cast<const tSalesSortRecord*>(b);
            return CompareKeys(*first, *second) < 0;
        };
        sort.SortOutput = [&] { WriteGroups(sort, out); };
        int32_t status = sort.RunSort(sizeof(tSalesSortRecord));
        CloseRecFile(out);
        if (outside.IsOpen()) CloseRecFile(outside);
        return status;
    }
    // Counts lines before summing, so it can be above zero while the output file stays empty.
    int Inside = 0;

private:
    // The first 39 characters of the keys as texts.
    static int CompareKeys(const tSalesSortRecord& a, const tSalesSortRecord& b) {
        std::string x = a.Key.Get().substr(0, kComparedKey), y = b.Key.Get().substr(0, kComparedKey);
        return x.compare(y);
    }
    void WriteGroups(tSrtRecord& sort, tRecFile& out) {
        TakeSummedGroups<tSalesSortRecord>(
            sort, [](const tSalesSortRecord& r) { return double(r.Line.Quantity); },
            [this](const tSalesSortRecord& a, const tSalesSortRecord& b) { return SameGroup(a.Line, b.Line, DateKey); },
            [&](tSalesSortRecord& first, double sum) {
                // A sale of 5 and a return of -5 in one group sum to 0 and leave no line; a blank
                // item number is dropped as well.
                if (sum == 0 || first.Line.ItemNo.Get() == Spaces(9)) return;
                // The group's first line stands for all of it: only the quantity is replaced, the
                // other fields stay as that line had them.
                first.Line.Quantity = sum;
                WriteRec(out, &first.Line);
            });
    }

    std::vector<tIssueLine> Lines;
    std::optional<tDateWindow> Window;
    bool DateKey;
};

}  // namespace

bool CollectSalesIssueLines(const std::string& mode) {
    std::string source = mode == "MOPR" ? kRetailFile : kSalesFile;
    // The retail link reads another file, so an empty sales file must not stop it.
    if (FileLength(DataPath(kSalesFile)) < 1 && mode != "MOPR") {
        ShowWarning("Žádné prodeje pro vytvoření výdejek"_cp);
        return false;
    }
    std::optional<tDateWindow> window;
    if (mode.empty()) {
        if (AskYesNo(35, 12, "Přejete si vybírat prodeje pro výdej podle data prodeje"_cp)) {
            window.emplace();
            if (!AskDateWindow(*window)) return false;
        } else {
            // Without a window no line is set aside, so a file left by an earlier windowed run
            // must not remain.
            DeleteFiles(DataPath(kOutsideWindowFile));
        }
    }
    std::vector<tIssueLine> lines;
    if (!ReadSourceLines(source, lines)) return false;
    // Taken before the lines are moved away below. It counts every line read, those outside the
    // window included.
    int32_t records = static_cast<int32_t>(lines.size());
    tSalesCollection collection(std::move(lines), window, mode.empty());
    // Any nonzero status means the output may be partial, so it is deleted before it can be used.
    if (int32_t status = collection.Run()) {
        WriteProtocol("Třízení prodejů skončilo chybou "_cp + FormatPic("###", status));
        DeleteFiles(DataPath(kIssueLineFile));
        return false;
    }
    // Only a warning: the function still returns true, and CreateIssuesFromSales stops at the
    // empty line file.
    if (window && collection.Inside == 0)
        ShowWarning("V zadaném rozmezí datumů "_cp + DottedDate(window->From) + " - " + DottedDate(window->To) +
                    " nenaleny prodeje");
    if (mode == "MOPR") SetJobParam("SKMOPR", "A");
    if (mode != "U") NoteLineSource({source, records, window ? window->From : "", window ? window->To : ""});
    return true;
}

void CreateIssuesFromSales() {
    RecoverGeneratedPosting();
    if (!PostingGuardPasses(false, true)) return;
    gSelectedClosingNo = gCurrentClosingNo;
    if (!GetJobParamIn(DataPath(""), "SK03").empty()) {
        ShowWarning("Nedokončena aktualizace skladových položek - dokončete"_cp);
        return;
    }
    // The lock object lives to the end of the function, so it spans collecting, generating and
    // printing.
    tFileLock store(DataPath("SKxxx.DTA"), "W");
    if (!CollectSalesIssueLines(gRetailMode ? "MOPR" : "")) return;
    // Also reached when sales exist but every group summed to zero.
    if (FileLength(DataPath(kIssueLineFile)) < 1) {
        ShowWarning("Nulový prodej -> nelze vytvořit výdejky"_cp);
        WriteProtocol("Nulový prodej -> nelze vytvořit výdejky"_cp);
        return;
    }
    if (!GenerateIssueDocuments()) return;
    PrintGeneratedDocuments();
    // The size test must come first, since a mask of five characters or fewer has no sixth one to
    // read.
    if (gDataEntryMask.size() > 5 && gDataEntryMask[5] == '-') DeleteFiles(DataPath(kWaitingHeaderFile));
}
