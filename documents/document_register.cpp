#include "documents/document_register.h"

#include "codebooks/code_list_pickers.h"
#include "documents/document_copies.h"
#include "documents/document_print.h"
#include "documents/job_code_repair.h"
#include "documents/last_dates.h"
#include "documents/posting.h"
#include "documents/past_closing_files.h"
#include "documents/price_check.h"
#include "documents/register_sort.h"
#include "framework/data_file.h"
#include "framework/dialog_results.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/text_fit.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/item_register.h"

#include <unistd.h>

namespace {

constexpr const char* kCounterPic = "#######.##-";
constexpr int kFrameCells = 2;  // the window's frame, a cell on either side


// The state of a past closing, sk02.NNN; the open period's state stays where it is when absent.
bool ReadClosingState(const std::string& closing, tWarehouseState& state) {
    std::string bytes;
    if (ReadWholeFile(DataPath("sk02." + closing), bytes) != 0 || bytes.size() < sizeof state) return false;
    std::memcpy(&state, bytes.data(), sizeof state);
    return true;
}

}  // namespace

TfPVHS::TfPVHS() : TfPVH("fPVHS") {
    SetUpPopup();
    SetUpRereading();
}

TfPVHS& fPVHS() {
    static TfPVHS form;
    return form;
}

// ---- Opening ----

// The register's header fields: the numbering fields shown, the first row hidden, the accounts
// hidden in cash-book mode.
void TfPVHS::SetHeaderFieldStates() {
    for (int i = 1; i <= kHeaderFieldCount; ++i) {
        std::size_t at = static_cast<std::size_t>(i);
        FieldWrong[at] = 0;
        if (i <= kHeadOutsideNo) FieldState[at] = 1;
        else if (i == kHeadFirstRow) FieldState[at] = -1;
        else if (i >= kHeadDebit && i <= kHeadDeviationAccount) FieldState[at] = gCashBookMode ? -1 : 0;
        else FieldState[at] = 0;
    }
}

void TfPVHS::ReloadState() {
    if (Policy.PastClosing) {
        RereadWarehouseState();
    } else if (PastClosing()) {
        if (!ReadClosingState(RegisterFile.substr(6), State)) RereadWarehouseState();
    } else {
        RereadWarehouseState();
    }
    for (int i = 0; i < 4; ++i) {
        ShownReceipt[static_cast<std::size_t>(i)] = State.ReceiptCounter[i];
        ShownIssue[static_cast<std::size_t>(i)] = State.IssueCounter[i];
    }
}

void TfPVHS::OpenDocumentRegister() {
    if (!PastClosing()) LoadWarehouseState(true);
    ReloadState();
    gAveragePrices = State.Valuation.Get() == "A";
    ExcludedPresent = false;
    ExcludedCount = 0;
    PrivateIndexBase = PastClosing() ? "~pv" + std::to_string(::getpid()) + ".dt" : std::string();
    tHeaderSortResult sorted = SortDocumentHeaders(RegisterFile, !PastClosing());
    ExcludedCount = sorted.Excluded;
    ExcludedPresent = sorted.Excluded > 0;
    DeclareHeaderFields("IND ");
    if (ExclusionMode) FieldDescriptors.Field(kHeadCentre).Caption = "Indikace  ";
    std::string caption = gAveragePrices ? "Příjem-Výdej  Oceňování: průměrné ceny  "_cp
                                         : "Příjem-Výdej-Přecenění   Oceňování:   předem stanovené ceny   "_cp;
    std::string helpLine = " F3-Najdi F4-Nový doklad F5-Nastavení počítadel F6-Duplik F7-Duplik se změnou DP "
                           "F10-Tisk dokladu F8-Storno Mezera,Enter-Oprav hlavičku  Esc-Konec  "_cp;
    ReservedRows = 3;  // the status lines under the search line
    OpenRecordWindow(RegisterFile, caption, helpLine, caption, " F2-zápis  Enter-Číselník Esc-nic "_cp, 1, 1, 115,
                     25, Rgb(208, 253, 253), clBlack, 1, 1, 99, 6, Rgb(255, 255, 160), clBlack, 99999,
                     static_cast<int>(sizeof(tDocHeader)) + kWithSortIndexes, kHeaderFieldCount, -1);
    Caption = caption;
    SetHeaderFieldStates();
    if (PastClosing()) EditAllowed = DeleteAllowed = false;
    EditMode = true;
    FitStatusLines();
    SetDocumentEntryView(this);
    if (RecordCount > 0) GoToRecord(RecordCount, 2);
}

