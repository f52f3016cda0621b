#include "production/request_plans.h"

#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "production/plan_records.h"
#include "production/request_records.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "runtime/whole_file.h"

#include <cstring>
#include <optional>

namespace {

constexpr int kRowsPerPlan = 200;
constexpr int kPlansPerDay = 100;   // the sequence has two places
constexpr int kLastDayNumber = 9999;  // and the day number four
constexpr int kMaxCustomers = 20;
const std::string kAnyCustomer = "*****";
// A sort record: the request, then its selection key as a counted string.
constexpr std::size_t kRequestPlansRecord = sizeof(tProductionRequest);
constexpr int32_t kRequestPlansSortRecord = static_cast<int32_t>(kRequestPlansRecord + 1 + kRequestKeyLength);

// Days since 31.12.2004 of a YYMMDD date.
int DayNumber(const std::string& date) { return DateToDays(SwapDate6(date)) - DateToDays("311204"); }
std::string Shown(const std::string& date) { return FormatDate6(SwapDate6(date)); }

bool Blank(const std::string& text) { return TrimRightBlanks(text).empty(); }

std::string PlanNumber(int day, int sequence) { return FormatPic("@@@@", day) + FormatPic("@@", sequence); }

void DeleteWorkFiles() {
    for (const char* file : {kNewPlanHeaderFile, kNewPlanRowFile, kPlannedRequestsFile}) DeleteFiles(DataPath(file));
}

// Synced: the new plans and the requests they plan are what the merge into the plan files and
// the marks on the requests take, and a start after a power cut finishes those marks from them.
int RequestPlansWriteWorkFile(const char* name, const std::string& bytes) {
    tReplacementFile file;
    int error = file.Create(DataPath(name));
    if (error == 0) error = file.Append(bytes);
    if (error == 0) error = file.Commit();
    return error;
}

// The plans of the selected requests in key order, built in memory; written only when whole.
class tPlanBuilder {
public:
    explicit tPlanBuilder(int32_t firstRow) : NextRow(firstRow) {}

    // False when the day of the request needs more plans than numbers can hold.
    bool Add(const tProductionRequest& request);
    // The last request and plan, when no day was overfull.
    void Finish();
    int Selected = 0;
    std::string OverfullDay;  // YYMMDD
    std::string Headers, Rows, Requests;

private:
    std::optional<tProductionRequest> Current;
    std::string PlanNo, Name;
    int Day = 0, Sequence = 0, PlanRows = 0;
    int32_t NextRow;

