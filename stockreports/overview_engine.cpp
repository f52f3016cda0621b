#include "stockreports/overview_engine.h"

#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cmath>

namespace {

std::string Fitted(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

std::string Folded(const std::string& text) { return UpperCz(StripAccents(text)); }

// Group keys are a few bytes compared at every level of every line: a byte loop costs less
// than the library's comparison call.
bool SameKey(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k]) return false;
    return true;
}

}  // namespace

int AskOverviewPrintChoice(const std::string& thirdEntry) {
    int choice = PickFromList(35, 12, NoDialogCallback, " Tisk ",
                              {"Všech dokladů a součtů"_cp, "Pouze součty za skladové položky "_cp, thirdEntry});
    return choice >= 1 && choice <= 3 ? choice : 1;
}

tDocumentOverview::tDocumentOverview(std::string code, int width, const std::string& closing)
    : Code(std::move(code)), Width(width), Closing(closing.substr(0, 3)),
      RangeFrom(closing.size() > 3 ? closing.substr(3, 3) : "") {}

std::string tDocumentOverview::ItemFile() const {
    return Closing.empty() || ItemsFromSelection ? "=sk03v.wrk" : "skn3." + Closing;
}

std::string tDocumentOverview::ClosingText() const {
    return RangeFrom.empty() ? gSelectedClosingNo : RangeFrom + "-" + Closing;
}

std::string tDocumentOverview::DatesLine() const {
    auto date = [](const std::string& key) { return FormatDate6((GetJobParam(key + gUserCode) + "000000").substr(0, 6)); };
    std::string lead = Conversion ? Spaces(42) + "MJ: " + TrackedUnit + "   " : Spaces(57);
    return lead + "OD:" + date("SKDOD") + " DO:" + date("SKDDO") + "   Číslo uzávěrky: "_cp + ClosingText();
}

bool tDocumentOverview::AskConversion() {
    if (FileLength(DataPath(kGroupFile)) < 1) return false;
    if (!AskYesNo(35, 12, "Přejete si provést přepočet na zvolenou měrnou jednotku"_cp)) return false;
    std::string unit = Fitted(GetJobParam("SLMJ1"), 8) + Fitted(GetJobParam("SLMJ2"), 2);
    PromptText(35, 12, " Zadejte sledovanou měrnou jednotku: "_cp, unit);
    unit = Folded(Fitted(unit, 10));
    if (unit != Spaces(10)) unit = Fitted(unit.substr(unit.find_first_not_of(' ')), 10);
    SetJobParam("SLMJ1", unit.substr(0, 8));
    SetJobParam("SLMJ2", unit.substr(8, 2));
    tRecFile groups;
    OpenRecFile(groups, kGroupFile, "i", sizeof(tStockGroup));
    if (!groups.IsOpen()) {
        GroupsMissing = true;  // the open told the user; no report follows
        return false;
    }
    tStockGroup group;
    Groups.clear();
    while (!RecEof(groups)) {
        ScanRec(groups, &group);
        Groups.push_back(group);
    }
    CloseRecFile(groups);
    TrackedUnit = unit;
    Conversion = true;
    return true;
}

tOverviewItem tDocumentOverview::ItemFor(const std::string& warehouse, const std::string& itemNo) {
    tOverviewItem found;
    int32_t recNo = Items.Find(warehouse, itemNo);
    if (recNo == 0) {
        static const std::string missing = "NENÍ POLOŽKA        "_cp;
        found.Name = missing;
        return found;
    }
    tStockItem item = Items.Read(recNo);
    found.Found = true;
    found.Name = item.Name1.Get();
    found.Nomenclature = item.Nomenclature.Get();
    found.Unit = item.Unit.Get();
    found.Price = item.Price;
    found.SalesPrice1 = item.SalesPrice1;
    found.Group = item.Group.Get();
    return found;
}