void TfPVHS::CloseList() {
    SetDocumentEntryView(nullptr);
    TfPVH::CloseList();
    if (!PrivateIndexBase.empty())
        for (int k = 1; k <= 4; ++k) DeleteFiles(PrivateIndexBase + std::to_string(k));
}

// The open period's index files keep the names every workstation knows; an archive's column
// sort writes a file of this process only, so it replaces neither the open period's index nor
// another closing's data.
std::string TfPVHS::SortIndexPath(int k) const {
    if (PrivateIndexBase.empty()) return DataPath(std::string("sk01h.dt") + static_cast<char>('0' + k));
    return PrivateIndexBase + static_cast<char>('0' + k);
}

// ---- The status lines ----

namespace {

bool FitsCells(const std::string& text, int cells) {
    return static_cast<int>(SqueezeBlanks(TrimRightBlanks(text), cells).size()) <= cells;
}

// A status line of segments, each a figure with its caption and the blanks before it, on rows
// of at most cells characters: the whole line where it fits as the label squeezes its blanks,
// else as many whole segments on each row as fit, so no figure is cut.
std::vector<std::string> StatusRows(const std::vector<std::string>& segments, int cells) {
    std::string whole;
    for (const std::string& segment : segments) whole += segment;
    if (FitsCells(whole, cells)) return {whole};
    std::vector<std::string> rows(1);
    for (const std::string& segment : segments) {
        if (!rows.back().empty() && !FitsCells(rows.back() + segment, cells)) rows.emplace_back();
        rows.back() = rows.back().empty() ? TrimLeftBlanks(segment) : rows.back() + segment;
    }
    return rows;
}

}  // namespace

std::vector<std::string> TfPVHS::FirstStatusSegments(const tWarehouseState& state, int excluded) const {
    return {"Čís. uzáv.: "_cp + state.ClosingNo.Get(),
            "    Posl.přijemka: "_cp + state.LastReceiptNo.Get() + "  " + FormatDate6(state.LastReceiptDate.Get()),
            "             Posl.výdejka: "_cp + state.LastIssueNo.Get() + "  " + FormatDate6(state.LastIssueDate.Get()),
            "             Počet dokladů/vyřazeno: "_cp + FormatPic("####@", state.DocCount) + "/" +
                FormatPic(Policy.PastClosing ? "###@" : "####@", excluded),
            "   Poč. řádků: "_cp + FormatPic("#####@", state.RowCount)};
}

std::vector<std::string> TfPVHS::SecondStatusSegments(const std::array<double, 4>& receipt,
                                                      const std::array<double, 4>& issue, bool ledgerPending) const {
    std::vector<std::string> segments;
    for (std::size_t i = 0; i < 4; ++i)
        segments.push_back(" P" + std::to_string(i + 1) + ": " + FormatPic(kCounterPic, receipt[i]));
    for (std::size_t i = 0; i < 4; ++i)
        segments.push_back(std::string(i == 0 ? "  V" : " V") + std::to_string(i + 1) + ": " +
                           FormatPic(kCounterPic, issue[i]));
    segments.push_back(std::string("     ") + (ledgerPending ? "   Nejsou vytvořeny ÚP"_cp : ""));
    return segments;
}

