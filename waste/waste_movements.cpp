/*
 * Builds the sorted file of waste movements for the annual report or, in mode "7", for the
 * detailed data. Run asks its questions, opens the registers and the item copy, then hands control
 * to the sort: Input feeds it document rows joined with their partner and item waste code, and
 * Output takes the records back in order and, for the report, sums neighbours of one group. The
 * result goes to a work file that becomes the real one only if reading, sorting and writing
 * succeeded. Codes must be filled before the sort, because InputDocument looks there.
 */
#include "waste/waste_movements.h"

#include "documents/stock_copy.h"
#include "framework/dialog_results.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "waste/partner_join.h"
#include "waste/waste_records.h"
#include "waste/waste_text.h"
#include "waste/waste_warehouses.h"

#include <functional>
#include <vector>

namespace {

#pragma pack(push, 1)
struct tMovementSortRecord {
    CStr<51> Key;
    tWasteMovement Movement;
};
#pragma pack(pop)
static_assert(sizeof(tMovementSortRecord) == 283);

// The order of the sort: key, then the operation code in 12 places, as one text. Compared in
// place, for the millions of comparisons of a big sort.
bool MovementSortLess(const void* first, const void* second) {
    const auto& a = *static_cast<const tMovementSortRecord*>(first);
    const auto& b = *static_cast<const tMovementSortRecord*>(second);
    // The length byte is capped at the field's capacity, so a damaged one cannot lead the
    // comparison past the data.
    auto length = [](uint8_t stored, std::size_t capacity) { return std::min<std::size_t>(stored, capacity); };
    std::size_t keyA = length(a.Key.Len, 51), keyB = length(b.Key.Len, 51);
    std::size_t operationA = length(a.Movement.Operation.Len, 12), operationB = length(b.Movement.Operation.Len, 12);
    // Gives character i of key and operation as if they were joined: with a 35-character key, i =
    // 35 is the operation's first character. Places beyond the operation's own length read as
    // blanks.
    auto at = [](const tMovementSortRecord& r, std::size_t key, std::size_t operation, std::size_t i) {
        if (i < key) return static_cast<unsigned char>(r.Key.Data[i]);
        i -= key;
        return static_cast<unsigned char>(i < operation ? r.Movement.Operation.Data[i] : ' ');
    };
    std::size_t common = std::min(keyA, keyB) + 12;
    for (std::size_t i = 0; i < common; ++i)
        if (unsigned char x = at(a, keyA, operationA, i), y = at(b, keyB, operationB, i); x != y) return x < y;
    // Equal through the common length: the shorter key goes first, and equal lengths give false
    // both ways, which the sort needs for equal records.
    return keyA < keyB;
}

tWasteMovement BlankMovement() {
    tWasteMovement m;
    m.Zero5.Set("00000");
    m.Zero6.Set("000000");
    m.Zero2.Set("00");
    m.Zero5b.Set("00000");
    m.ZeroAmount1 = 0.0;
    m.ZeroAmount2 = 0.0;
    m.Blank1.Set(" ");
    m.Blank6.Set("      ");
    m.Empty2.Set("");
    return m;
}

class tWasteMovementsRun {
public:
    // Splits the closings: "101103" gives First "101" and Last "103", "101   " leaves Last empty,
    // and an empty text leaves both empty.
    tWasteMovementsRun(const std::string& closings, const std::string& mode)
        : First(closings.substr(0, std::min<std::size_t>(3, closings.size()))),
          Last(closings.size() > 3 ? TrimRightBlanks(closings.substr(3, 3)) : ""),
          Detailed(mode == "7") {}
    bool Run();

private:
    bool AskDateWindow();
    bool IsInDateWindow(const std::string& date) const;
    void Input();
    void InputDocuments(const std::string& headerFile, const std::string& rowFile);
    void InputDocument(const tDocHeader& header);
    void InputStockStates();
    void ForEachItem(const std::function<void(const tStockItem&)>& visit);
    void Put(const std::string& key, const tWasteMovement& movement);
    void Output();
    void FlushWasteGroup();