tTrackedFactor tDocumentOverview::FactorFor(const std::string& warehouse, const std::string& itemNo) {
    tTrackedFactor factor;
    tOverviewItem item = ItemFor(warehouse, itemNo);
    if (!item.Found) return factor;
    factor.Group = item.Group;
    auto group = std::find_if(Groups.begin(), Groups.end(),
                              [&](const tStockGroup& g) { return g.Code.Get() == item.Group; });
    if (group == Groups.end()) return factor;
    factor.GroupName = group->Name.Get();
    for (int pair = 0; pair < 6; ++pair) {
        tGroupUnit unit = group->Units[pair];
        double f = unit.Factor;
        if (UpperCz(Fitted(unit.Unit.Get(), 10)) == TrackedUnit && f > 0.000009) {
            factor.Factor = f;
            break;
        }
    }
    return factor;
}

bool tDocumentOverview::KeptInMoney(const std::string& unit) const {
    if (unit != LastUnit) {
        LastUnit = unit;
        LastKeptInMoney = Folded(Fitted(unit, 3)) == MoneyUnit;
    }
    return LastKeptInMoney;
}

// The higher levels receive a rolled-up zero at most breaks; a kept sum plus zero is itself.
void tDocumentOverview::Add(int level, int figure, double x) {
    if (x != 0.0) SetSum(level, figure, Sum(level, figure) + x);
}

void tDocumentOverview::PrintHeading() {
    ++Page;
    PrintLine("\f");
    for (const std::string& line : Heading()) PrintLine(line.substr(0, static_cast<std::size_t>(Width)));
    Lines = HeadingCount;
}

void tDocumentOverview::Print(const std::string& line) {
    if (Page == 0 || Lines > gPageLines) PrintHeading();
    BeforeLine();
    if (line.size() <= static_cast<std::size_t>(Width)) {
        PrintLine(line);
    } else {
        PrintLine(line.substr(0, static_cast<std::size_t>(Width)));
    }
    ++Lines;
}

void tDocumentOverview::Break(int level, const tDocumentLine* next) {
    if (level > 1) Break(level - 1, next);
    CloseGroup(level, next);
    for (int k = 0; k < SumCount; ++k) {
        Add(level + 1, k, Sum(level, k));
        Sums[static_cast<std::size_t>(level)][static_cast<std::size_t>(k)] = 0;
    }
    if (!next) return;
    Keys[static_cast<std::size_t>(level)] = KeyOf(*next, level);
    AfterBreak(level, *next);
}

bool tDocumentOverview::OpenFiles() { return !NeedsItems || Items.Open(ItemFile(), "i"); }

void tDocumentOverview::Run() {
    tRecFile lines;
    OpenRecFile(lines, LinesFile, "i", sizeof(tDocumentLine));
    if (GroupsMissing || !lines.IsOpen() || !OpenFiles()) return;
    Keys.assign(static_cast<std::size_t>(Levels + 1), "");
    Sums.assign(static_cast<std::size_t>(Levels + 2), std::vector<double>(static_cast<std::size_t>(SumCount)));
    MoneyUnit = Folded(Fitted(gCurrency, 3));
    LastUnit.clear();
    LastKeptInMoney = MoneyUnit == "   ";  // the answer for the empty unit
    OpenReport(Code, Width);
    Start();
    bool first = true;
    while (!RecEof(lines)) {
        ScanRec(lines, &Current);
        if (first) {
            first = false;
            for (int level = 1; level <= Levels; ++level) Keys[static_cast<std::size_t>(level)] = KeyOf(Current, level);
            FirstLine(Current);
        } else {
            for (int level = Levels; level >= 1; --level)
                if (!SameKey(KeyOf(Current, level), Keys[static_cast<std::size_t>(level)])) {
                    Break(level, &Current);
                    break;
                }
        }
        Line(Current);
    }
    // An empty selection (documents without rows) gives an empty report.
    if (!first) {
        Final = true;
        Break(Levels, nullptr);
        GrandTotal();
    }
    CloseRecFile(lines);
    DeleteFiles(DataPath(kDocumentLinesFile));
    Items.Close();
    CloseReport();
    Finished();
    ShowReport(Code);
}