// At the window's left edge, as the search line: a terminal cell is wider than the margin the
// lines had. A line the window is too narrow for goes on as many rows as it needs, under it the
// second line's rows; the list keeps them free (FitStatusLines).
void TfPVHS::AfterRowsDrawn() {
    int cells = Width / CharWidth - kFrameCells;
    std::vector<std::string> rows = StatusRows(FirstStatusSegments(State, ExcludedCount), cells);
    std::size_t firstRows = rows.size();
    std::vector<std::string> second = StatusRows(
        SecondStatusSegments(ShownReceipt, ShownIssue, State.AccountingPending.Get().substr(0, 1) == "U"), cells);
    rows.insert(rows.end(), second.begin(), second.end());
    while (MoreStatusRows.size() + 2 > rows.size()) {
        Free(*MoreStatusRows.back());
        MoreStatusRows.pop_back();
    }
    while (MoreStatusRows.size() + 2 < rows.size())
        MoreStatusRows.push_back(&Create<tLabel>("lStav" + std::to_string(MoreStatusRows.size() + 3)));
    std::vector<tLabel*> labels = {&StatusLine1};
    labels.insert(labels.end(), MoreStatusRows.begin(), MoreStatusRows.begin() + static_cast<long>(firstRows - 1));
    labels.push_back(&StatusLine2);
    labels.insert(labels.end(), MoreStatusRows.begin() + static_cast<long>(firstRows - 1), MoreStatusRows.end());
    int top = lhled.Top;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i]->SetBounds(0, top + (2 + static_cast<int>(i)) * RowHeight, Width, RowHeight);
        labels[i]->Caption = rows[i];
    }
}

// Status line 1 is wider than the list: the window takes the room the line's longest form
// needs (every number and date filled, blanks squeezed as the label squeezes them), as far as
// the screen has it, so that the postings made while it stays open lose none of its words. Where
// the screen is narrower, the list leaves free the rows the lines' longest forms take.
void TfPVHS::FitStatusLines() {
    tWarehouseState widest = State;
    widest.ClosingNo.Set("999");
    widest.LastReceiptNo.Set("999999");
    widest.LastIssueNo.Set("999999");
    widest.LastReceiptDate.Set("311299");
    widest.LastIssueDate.Set("311299");
    widest.DocCount = 99999;
    widest.RowCount = 999999;
    std::vector<std::string> first = FirstStatusSegments(widest, 9999);
    std::string whole;
    for (const std::string& segment : first) whole += segment;
    int areaWidth = 0, areaHeight = 0;
    Application().WorkAreaSize(areaWidth, areaHeight);
    int words = static_cast<int>(SqueezeBlanks(whole, 0).size());
    int needed = StatusLine1.Left + (words + kFrameCells) * CharWidth;
    int width = std::min(areaWidth, std::max(Width, needed));
    int cells = width / CharWidth - kFrameCells;
    std::array<double, 4> counters;
    counters.fill(-9999999.99);
    int reserved = 1 + static_cast<int>(StatusRows(first, cells).size() +
                                        StatusRows(SecondStatusSegments(counters, counters, true), cells).size());
    bool rowsChanged = reserved != ReservedRows;
    ReservedRows = reserved;
    if (width != Width) SetBounds(Left, Top, width, Height);
    else if (rowsChanged) FormResize();
    AfterRowsDrawn();
}

void TfPVHS::ScreenResized() {
    TfPVH::ScreenResized();
    FitStatusLines();
}

void TfPVHS::ShowCounters(bool receipt, const std::array<double, 4>& counters) {
    (receipt ? ShownReceipt : ShownIssue) = counters;
    AfterRowsDrawn();
}

// ---- Other workstations' postings ----

void TfPVHS::SetUpRereading() {
    FileWatch.OnTimer = [this](tTimer&) { FileCheckDue = true; };
    OnShow = [this](tForm&) {
        NoteFileStamps();
        RereadDue = FileCheckDue = false;
        FileWatch.SetEnabled(true);
    };
    OnHide = [this](tForm&) { FileWatch.SetEnabled(false); };
    OnDeactivate = [this](tForm&) { RereadDue = true; };
    OnIdle = [this](tForm&) { RereadWhenDue(); };
}

void TfPVHS::NoteFileStamps() {
    RegisterStamp = FileStamp(DataFilePath);
    StateStamp = FileStamp(DataPath(kWarehouseStateFile));
}