    std::string First, Last;
    bool Detailed;
    tWasteWarehouses Warehouses;
    std::string From, To;  // YYMMDD of the date window
    tRecFile Rows;
    tStockCopy Items;
    std::vector<CStr<9>> Codes;  // the waste code of each item record, read once
    tWastePartnerJoin Partners;
    tSrtRecord Sort;
    tReplacementFile Target;
    int OutputError = 0;
    std::size_t KeyLength = 0;
    bool Failed = false;  // a document file could not be read as it stands (the open said why)
    tWasteMovement Group{};
    std::string GroupKey, LastWrittenCode;
    double GroupTotal = 0;
};

bool tWasteMovementsRun::AskDateWindow() {
    std::string blank(6, ' ');
    if (!PromptFields(10, 5, NoDialogCallback, "Výběr dokladů podle datumu"_cp, {"Od DDMMRR   ", blank, "Do DDMMRR   ", blank},
                      {1, 2}))
        return false;
    // Turned to year first, 311224 into 241231, so that plain text comparison is date order; a
    // blank answer becomes empty.
    auto yearFirst = [](const std::string& typed) {
        std::string date = TypedDate6(typed);
        return TrimRightBlanks(date).empty() ? std::string() : SwapDate6(date);
    };
    From = yearFirst(gAnswers[0]);
    To = yearFirst(gAnswers[1]);
    return true;
}

bool tWasteMovementsRun::IsInDateWindow(const std::string& date) const {
    if (From.empty() && To.empty()) return true;
    std::string day = SwapDate6(date);
    return From <= day && day <= To;
}

void tWasteMovementsRun::Put(const std::string& key, const tWasteMovement& movement) {
    // The first key sets the length for the run. The operation follows the key directly in the
    // comparison, so keys of another length would compare against the wrong columns; one is noted
    // in the protocol but still sorted.
    if (KeyLength == 0) KeyLength = key.size();
    if (key.size() != KeyLength)
        WriteProtocol("Odpady: délka klíče "_cp + FormatPic("####", static_cast<double>(KeyLength)) +
                      FormatPic("####", static_cast<double>(key.size())));
    tMovementSortRecord record;
    record.Key.Set(key);
    record.Movement = movement;
    Sort.SortPut(&record);
}

void tWasteMovementsRun::InputDocument(const tDocHeader& header) {
    std::string job = Fit(header.Job.Get(), 10);
    // The fifth character is blanked for the join, the record and the sort key alike, so jobs
    // differing only there fall together.
    job[4] = ' ';
    tWastePartner partner = Partners.Join(header, job);
    std::string flags = Fit(header.Indicator.Get(), 3);
    std::string kind = Fit(header.MovementKind.Get(), 3);
    if ((flags[0] != ' ' && flags[0] != 'U') || kind[0] == '3') return;
    tWasteMovement m = BlankMovement();
    m.Date = header.DocDate;
    m.Kind = header.MovementKind;
    m.Name1.Set(partner.Name.substr(0, 20));
    m.Job.Set(job);
    m.Name2.Set(partner.Name.substr(20, 10));
    m.Ident.Set(partner.Ident);
    m.Town.Set(partner.Town);
    m.Orp.Set(partner.Orp);
    m.Zuj.Set(partner.Zuj);
    m.Operation.Set(Partners.OperationCode());
    m.Postcode.Set(Partners.Postcode());
    m.Address.Set(Partners.Address());
    std::string jobKey = job.substr(0, 5);
    // Changes the sort key only: 'R' in second place is ordered among 'C', while m.Job keeps its
    // own letter.
    if (jobKey[1] == 'R') jobKey[1] = 'C';
    tRowRange range = HeaderRowRange(header, Rows.RecCount);
    tDocRow row;
    for (int32_t n = range.First; n <= range.Last; ++n) {
        SeekRec(Rows, n);
        ScanRec(Rows, &row);
        int32_t found = Items.Find(header.Warehouse.Get(), row.ItemNo.Get());
        // A row whose item is not in the stock copy has no waste code and is passed over; Find
        // counts records from 1, hence the - 1 below.
        if (found == 0) continue;
        std::string code = Fit(Codes[static_cast<std::size_t>(found - 1)].Get(), 9);
        m.WasteCode.Set(code);
        m.Quantity = row.Quantity;
        // 9 + 1 + 5 + 15 + 5 = 35 characters, and 41 with the date of the detailed data, which
        // orders otherwise equal keys by day.
        std::string key = code + kind[0] + jobKey + Fit(partner.Ident, 15) + job.substr(5, 5);
        if (Detailed) key += Fit(SwapDate6(header.DocDate.Get()), 6);
        if (IsBlank(code) || IsBlank(job)) continue;
        Put(key, m);
    }
}

void tWasteMovementsRun::InputDocuments(const std::string& headerFile, const std::string& rowFile) {
    tRecFile headers;
    OpenRecFile(headers, headerFile, "i", sizeof(tDocHeader));
    OpenRecFile(Rows, rowFile, "i", sizeof(tDocRow));
    if (!HasWholeRecords(headers) || !HasWholeRecords(Rows)) {
        Failed = true;
        return;
    }
    int count = headers.RecCount;
    MainFormControls().ShowProgress("Vstup do třízení   počet položek: "_cp + IntToStrW(count, 7), count);
    tDocHeader header;
    std::string lastDate;  // the latest of the documents' dates, in whatever order they stand
    for (int n = 1; !RecEof(headers); ++n) {
        ScanRec(headers, &header);
        std::string date = Fit(header.DocDate.Get(), 6);
        // Taken before the warehouse and date filters, so skipped documents count towards the year
        // too; a latest date of 311224 sets ODP_ROK to 2024.
        if (!IsBlank(date) && date != "000000" && !IsBadDate(date) && LaterDate6(date, lastDate)) lastDate = date;
        std::string warehouse = header.Warehouse.Get();
        if (!Warehouses.Passes(warehouse)) continue;
        if (Detailed && !IsInDateWindow(header.DocDate.Get())) continue;
        InputDocument(header);
        MainFormControls().SetProgress(n);
    }
    // A blank or broken date says nothing of the year; without any date the year stays as the
    // last run left it.
    if (!lastDate.empty()) SetJobParam("ODP_ROK", "20" + lastDate.substr(4, 2));
    CloseRecFile(headers);
    CloseRecFile(Rows);
}

void tWasteMovementsRun::InputStockStates() {
    tWasteMovement m = BlankMovement();
    m.Date.Set("000000");
    m.Kind.Set("000");
    m.Job.Set(std::string(10, ' '));
    m.Name1.Set(std::string(20, ' '));
    m.Name2.Set(std::string(10, ' '));
    m.Ident.Set(std::string(12, ' '));
    m.Town.Set(std::string(30, ' '));
    m.Orp.Set("    ");
    m.Zuj.Set(std::string(12, ' '));
    ForEachItem([&](const tStockItem& item) {
        if (!Warehouses.Passes(item.Warehouse.Get())) return;
        std::string code = Fit(item.Nomenclature.Get(), 9);
        if (IsBlank(code)) return;
        m.WasteCode.Set(code);
        m.Quantity = item.Quantity;
        // The '9' places the state behind the kinds '0' to '8' of its code, which FlushWasteGroup
        // relies on; 25 blanks bring the key to the same 35 characters as a document's.
        Put(code + "9" + std::string(25, ' '), m);
    });
}

// Visits the items in record order, so the n-th code that Run collects belongs to record n. Blocks
// of up to 4096 records limit the memory used, and the last block is cut to what is left.
void tWasteMovementsRun::ForEachItem(const std::function<void(const tStockItem&)>& visit) {
    std::vector<tStockItem> block;
    for (int32_t n = 1; n <= Items.Count(); n += static_cast<int32_t>(block.size())) {
        block.resize(static_cast<std::size_t>(std::min(Items.Count() - n + 1, 4096)));
        Items.ReadRun(n, block);
        for (const tStockItem& item : block) visit(item);
    }
}

void tWasteMovementsRun::Input() {
    if (First.empty()) {
        InputDocuments("sk01h.dta", "sk01r.dta");
    } else {
        // With First "101" and Last "103" this reads closings 101, 102 and 103; with Last empty it
        // stops after one. A failed file ends the loop early.
        for (int closing = StrToInt0(First);; ++closing) {
            std::string number = FormatPic("@@@", closing);
            InputDocuments("skn1h." + number, "skn1r." + number);
            if (Failed || Last.empty() || closing + 1 > StrToInt0(Last)) break;
        }
    }
    if (!Detailed && !Failed) InputStockStates();
}

void tWasteMovementsRun::FlushWasteGroup() {
    Group.Quantity = GroupTotal;
    std::string code = Group.WasteCode.Get();
    // A group summing to zero is dropped, unless it is the stock state of a code just written. So
    // a code with receipts and nothing left gets its zero state, while a code without written
    // movements and without stock gets no record.
    if (GroupTotal == 0 && !(Group.Kind.Get() == "000" && code == LastWrittenCode)) return;
    // The first error is kept and stops further writing; the sort still runs to its end, and Run
    // picks the error up after it.
    if (OutputError == 0) OutputError = Target.Append(&Group, sizeof Group);
    LastWrittenCode = code;
}

void tWasteMovementsRun::Output() {
    int count = Sort.Count();
    MainFormControls().ShowProgress("Výstup ze třízení   počet položek: "_cp + IntToStrW(count, 7), count);
    bool open = false;
    tMovementSortRecord record;
    for (int n = 1; !Sort.SortDone(); ++n) {
        Sort.SortGet(&record);
        const tWasteMovement& m = record.Movement;
        std::string key = m.WasteCode.Get() + Fit(m.Kind.Get(), 1) + Fit(m.Job.Get(), 5) + Fit(m.Ident.Get(), 15) +
                          Fit(m.Operation.Get(), 12);
        // In detailed mode each movement closes the one before it, so nothing is summed. Otherwise
        // only neighbours with equal key are added together, and the group keeps name, date and
        // address of its first record.
        if (open && (Detailed || key != GroupKey)) FlushWasteGroup();
        if (!open || Detailed || key != GroupKey) {
            Group = m;
            GroupKey = key;
            GroupTotal = 0;
            open = true;
        }
        GroupTotal += m.Quantity;
        if (n % 4096 == 0) MainFormControls().SetProgress(n);
    }
    if (open) FlushWasteGroup();
    MainFormControls().HideProgress();
}

// The dialogs come first: leaving one ends the chain with nothing written.
bool tWasteMovementsRun::Run() {
    if (!Warehouses.Ask("Zadejte ravoro pro které udělat hlášení"_cp) || (Detailed && !AskDateWindow())) return false;
    // For a range the item file is that of its last closing: closings "101103" open skn3.103, "101
    // " opens skn3.101.
    std::string itemFile = First.empty() ? "=sk03.uzv" : "skn3." + (Last.empty() ? First : Last);
    // The registers first: one that is missing or damaged stops the run before it writes anything.
    try {
        if (!Partners.Open()) return false;
    } catch (const tIoError& error) {
        ShowWarning(IoErrorText(error));
        return false;
    }
    OpenReport("CHYBDL", 120);
    PrintLine("    Chybějící DL pro hlášení o odpadech"_cp);
    PrintLine("");
    PrintLine("ČŘa Čís.DL  Doklad Datum  DP  Text"_cp);
    PrintLine(std::string(52, '='));
    int status = 0;
    bool opened = Items.Open(itemFile, "i");
    if (opened) {
        ForEachItem([this](const tStockItem& item) { Codes.push_back(item.Nomenclature); });
        status = Target.Create(DataPath(kWasteMovementFile));
        Sort.SortInput = [this] { Input(); };
        Sort.SortLess = MovementSortLess;
        Sort.SortOutput = [this] { Output(); };
        if (status == 0) status = Sort.RunSort(sizeof(tMovementSortRecord));
        if (status == 0) status = OutputError;
        if (status == 0) status = Target.Flush();
        if (status == 0 && !Failed && !Partners.MetDamagedNotes()) status = Target.CommitWorkFile();
    }
    MainFormControls().HideProgress();
    Items.Close();
    CloseReport();
    if (!opened || Failed || Partners.MetDamagedNotes()) {
        Target.Discard();
        return false;
    }
    if (status != 0) {
        Target.Discard();
        ShowWarning("Havárie - chyba "_cp + IntToStrW(status, 3) + " při třízení"_cp);
        return false;
    }
    // An empty result is still a finished run, but the period is marked as having no data ready.
    if (Sort.Count() == 0) gPeriodDataReady = false;
    if (Partners.MissingLines() > 0) ShowReport("CHYBDL");
    return true;
}

}  // namespace

bool PrepareWasteMovements(const std::string& closings, const std::string& mode) {
    return tWasteMovementsRun(closings, mode).Run();
}
