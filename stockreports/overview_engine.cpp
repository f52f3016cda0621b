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
#include "runtime/short_text.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// How often the pass looks whether a step of lines behind it can be freed.
constexpr int32_t kLinesPerFreeing = 4096;

std::string OverviewEngineFitted(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

std::string Folded(const std::string& text) { return UpperCz(StripAccents(text)); }

// The first and the last sizeof(T) of n bytes, which overlap and so cover them all.
const char* BytesOf(const tDocumentLine& line) { return reinterpret_cast<const char*>(&line); }

// The 16 bytes from a key field's start, which the line holds for every key field (checked when
// the fields are set up).
void Load16(const tDocumentLine& line, std::size_t offset, uint64_t (&words)[2]) {
    std::memcpy(words, BytesOf(line) + offset, sizeof words);
}

// The first n (up to 16) of 16 bytes set in a mask of two words.
void FirstBytes(uint64_t n, uint64_t (&mask)[2]) {
    auto upTo = [](uint64_t bytes) { return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1; };
    mask[0] = upTo(std::min<uint64_t>(n, 8));
    mask[1] = upTo(n > 8 ? n - 8 : 0);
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

const std::string& tDocumentOverview::DatesLine() {
    if (!Dates.empty()) return Dates;
    // A bound the selection did not set (a key unset or blank) is left out, its room kept: a
    // label over blanks or "00.00.00" would read as a date that limited the documents.
    auto bound = [](const char* label, const std::string& key) -> std::string {
        std::string date = GetJobParam(key + gUserCode).substr(0, 6);
        if (TrimRightBlanks(date).empty()) return Spaces(std::string_view(label).size() + 8);
        return label + FormatDate6((date + "000000").substr(0, 6));
    };
    std::string lead = Conversion ? Spaces(42) + "MJ: " + TrackedUnit + "   " : Spaces(57);
    Dates = lead + bound("OD:", "SKDOD") + bound(" DO:", "SKDDO") + "   Číslo uzávěrky: "_cp + ClosingText();
    return Dates;
}

bool tDocumentOverview::AskConversion() {
    if (FileLength(DataPath(kGroupFile)) < 1) return false;
    if (!AskYesNo(35, 12, "Přejete si provést přepočet na zvolenou měrnou jednotku"_cp)) return false;
    std::string unit = OverviewEngineFitted(GetJobParam("SLMJ1"), 8) + OverviewEngineFitted(GetJobParam("SLMJ2"), 2);
    PromptText(35, 12, " Zadejte sledovanou měrnou jednotku: "_cp, unit);
    unit = Folded(OverviewEngineFitted(unit, 10));
    if (unit != Spaces(10)) unit = OverviewEngineFitted(unit.substr(unit.find_first_not_of(' ')), 10);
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
        if (UpperCz(OverviewEngineFitted(unit.Unit.Get(), 10)) == TrackedUnit && f > 0.000009) {
            factor.Factor = f;
            break;
        }
    }
    return factor;
}

bool tDocumentOverview::KeptInMoney(const std::string& unit) const {
    if (unit != LastUnit) {
        LastUnit = unit;
        LastKeptInMoney = Folded(OverviewEngineFitted(unit, 3)) == MoneyUnit;
    }
    return LastKeptInMoney;
}

void tDocumentOverview::PrintHeading() {
    ++Page;
    if (InHand) Current = *InHand;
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

// The groups from the deepest up to level close in turn, each rolled up and keyed from next.
void tDocumentOverview::Break(int level, const tDocumentLine* next) {
    for (int closing = 1; closing <= level; ++closing) {
        bool quiet = Seen[static_cast<std::size_t>(closing)].Field.Quiet;
        if (!quiet) CloseGroup(closing, next);
        RollUp(closing);
        if (!next) continue;
        KeepField(*next, closing);
        if (quiet) continue;
        Keys[static_cast<std::size_t>(closing)].assign(KeyOf(*next, closing));
        AfterBreak(closing, *next);
    }
}

// A field that fits the 16 bytes read from its start inside the line is compared as bytes.
void tDocumentOverview::SetUpFields() {
    Seen.assign(static_cast<std::size_t>(Levels + 1), {});
    for (int level = 1; level <= Levels; ++level) {
        tKeyField field = KeyField(level);
        tSeenField& seen = Seen[static_cast<std::size_t>(level)];
        if (field.Size == 0 || field.Size > 16 || field.Offset + 16 > sizeof(tDocumentLine)) continue;
        seen.Field = field;
        FirstBytes(field.Size, seen.Mask);
    }
}

// The highest level whose key the line changes, 0 for none. A key field holding the bytes of a
// line whose key was the level's key holds that key too; a quiet level's key is the field's
// text, read as FieldKey reads it (a length byte above the capacity reads as the capacity).
// Inline into the pass, its one caller, which asks it at every line.
[[gnu::always_inline]] inline int tDocumentOverview::ChangedLevel(const tDocumentLine& line) {
    for (int level = Levels; level >= 1; --level) {
        tSeenField& seen = Seen[static_cast<std::size_t>(level)];
        uint64_t words[2], mask[2];
        Load16(line, seen.Field.Offset, words);
        uint64_t diff0 = words[0] ^ seen.Bytes[0], diff1 = words[1] ^ seen.Bytes[1];
        if (seen.Field.Size != 0 && ((diff0 & seen.Mask[0]) | (diff1 & seen.Mask[1])) == 0) continue;
        bool same;
        if (seen.Field.Quiet) {
            uint64_t capacity = seen.Field.Size - 1;
            uint64_t length = std::min<uint64_t>(words[0] & 0xFF, capacity);
            FirstBytes(1 + length, mask);
            same = length == std::min<uint64_t>(seen.Bytes[0] & 0xFF, capacity) &&
                   ((diff0 & mask[0] & ~uint64_t{0xFF}) | (diff1 & mask[1])) == 0;
        } else {
            same = SameText(KeyOf(line, level), Keys[static_cast<std::size_t>(level)]);
        }
        if (!same) return level;
        seen.Bytes[0] = words[0];
        seen.Bytes[1] = words[1];
    }
    return 0;
}

void tDocumentOverview::KeepField(const tDocumentLine& line, int level) {
    tSeenField& seen = Seen[static_cast<std::size_t>(level)];
    Load16(line, seen.Field.Offset, seen.Bytes);
}

bool tDocumentOverview::OpenFiles() { return !NeedsItems || Items.Open(ItemFile(), "i"); }

void tDocumentOverview::Pass(tRecFile& lines, tHeldContent* content) {
    bool first = true;
    while (!RecEof(lines)) {
        const tDocumentLine& line = *static_cast<const tDocumentLine*>(ScanRecInPlace(lines));
        InHand = &line;
        if (first) {
            first = false;
            for (int level = 1; level <= Levels; ++level) {
                Keys[static_cast<std::size_t>(level)].assign(KeyOf(line, level));
                KeepField(line, level);
            }
            FirstLine(line);
        } else {
            int level = ChangedLevel(line);
            if (level == 1 && Seen[1].Field.Quiet) {
                // Break(1, &line) where it comes at nearly every line: the quiet item level only
                // rolls up and keeps the line's field.
                RollUp(1);
                KeepField(line, 1);
            } else if (level > 0) {
                Break(level, &line);
            }
        }
        Line(line);
        if (content && lines.RecNo % kLinesPerFreeing == 0) content->FreeBefore(int64_t{lines.RecNo - 1} * lines.RecSize);
    }
    // An empty selection (documents without rows) gives an empty report.
    if (!first) {
        Final = true;
        Break(Levels, nullptr);
        GrandTotal();
    }
    InHand = nullptr;  // the block goes with the file
}

void tDocumentOverview::Run() {
    tRecFile lines;
    OpenRecFile(lines, LinesFile, "i", sizeof(tDocumentLine));
    if (GroupsMissing || !lines.IsOpen() || !OpenFiles()) return;
    Keys.assign(static_cast<std::size_t>(Levels + 1), "");
    Dates.clear();
    Sums.assign(SumIndex(Levels + 2, 0), 0.0);
    MoneyUnit = Folded(OverviewEngineFitted(gCurrency, 3));
    LastUnit.clear();
    LastKeptInMoney = MoneyUnit == "   ";  // the answer for the empty unit
    SetUpFields();
    OpenReport(Code, Width);
    Start();
    // The lines of a large selection are a hundred megabytes: the pages the pass is done with are
    // freed behind it, and the rest after the name is gone, off the user's way.
    std::optional<tHeldContent> content;
    if (LinesFile == kDocumentLinesFile) content.emplace(lines.File);
    Pass(lines, content ? &*content : nullptr);
    CloseRecFile(lines);
    DeleteFiles(DataPath(kDocumentLinesFile));
    if (content) content->ReleaseInBackground();
    Items.Close();
    CloseReport();
    Finished();
    ShowReport(Code);
}