void TfPVHS::RereadWhenDue() {
    if (FileCheckDue) {
        FileCheckDue = false;
        if (FileStamp(DataFilePath) != RegisterStamp || FileStamp(DataPath(kWarehouseStateFile)) != StateStamp)
            RereadDue = true;
    }
    if (RereadDue) RereadRegister();
}

// A list that stood on its last document follows the documents appended since.
void TfPVHS::RereadRegister() {
    RereadDue = false;
    bool onLast = CurrentRecord >= RecordCount;
    ReopenDataFile();
    ReloadState();
    NoteFileStamps();
    if (onLast && RecordCount > 0) GoToRecord(RecordCount, 2);
    else Redraw();
}

// ---- F5: the counters ----

void TfPVHS::KeyF5(int) { SetCounters(); }

void TfPVHS::SetCounters() {
    static const char* const kLabels[] = {"Příjem   P1 "_utf8, "Příjem   P2 "_utf8, "Příjem   P3 "_utf8, "Příjem   P4 "_utf8,
                                          " Výdej   V1 "_utf8, " Výdej   V2 "_utf8, " Výdej   V3 "_utf8, " Výdej   V4 "_utf8};
    std::vector<std::string> pairs;
    for (int i = 0; i < 8; ++i) {
        double value = i < 4 ? ShownReceipt[static_cast<std::size_t>(i)] : ShownIssue[static_cast<std::size_t>(i - 4)];
        pairs.push_back(Utf8ToCp1250(kLabels[i]));
        pairs.push_back(FormatPic(kCounterPic, value));
    }
    if (!PromptFields(35, 10, nullptr, " Nastavte hodnoty počítadel "_cp, pairs)) return;
    std::array<double, 4> receipt{}, issue{};
    bool changed = false;
    for (int i = 0; i < 8; ++i) {
        double value = StrToReal(gAnswers[static_cast<std::size_t>(i)]);
        changed = changed || FormatPic(kCounterPic, value) != pairs[static_cast<std::size_t>(2 * i + 1)];
        (i < 4 ? receipt[static_cast<std::size_t>(i)] : issue[static_cast<std::size_t>(i - 4)]) = value;
    }
    // Unchanged values are not written: a posting may have moved the counters since they were
    // shown, and writing them back would undo it.
    if (!changed) return;
    if (!(Policy.PastClosing ? StorePastCounters(receipt, issue) : StoreCounters(receipt, issue))) return;
    ShownReceipt = receipt;
    ShownIssue = issue;
    if (!PastClosing()) RereadWarehouseState();
    Redraw();
}

// ---- The header correction ----

void TfPVHS::EditRecord() {
    if (ExclusionMode) return ToggleExclusion();
    if (RecordCount < 1 || !EditAllowed) return;
    ReadRecord(CurrentRecord);
    KindBefore = Header.MovementKind.Get();
    HeaderAsRead = Header;
    std::fill(FieldWrong.begin(), FieldWrong.end(), 0);
    FieldState[kHeadWarehouse] = 0;
    bool issueInPast = Policy.PastClosing && KindClass(KindBefore) == '2';
    if (issueInPast) FieldState[kHeadOutsideNo] = 0;
    TfPVH::EditRecord();
    FieldState[kHeadWarehouse] = 1;
    if (issueInPast) FieldState[kHeadOutsideNo] = 1;
    CloseCodeLists();
    FollowCorrectedDate();
}

// A posted header's date corrected (a year typed wrong put right): the last receipt or issue of
// its items and of the state follow what stands, the old date no more among it.
void TfPVHS::FollowCorrectedDate() {
    std::string before = HeaderAsRead.DocDate.Get();
    ReadRecord(CurrentRecord);
    if (Header.DocDate.Get() == before || !DocumentStands(Header)) return;
    SetLastDatesOfDocuments(Policy.PastClosing ? PastClosingFiles() : OpenPeriodFiles(), {Header});
    if (!PastClosing()) ReloadState();
}