    void StartPlan(const std::string& date);
    void WriteHeader();
    bool WriteCurrent();
};

void tPlanBuilder::StartPlan(const std::string& date) {
    Day = DayNumber(date);
    Sequence = 0;
    PlanNo = PlanNumber(Day, Sequence);
    Name = PlanName(date);
}

void tPlanBuilder::WriteHeader() {
    tPlanHeader header{};
    header.PlanNo.Set(PlanNo);
    header.Name.Set(Name);
    header.RowCount = static_cast<uint16_t>(PlanRows);
    header.FirstRow = NextRow;
    Headers.append(reinterpret_cast<const char*>(&header), sizeof header);
    NextRow += PlanRows;
    PlanRows = 0;
}

bool tPlanBuilder::WriteCurrent() {
    if (Sequence >= kPlansPerDay) {
        OverfullDay = Current->IntoProduction.Get();
        return false;
    }
    Current->Plan.Set(PlanNo);
    Requests.append(reinterpret_cast<const char*>(&*Current), kRequestPlansRecord);
    tPlanRow row{};
    row.Warehouse = Current->Warehouse;
    row.Product = Current->Product;
    row.Quantity = Current->Quantity;
    row.CostCentre = Current->CostCentre;
    row.Job = Current->Order;
    Rows.append(reinterpret_cast<const char*>(&row), sizeof row);
    ++PlanRows;
    return true;
}

bool tPlanBuilder::Add(const tProductionRequest& request) {
    ++Selected;
    if (!Current) {
        Current = request;
        StartPlan(request.IntoProduction.Get());
        return true;
    }
    // One row for the requests of one key; the others are marked through the key.
    if (SelectionKey(request) == SelectionKey(*Current)) {
        Current->Quantity = RoundQuantity(static_cast<double>(Current->Quantity) + static_cast<double>(request.Quantity));
        return true;
    }
    if (!WriteCurrent()) return false;
    if (PlanRows == kRowsPerPlan) {
        WriteHeader();
        PlanNo = PlanNumber(Day, ++Sequence);
    }
    if (request.IntoProduction.Get() != Current->IntoProduction.Get()) {
        // A day that filled its last plan exactly leaves an empty plan behind it, as the plan
        // numbers of the days have always been given; one past the last number is left out.
        if (Sequence < kPlansPerDay) WriteHeader();
        StartPlan(request.IntoProduction.Get());
    }
    Current = request;
    return true;
}

void tPlanBuilder::Finish() {
    if (Current && WriteCurrent()) WriteHeader();
}

// The day numbers of the span as plan numbers, or the refusal.
bool SpanFitsPlanNumbers(const tPlanSelection& selection) {
    for (const std::string& date : {selection.First, selection.Last}) {
        int day = DayNumber(date);
        if (day >= 0 && day <= kLastDayNumber) continue;
        ShowWarning("Datum "_cp + Shown(date) + " nelze převést na číslo plánu"_cp);
        return false;
    }
    return true;
}

bool IsSelected(const tProductionRequest& request, const tPlanSelection& selection) {
    std::string into = request.IntoProduction.Get();
    return static_cast<double>(request.Quantity) != 0 && !Blank(into) && !(into < selection.First) &&
           !(into > selection.Last) && Blank(request.Produced.Get()) &&
           RequestCustomerSelected(request.CustomerNo, selection.Customers);
}

// The selected requests through the merge sort into the builder; 0 or the sort's error. A
// requests file that cannot be read whole is its own fault, raised as the program's I/O error.
int SortIntoBuilder(const tPlanSelection& selection, tPlanBuilder& builder) {
    std::vector<tProductionRequest> requests;
    {
        std::string path = DataPath(kRequestFile);
        tFileLock shared(path, "");
        std::size_t size = 0;
        if (int error = ReadWholeRecords(path, requests, size)) throw tIoError(error, kRequestFile);
    }
    tSrtRecord sort;
    std::vector<uint8_t> record(static_cast<std::size_t>(kRequestPlansSortRecord));
    bool overfull = false;
    sort.SortInput = [&] {
        for (const tProductionRequest& request : requests) {
            if (!IsSelected(request, selection)) continue;
            std::memcpy(record.data(), &request, kRequestPlansRecord);
            PutCountedString(record.data() + kRequestPlansRecord, kRequestKeyLength, SelectionKey(request));
            sort.SortPut(record.data());
        }
        requests.clear();
        requests.shrink_to_fit();
    };
    sort.SortLess = tCountedKeyLess{static_cast<int32_t>(kRequestPlansRecord), static_cast<int32_t>(kRequestKeyLength)};
    sort.SortOutput = [&] {
        while (!sort.SortDone()) {
            sort.SortGet(record.data());
            tProductionRequest request;
            std::memcpy(&request, record.data(), kRequestPlansRecord);
            if (!overfull) overfull = !builder.Add(request);
        }
        if (!overfull) builder.Finish();
    };
    tWaitWindowShown wait(" Třídím požadavky na výrobu"_cp);
    try {
        return sort.RunSort(kRequestPlansSortRecord);
    } catch (const tIoError& error) {
        return error.Code;
    }
}

std::string AskDay(const std::string& label, const std::string& proposed, bool& answered) {
    std::string text = proposed;
    answered = PromptText(10, 10, label, text);
    return text;
}

// The span of days as YYMMDD; false when the user left a question.
bool AskSpan(tPlanSelection& selection) {
    std::string today = WorkDate();
    for (;;) {
        bool answered = false;
        std::string first = AskDay(" Zadejte datum zadání do výroby [DD.MM.RR], OD kterého vytvářet plány "_cp,
                                   "01" + today.substr(2), answered);
        if (!answered) return false;
        std::string last = AskDay(" Zadejte datum zadání do výroby [DD.MM.RR], DO kterého vytvářet plány "_cp, today, answered);
        if (!answered) return false;
        selection.First = SwapDate6(TypedDate6(first));
        selection.Last = SwapDate6(TypedDate6(last));
        if (Blank(selection.First) || Blank(selection.Last)) {
            ShowWarning("Chybný datum "_cp + (Blank(selection.First) ? first : last) + " (DD.MM.RR)");
            continue;
        }
        if (!(selection.Last < selection.First)) return true;
        ShowWarning("Datum OD "_cp + Shown(selection.First) + " je větší než datum DO"_cp + Shown(selection.Last));
    }
}

// The customers chosen ("*****" ends the choice); false when the user left a question.
bool AskCustomers(std::vector<std::string>& entries) {
    for (int n = 1; n <= kMaxCustomers; ++n) {
        std::string entry = kAnyCustomer;
        if (!PromptText(10, 10, "Zadejte "_cp + IntToStrW(n, 2) + ". vybr. firmu [Enter -> konec vyběru]"_cp, entry))
            return false;
        entry = TrimRightBlanks(entry.substr(0, 5));
        entry = Spaces(static_cast<int>(5 - entry.size())) + entry;
        if (entry == kAnyCustomer) break;
        entries.push_back(entry);
    }
    return true;
}

}  // namespace

