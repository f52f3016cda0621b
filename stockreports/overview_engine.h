#pragma once
// The engine of the document overviews: one pass over the lines of =sk01.wrk in the order the
// document selection sorted them, with groups nested in levels (level 1 the deepest, the item;
// level Levels the highest) and a grand total. A change of a higher group's key first closes
// the groups below it; closing a group prints its total and adds its sums into the next level,
// which starts from zero. A report is a client: it asks its dialog, then fills the hooks.
//
// The engine owns what every overview shares: the paging rule, the item lookup (the whole item
// file indexed once, so items appended unsorted are found too), the tracked unit of measure and
// its factor through the item groups, the rule for items kept in money, the print choice and
// the dates-and-closing line of the heading. After the pass =sk01.wrk is deleted: every overview
// run makes a fresh selection.
#include "documents/stock_copy.h"
#include "runtime/exact_sums.h"
#include "runtime/real6_rounding.h"
#include "stock/stock_groups.h"
#include "stock/stock_item.h"
#include "stockreports/document_line.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class tHeldContent;
struct tRecFile;

// " Tisk ": 1 every document and total, 2 item totals only, 3 the higher totals only (the third
// entry names them); Esc counts as 1.
int AskOverviewPrintChoice(const std::string& thirdEntry);

// The item found for a line, or what the reports print in its place.
struct tOverviewItem {
    bool Found = false;
    std::string Name;            // "NENÍ POLOŽKA        " when not found
    std::string Nomenclature = std::string(9, ' ');
    std::string Unit = std::string(4, ' ');
    double Price = 0;
    double SalesPrice1 = 0;
    std::string Group;
};

// The group and factor of an item for the tracked unit.
struct tTrackedFactor {
    std::string Group = "???";
    std::string GroupName = std::string(25, ' ');
    double Factor = 0;
};

class tDocumentOverview {
public:
    virtual ~tDocumentOverview() = default;
    // After the report's dialog: the pass, the report written and shown. Nothing is shown when
    // a file cannot be opened (the open told the user).
    void Run();

protected:
    // closing: the closing part of the report's argument, NNN or NNN + FFF (empty for the open
    // period).
    tDocumentOverview(std::string code, int width, const std::string& closing);

    // Set by the report before Run.
    std::string Code;
    int Width;
    int Levels = 3;              // group levels below the grand total
    int SumCount = 3;            // figures summed per level
    int HeadingCount = 8;        // the line count after a heading
    bool NeedsItems = true;      // the item file is opened and indexed
    bool ItemsFromSelection = false;  // the items always come from =sk03v.wrk
    std::string LinesFile = kDocumentLinesFile;  // the lines read; =sk01.wrk is deleted after them
    bool Conversion = false;     // quantities converted to the tracked unit
    std::string TrackedUnit;     // 10 characters

    // State of the run.
    int Page = 0, Lines = 0;
    bool Final = false;          // while the grand total runs
    std::vector<std::string> Keys;            // [level], 1..Levels
    // [level * SumCount + figure], levels 1..Levels + 1: each sum kept as an exact decimal
    // (runtime/exact_sums.h), so that a total prints the digits of its figures' decimal sum.
    std::vector<double> Sums;
    // The line in hand, as the last heading found it: refreshed before every heading, where the
    // reports read it, and not for every line (the pass reads the lines in the read-ahead block).
    tDocumentLine Current{};

    // Through the paging rule: the heading when no page was begun or the page is full, then
    // BeforeLine, then the line cut to the width.
    void Print(const std::string& line);
    void PrintHeading();
    // The higher levels receive a rolled-up zero at most breaks; a kept sum plus zero is itself.
    void Add(int level, int figure, double x) {
        if (x != 0.0) SetSum(level, figure, Sum(level, figure) + x);
    }
    double Sum(int level, int figure) const { return Sums[SumIndex(level, figure)]; }
    void SetSum(int level, int figure, double x) { Sums[SumIndex(level, figure)] = AtTenThousandths(x); }

    // The dialog's shared questions.
    // "Přejete si provést přepočet ..." (only when the group file holds something) and the unit;
    // true with Conversion on and the group file read.
    bool AskConversion();
    std::string ItemFile() const;           // =sk03v.wrk, or skn3.NNN of a past closing
    std::string ClosingText() const;        // FFF-NNN, NNN, or the closing worked on
    // Line 3 of the headings: the tracked unit (with conversion), the selection's dates and the
    // closing. Made once per run: none of it changes during the pass.
    const std::string& DatesLine();