void TfPVHS::CheckHeaderField(int field, std::string& text) {
    if (field != kHeadKind) return TfPVH::CheckHeaderField(field, text);
    char before = KindClass(KindBefore);
    if (KindClass(text) != before) {
        Messages().ShowWarning(before == '1'   ? "Neze měnit příjem na výdej nebo přecenění"_cp
                               : before == '2' ? "Neze měnit výdej na příjem nebo přecenění"_cp
                                               : "Neze měnit přecenění na příjem nebo výdej"_cp);
        text = KindBefore;
        SetBox(kHeadKind, text);
    }
    TfPVH::CheckHeaderField(field, text);
    if (FieldWrong[kHeadKind] == 0 && KindClass(text) == '3' && ExcludedPresent)
        Refuse(kHeadKind, "Máte vyřazeny doklady z uzávěrky -> nelze přeceňovat"_cp);
}

// Leaving field 8 of a correction writes the header (the framework's save) only when the
// header proper is right; its rows are never entered here.
void TfPVHS::LeaveLastField() {
    FieldWrong[kHeadOutsideNo] = 0;
    for (int i = kHeadWarehouse; i <= kHeadDate; ++i) {
        if (FieldWrong[static_cast<std::size_t>(i)] != 1) continue;
        EditorFieldIndex = kHeadCentre;
        return;
    }
}

// ---- Exclusion from the closing and the indicator flags ----

namespace {

char ExclusionToggled(char flag) {
    switch (flag) {
    case ' ': return 'V';
    case 'V': return ' ';
    case 'U': return 'X';
    case 'X': return 'U';
    default: return flag;
    }
}

}  // namespace

void TfPVHS::ToggleExclusion() {
    ReopenDataFile();
    if (RecordCount < 1) return;
    ReadRecord(CurrentRecord);
    if (LastPhysicalRecord > LastRevaluation) {
        int change = 0;
        ChangeHeaderIndicator(RegisterFile, LastPhysicalRecord, [&](std::string& indicator) {
            char to = ExclusionToggled(indicator[0]);
            if (to == indicator[0]) return false;
            change = to == 'V' || to == 'X' ? 1 : -1;
            indicator[0] = to;
            return true;
        });
        ExcludedCount += change;
        // Out of the closing or back in: the document no longer stands, or stands again.
        if (change != 0) SetLastDatesOfDocuments(OpenPeriodFiles(), {Header});
    } else {
        Messages().ShowWarning("Vyřazovat lze pouze doklady za posledním přeceněním"_cp);
    }
    if (CurrentRecord < RecordCount) GoToRecord(CurrentRecord + 1, 2);
    ReopenDataFile();
    Redraw();
    CloseCodeLists();
}

void TfPVHS::ChangeMarkedFlags(const std::function<char(char)>& change) {
    std::vector<tDocHeader> moved;  // out of the closing or back in
    for (int n = 1; n <= RecordCount; ++n) {
        if (!IsMarked(n)) continue;
        UnmarkRecord(n);
        bool standingChanged = false;
        ChangeHeaderIndicator(RegisterFile, n, [&](std::string& indicator) {
            char to = change(indicator[0]);
            if (to == indicator[0]) return false;
            auto excluded = [](char flag) { return flag == 'V' || flag == 'X'; };
            standingChanged = excluded(to) != excluded(indicator[0]);
            indicator[0] = to;
            return true;
        });
        tDocHeader header;
        std::size_t got = 0;
        if (standingChanged && DataFile.ReadAt(&header, sizeof header, static_cast<int64_t>(n - 1) * sizeof header, got) == 0 &&
            got == sizeof header)
            moved.push_back(header);
    }
    if (!moved.empty()) SetLastDatesOfDocuments(Policy.PastClosing ? PastClosingFiles() : OpenPeriodFiles(), moved);
    MarkedCount = 0;
    ReopenDataFile();
    Redraw();
}

// ---- New documents ----

tDocHeader TfPVHS::HeaderAfterLast() {
    tDocHeader header = NewDocHeader();
    ReopenDataFile();
    if (RecordCount < 1) return header;
    ReadRecord(RecordCount);
    header = Header;
    header.DocNo.Set("      ");
    header.FirstRow = 0;
    header.RowCount = 0;
    header.Amount = 0.0;
    header.PriceDeviation = 0.0;
    header.Indicator.Set("   ");
    header.OutsideDocNo.Set("          ");
    header.Seq = 0;
    return header;
}