std::string PlanName(const std::string& date) {
    static const char* const kWeekdays[] = {"Pondělí"_utf8, "Úterý"_utf8, "Středa"_utf8, "Čtvrtek"_utf8,
                                            "Pátek"_utf8,   "Sobota",      "Neděle"_utf8};
    // Day 0 of the day count, 30.12.1899, was a Saturday.
    int weekday = (DateToDays(SwapDate6(date)) + 5) % 7;
    std::string name = Shown(date) + "  " + Utf8ToCp1250(kWeekdays[weekday]);
    name.resize(20, ' ');
    return name;
}

bool RequestCustomerSelected(int customer, const std::vector<std::string>& entries) {
    if (entries.empty()) return true;
    std::string number = IntToStrW(customer, 5);
    for (const std::string& entry : entries) {
        bool matches = entry.size() == number.size();
        for (std::size_t i = 0; matches && i < number.size(); ++i) matches = entry[i] == '*' || entry[i] == number[i];
        if (matches) return true;
    }
    return false;
}

void RemovePlanWorkFileLeftovers() {
    for (const char* file : {kNewPlanHeaderFile, kNewPlanRowFile, kPlannedRequestsFile})
        RemoveReplacementLeftovers(DataPath(file));
}

void BuildPlansFromRequests(const tPlanSelection& selection) {
    DeleteWorkFiles();
    if (!SpanFitsPlanNumbers(selection)) return;
    tPlanBuilder builder(static_cast<int32_t>(std::max<int64_t>(FileLength(DataPath(kPlanRowFile)), 0) /
                                              static_cast<int64_t>(sizeof(tPlanRow))));
    if (int status = SortIntoBuilder(selection, builder)) {
        ShowWarning("Třízení skončilo chybou "_cp + FormatPic("###", status));
        return;
    }
    if (!builder.OverfullDay.empty()) {
        ShowWarning("Pro den "_cp + Shown(builder.OverfullDay) + " více než 100 plánů -> nelze vytvořit plány"_cp);
        return;
    }
    int error = RequestPlansWriteWorkFile(kNewPlanHeaderFile, builder.Headers);
    if (error == 0) error = RequestPlansWriteWorkFile(kNewPlanRowFile, builder.Rows);
    if (error == 0) error = RequestPlansWriteWorkFile(kPlannedRequestsFile, builder.Requests);
    if (error) {
        DeleteWorkFiles();
        throw tIoError(error, kPlannedRequestsFile);
    }
    if (builder.Selected == 0) {
        Messages().ShowMessage("V požadadovaném intervalu "_cp + SwapDate6(selection.First) + "-" + SwapDate6(selection.Last) +
                               " nenalezeny požadavky na výrobu"_cp);
        return;
    }
    SetJobParam("PLOD", FormatPic("@@@@", DayNumber(selection.First)) + "00");
    SetJobParam("PLDO", FormatPic("@@@@", DayNumber(selection.Last)) + "99");
    SetJobParamIn(DataPath(""), "PL20", "A");
    Messages().ShowMessage("Hotovo");
}

void CreatePlansFromRequests() {
    std::string path = DataPath(kRequestFile);
    if (!LockHolder(path).empty()) {
        ShowWarning("Probíhá aktualizace požadavků na výrobu -> nelze provést"_cp);
        return;
    }
    if (FileLength(path) < static_cast<int64_t>(kRequestPlansRecord)) {
        ShowWarning("Žádné požadavky na výrobu"_cp);
        return;
    }
    // Nothing is written before the questions are answered: leaving one changes no file or key.
    tPlanSelection selection;
    if (!AskSpan(selection)) return;
    if (!SpanFitsPlanNumbers(selection)) return DeleteWorkFiles();
    ShowWarning("Čísla plánů budou v rozsahu "_cp + FormatPic("@@@@", DayNumber(selection.First)) + "00 až "_cp +
                FormatPic("@@@@", DayNumber(selection.Last)) + "99");
    if (!AskCustomers(selection.Customers)) return;
    SetJobParam("PLOD", "");
    SetJobParam("PLDO", "");
    BuildPlansFromRequests(selection);
}