    tOverviewItem ItemFor(const std::string& warehouse, const std::string& itemNo);
    tTrackedFactor FactorFor(const std::string& warehouse, const std::string& itemNo);
    // A key that is a field of the line. CStr is byte-aligned, so its bytes may be viewed inside
    // the packed record.
    template <std::size_t N>
    static std::string_view FieldKey(const CStr<N>& field) {
        return {field.Data, std::min<std::size_t>(field.Len, N)};
    }
    // The unit begins with the home currency: the item's quantity counts on its own line only.
    bool KeptInMoney(const std::string& unit) const;

    // Hooks.
    // The line's key at a level, asked at a break and wherever the line's key field differs from
    // the last one's: a view, valid while the line is and until the next call, so that a key
    // which is a field costs no copy.
    virtual std::string_view KeyOf(const tDocumentLine& line, int level) const = 0;
    // The field of the line a level's key is made from, asked once per run after the dialog: a
    // line whose field bytes equal those of the line before is in the same group at that level
    // without KeyOf. Size 0 (the default): KeyOf is asked for every line.
    struct tKeyField {
        std::size_t Offset = 0, Size = 0;
        // The key is the field's text (FieldKey) and closing the level prints nothing and needs
        // no hook: the engine only rolls the sums up, with neither CloseGroup nor AfterBreak, and
        // Keys[level] is not kept. The item level of a report printing higher totals only, where
        // nearly every line closes a group.
        bool Quiet = false;
    };
    virtual tKeyField KeyField(int) const { return {}; }
    // The place of a field of the line, as in LineField(&tDocumentLine::ItemNo); CStr is
    // byte-aligned, so the field may be addressed inside the packed record.
    template <std::size_t N>
    static tKeyField LineField(CStr<N> tDocumentLine::*field) {
        static const tDocumentLine line{};
        return {static_cast<std::size_t>(reinterpret_cast<const char*>(&(line.*field)) - reinterpret_cast<const char*>(&line)),
                sizeof(CStr<N>)};
    }
    virtual std::vector<std::string> Heading() = 0;     // the lines after the form feed
    virtual void Start() {}                             // after the report opened: CSV heading
    virtual void FirstLine(const tDocumentLine&) {}     // the keys are set
    virtual void Line(const tDocumentLine& line) = 0;   // sums into level 1, the detail line
    // Group level closes: its total lines. next is the line that closed it, null at the end.
    // The engine then rolls the level up and sets its key from next.
    virtual void CloseGroup(int level, const tDocumentLine* next) = 0;
    virtual void AfterBreak(int, const tDocumentLine&) {}  // the keys are set from the line
    virtual void GrandTotal() = 0;                      // after the highest group closed
    virtual void BeforeLine() {}                        // inside Print, after the heading
    virtual void Finished() {}                          // after the report closed, before it is shown

private:
    std::string Closing, RangeFrom;
    std::string Dates;           // DatesLine of the run, empty until the first heading
    const tDocumentLine* InHand = nullptr;  // the line of the pass, in the lines' read-ahead block
    tStockCopy Items;
    std::vector<tStockGroup> Groups;
    bool GroupsMissing = false;  // the group file could not be opened after the conversion's yes
    std::string MoneyUnit;       // the home currency's first three letters folded, set by Run
    // The unit asked last and its answer: asked at every item close, mostly for the same unit.
    mutable std::string LastUnit;
    mutable bool LastKeptInMoney = false;

    std::size_t SumIndex(int level, int figure) const { return static_cast<std::size_t>(level * SumCount + figure); }
    void Break(int level, const tDocumentLine* next);
    // The level's sums into the next level; the level starts again from zero. A zero adds
    // nothing (the next level's sum is already rounded). Inline: a quiet level rolls up at
    // nearly every line.
    void RollUp(int level) {
        double* from = &Sums[SumIndex(level, 0)];
        double* to = from + SumCount;
        for (int k = 0; k < SumCount; ++k) {
            if (from[k] != 0.0) to[k] = AddedExactly(to[k], from[k]);
            from[k] = 0;
        }
    }
    // Per level the key field's place, and the bytes from its start in the line that last set or
    // matched the level's key (16 read, compared under Mask).
    struct tSeenField {
        tKeyField Field;
        uint64_t Mask[2] = {0, 0};
        uint64_t Bytes[2] = {0, 0};
    };
    std::vector<tSeenField> Seen;

    bool OpenFiles();
    // The lines in order through the hooks, up to the grand total; the lines behind the pass
    // handed to content to be freed, when given.
    void Pass(tRecFile& lines, tHeldContent* content);
    void SetUpFields();
    int ChangedLevel(const tDocumentLine& line);
    void KeepField(const tDocumentLine& line, int level);
};