void TfPVHS::NewRecord(int) {
    if (!EntryAllowed) return;
    UseNaturalOrder(0);
    RereadWarehouseState();
    Snapshot = SnapshotOf(State);
    StartDocumentFiles(HeaderAfterLast(), Policy);
    if (Policy.PastClosing) RunPastClosingLoop(true, false);
    else RunCommonLoop(true);
    CloseCodeLists();
}

void TfPVHS::KeyF6(int) {
    if (!EntryAllowed || RecordCount < 1) return;
    ReadRecord(CurrentRecord);
    tCopyKind kind = tCopyKind::Duplicate;
    if (Header.MovementKind.Get() == "250") {
        int picked = PickFromList(40, 15, nullptr, "", {"Vytvořit příjemku s DP 150"_cp, "Duplikace vydejky"_cp});
        if (picked < 1) return;
        if (picked == 1) kind = tCopyKind::Receipt150;
    }
    CopyDocument(kind);
}

void TfPVHS::KeyF7(int) {
    if (EntryAllowed && RecordCount >= 1) CopyDocument(tCopyKind::OppositeKind);
}

void TfPVHS::DeleteRecord(int) {
    if (EntryAllowed && RecordCount >= 1) CopyDocument(tCopyKind::Storno);
}

// F6, F7 and F8: the copy prepared in the work files, then the loop of every document, with
// the header editor asking to confirm what the copy proposes.
void TfPVHS::CopyDocument(tCopyKind kind) {
    ReadRecord(CurrentRecord);
    if (KindClass(Header.MovementKind.Get()) == '3') return;
    tPreparedCopy copy = PrepareDocumentCopy(LastPhysicalRecord, kind, Policy);
    UseNaturalOrder(0);
    ReopenDataFile();
    Redraw();
    if (!copy.Prepared) return;
    Snapshot = copy.Snapshot;
    (KindClass(copy.Header.MovementKind.Get()) == '1' ? ShownReceipt : ShownIssue) = copy.Counters;
    auto prepare = [](TfPVH& editor) {
        for (int field : {kHeadCentre, kHeadKind, kHeadNumber}) editor.FieldWrong[static_cast<std::size_t>(field)] = 1;
        editor.FieldWrong[kHeadOutsideNo] = 1;
    };
    if (Policy.PastClosing) RunPastClosingLoop(false, true, prepare);
    else RunCommonLoop(false, prepare);
    CloseCodeLists();
}

// ---- Printing ----

void TfPVHS::PrintRecord(int n) {
    tDocHeader header;
    std::size_t got = 0;
    if (n < 1 || DataFile.ReadAt(&header, sizeof header, static_cast<int64_t>(n - 1) * sizeof header, got) != 0 ||
        got != sizeof header)
        return;
    PrintDocuments("SK19", {{header, n}}, false, nullptr);
}

void TfPVHS::PrintDocuments(const std::string& report, const std::vector<tNumberedHeader>& headers, bool batch,
                            tPriceCheckNotes* notes) {
    OpenReport(report, 120);
    {
        tSecondRegisterLookup items;
        tDocumentPrintSetup setup = DocumentPrintSetup(DocumentApprover());
        setup.WideHeadings = notes != nullptr;  // SK99's headings
        tDocumentPrint print(items, RegisterFile, setup);
        if (notes) print.RowNote = [notes](const tDocRow& row) { return notes->Note(row); };
        for (const auto& [header, record] : headers) {
            if (notes) notes->StartDocument(header);
            if (batch) print.PrintInBatch(header, record);
            else print.PrintDocument(header, record);
        }
    }
    if (notes && !notes->CountLine().empty()) PrintLine(notes->CountLine());
    CloseReport();
    ShowReport(report);
}

void TfPVHS::PrintList(int) {
    if (Policy.PastClosing || RecordCount < 1) return;
    if (MarkedCount > 0) return PrintMarked();
    ReadRecord(CurrentRecord);
    PrintRecord(LastPhysicalRecord);
    ReadRecord(CurrentRecord);
}

