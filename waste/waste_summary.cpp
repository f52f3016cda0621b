/*
 * Turns the waste movements into summary records by two passes of one sort routine. The first
 * orders the movements by waste code and handling code and feeds them to a level writer, which
 * writes a detail per movement and totals at each change of code. Totals are known only after
 * their details, so their keys say where they belong and the second pass moves them there.
 */
#include "waste/waste_summary.h"

#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "waste/waste_records.h"
#include "waste/waste_text.h"

#include <array>
#include <cstring>
#include <functional>

namespace {

constexpr int kQuantities = 9;
using tQuantities = std::array<double, kQuantities>;

void Add(tQuantities& to, const tQuantities& from) {
    for (int i = 0; i < kQuantities; ++i) to[i] += from[i];
}

// The level writer: one output record whose movement keeps the last detail written.
class tSummaryOutput {
public:
    explicit tSummaryOutput(tReplacementFile& target) : Target(target) {}
    void Record(const tWasteMovement& m);
    void End() { WasteCodeBreak("", ""); }
    int Error() const { return WriteError; }

private:
    void Write(const std::string& key, const tQuantities& q);
    void HandlingBreak(const std::string& nextHandling);
    void WasteCodeBreak(const std::string& nextCode, const std::string& nextHandling);

    tReplacementFile& Target;
    // Totals do not set Movement, so they carry that of the last detail in their group, from which
    // the report takes waste code and direction.
    tWasteSummary Out{};
    tQuantities Handling{}, WasteCode{};
    std::string CurrentCode, CurrentHandling;
    bool Started = false;
    int WriteError = 0;
};

void tSummaryOutput::Write(const std::string& key, const tQuantities& q) {
    Out.Key.Set(key);
    for (int i = 0; i < kQuantities; ++i) Out.Quantities[i] = q[i];
    if (WriteError == 0) WriteError = Target.Append(&Out, sizeof Out);
}

// The subtotal goes out under the old handling code and is added to the waste code sums before it
// is cleared; otherwise those sums would lose the group.
void tSummaryOutput::HandlingBreak(const std::string& nextHandling) {
    Write(CurrentCode + "1" + CurrentHandling + "2", Handling);
    Add(WasteCode, Handling);
    Handling = {};
    CurrentHandling = nextHandling;
}

// The open handling group is closed first, since that completes WasteCode. Head and tail then
// carry the same sums.
void tSummaryOutput::WasteCodeBreak(const std::string& nextCode, const std::string& nextHandling) {
    HandlingBreak(nextHandling);
    Write(CurrentCode + "0" + "    " + "1", WasteCode);
    Write(CurrentCode + "2" + "AN5 " + "4", WasteCode);
    WasteCode = {};
    CurrentCode = nextCode;
}

void tSummaryOutput::Record(const tWasteMovement& m) {
    std::string code = m.WasteCode.Get(), handling = Fit(m.Job.Get(), 4);
    if (!Started) {
        CurrentCode = code;
        CurrentHandling = handling;
        Started = true;
    }
    // A change of code also sets CurrentHandling, so the next test does not fire again for this
    // record. Both breaks must run before Out.Movement is replaced, or totals would carry a
    // movement of the next group.
    if (code != CurrentCode) WasteCodeBreak(code, handling);
    if (handling != CurrentHandling) HandlingBreak(handling);
    tQuantities detail{};
    double quantity = m.Quantity;
    char movementClass = Fit(m.Kind.Get(), 1)[0];
    // Index of the category's receipts, with its issues one further: an issue under A goes to 2
    // and 4, a receipt under C to 1 and 7.
    int category = handling[0] == 'A' ? 3 : handling[0] == 'B' ? 5 : handling[0] == 'C' ? 7 : 0;
    if (movementClass == '0') {
        detail[0] = quantity;
    } else if (movementClass == '1' || movementClass == '2') {
        int issue = movementClass == '2' ? 1 : 0;
        detail[1 + issue] = quantity;
        if (category != 0) detail[category + issue] = quantity;
    }
    // Class 0 carries the stock after the movements, and the opening is worked back from it: a
    // state of 500, a receipt of 300 and an issue of 100 add 500, -300 and 100, so the code opens
    // with 300.
    detail[0] = detail[0] - detail[1] + detail[2];
    Out.Movement = m;
    Write(code + "1" + handling + "3", detail);
    Add(Handling, detail);
}

// Runs one sort of summary records from source into target through tReplacementFile; the input
// fills the sort, the output takes each record in order.
bool SortSummary(const char* source, const char* target, int sourceSize,
                 const std::function<void(tSrtRecord&, const void*)>& put,
                 const std::function<int(tSrtRecord&, tReplacementFile&)>& output) {
    tRecFile input;
    OpenRecFile(input, source, "I", sourceSize);
    if (!input.IsOpen()) return false;
    tReplacementFile out;
    int status = out.Create(DataPath(target));
    tSrtRecord sort;
    int outputError = 0;
    sort.SortInput = [&] {
        int count = input.RecCount;
        MainFormControls().ShowProgress("Vstup do třízení   počet položek: "_cp + IntToStrW(count, 7), count);
        for (int n = 1; !RecEof(input); ++n) {
            put(sort, ScanRecInPlace(input));
            if (n % 100 == 0) MainFormControls().SetProgress(n);
        }
    };
    // Compares the 45-character key at offset 0, so Key must stay the first field of
    // tWasteSummary.
    sort.SortLess = tCountedKeyLess{0, 45};
    sort.SortOutput = [&] {
        int count = sort.Count();
        MainFormControls().ShowProgress("Výstup ze třízení   počet položek: "_cp + IntToStrW(count, 7), count);
        outputError = output(sort, out);
        MainFormControls().HideProgress();
    };
    if (status == 0) status = sort.RunSort(sizeof(tWasteSummary));
    CloseRecFile(input);
    MainFormControls().HideProgress();
    // The output callback returns nothing, so its error comes back through outputError; the first
    // error skips the remaining steps.
    if (status == 0) status = outputError;
    if (status == 0) status = out.Flush();
    if (status == 0) status = out.CommitWorkFile();
    if (status == 0) return true;
    out.Discard();
    ShowWarning("Chyba pri sortu");
    return false;
}

}  // namespace