std::vector<tNumberedHeader> TfPVHS::TakeMarkedDocuments() {
    std::vector<tNumberedHeader> headers;
    for (int p = 1; p <= RecordCount; ++p) {
        int record = OrderToRecord(RowToRecord(p));
        if (!IsMarked(record)) continue;
        ReadRecord(p);
        UnmarkRecord(record);
        headers.push_back({Header, record});
    }
    MarkedCount = 0;
    RangeStart = RangeEnd = 0;
    return headers;
}

void TfPVHS::PrintMarked() {
    PrintDocuments("SK19", TakeMarkedDocuments(), true, nullptr);
    ReadRecord(CurrentRecord);
    Redraw();
}

void TfPVHS::CheckPrices() {
    if (RecordCount < 1) return;
    tPriceCheckNotes notes;
    if (MarkedCount > 0) {
        PrintDocuments("SK99", TakeMarkedDocuments(), true, &notes);
    } else {
        ReadRecord(CurrentRecord);
        PrintDocuments("SK99", {{Header, LastPhysicalRecord}}, false, &notes);
    }
    ReadRecord(CurrentRecord);
    Redraw();
}

void TfPVHS::PrintDeliveryNote() {
    if (RecordCount < 1) return;
    ReadRecord(CurrentRecord);
    OpenReport("DL11", 140);
    CloseReport();
    ShowReport("DL11");
    ReadRecord(CurrentRecord);
}

// ---- The job code repair ----

void TfPVHS::RewriteJobCodes() {
    // The posting lock first, so that no posting appends while the file is replaced; then the
    // file alone: a window of another user holds its shared lock and would go on showing the
    // replaced file.
    tUnskippableLock posting(DataPath("ZAPIS P-V"));
    if (!LockExclusive(DataFilePath)) {
        posting.Release();
        Messages().ShowMessage("S příjemkami se pracuje"_cp);
        return;
    }
    {
        struct tBackToShared {
            TfPVHS& Window;
            ~tBackToShared() {
                UnlockFile(Window.DataFilePath);
                Window.ReopenDataFile();
                LockFileToTheEnd(Window.DataFilePath, "");
            }
        } backToShared{*this};
        try {
            tRecordWriteLock records(DataFilePath);
            ::RewriteJobCodes(DataFilePath, JobRewriteSettings());
        } catch (const tIoError& error) {
            Messages().ShowMessage(UserPrefix() + "pise soubor: " + error.what() + " err " +
                                   FormatPicD("######", error.Code));
        }
    }
    Redraw();
}

// ---- The column sort ----

void TfPVHS::SortByColumn(int column) {
    if (Policy.PastClosing) return TfPVH::SortByColumn(column);
    SortRegisterByColumn(*this, column);
}

// ---- The popup ----

void TfPVHS::SetUpPopup() {
    auto item = [](tMenuItem& entry, const std::string& caption, std::function<void()> run) {
        entry.Caption = caption;
        entry.Visible = true;
        entry.OnClick = [run = std::move(run)](tMenuItem&) { run(); };
    };
    item(A1, "Tisk PV", [this] { PrintList(0); });
    item(b1, "Tisk DL", [this] { PrintDeliveryNote(); });
    item(c1, "Kontrola cen", [this] { CheckPrices(); });
    item(d1, "-----------------------------", [] {});
    d1.Enabled = false;
    item(e1, "Odstranění příznaku \"U\" u označených dokladů"_cp,
         [this] { ChangeMarkedFlags([](char flag) { return flag == 'U' ? ' ' : flag; }); });
    item(f1, "Odstranění příznaku \"V\" u označených  dokladů"_cp,
         [this] { ChangeMarkedFlags([](char flag) { return flag == 'V' ? ' ' : flag; }); });
    item(g1, "Nastavení příznaku \"V\" u označených dokladů"_cp, [this] { ChangeMarkedFlags([](char) { return 'V'; }); });
    item(h1, JobRewriteCaption(JobRewriteSettings()), [this] { RewriteJobCodes(); });
}