bool SummarizeWasteMovements() {
    // The key here is just code and handling, enough for grouping; the quantities stay zero until
    // the level writer fills them.
    auto put = [](tSrtRecord& sort, const void* bytes) {
        tWasteSummary record{};
        std::memcpy(&record.Movement, bytes, sizeof record.Movement);
        record.Key.Set(record.Movement.WasteCode.Get() + Fit(record.Movement.Job.Get(), 4));
        sort.SortPut(&record);
    };
    auto output = [](tSrtRecord& sort, tReplacementFile& out) {
        tSummaryOutput levels(out);
        bool any = false;
        for (int n = 1; !sort.SortDone(); ++n) {
            const auto& record = *static_cast<const tWasteSummary*>(sort.SortTake());
            levels.Record(record.Movement);
            any = true;
            if (n % 100 == 0) MainFormControls().SetProgress(n);
        }
        // Without this test an empty input would still produce a subtotal, a head and a tail.
        if (any) levels.End();
        return levels.Error();
    };
    return SortSummary(kWasteMovementFile, kWasteSummaryFile, sizeof(tWasteMovement), put, output);
}

// The records already have their final keys and pass through unchanged, so SummarizeWasteMovements
// must have succeeded first.
bool ResortWasteSummary() {
    auto put = [](tSrtRecord& sort, const void* bytes) { sort.SortPut(bytes); };
    auto output = [](tSrtRecord& sort, tReplacementFile& out) {
        int error = 0;
        while (!sort.SortDone() && error == 0) error = out.Append(sort.SortTake(), sizeof(tWasteSummary));
        return error;
    };
    return SortSummary(kWasteSummaryReadFile, kSortedWasteSummaryFile, sizeof(tWasteSummary), put, output);
}
