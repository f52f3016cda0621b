/*
 * Gives the journal its window: a list of entries, a field editor and a popup. OpenJournal
 * declares the fields over the Entry buffer, opens the list and keeps a blank entry from which new
 * ones start. While an entry is edited, FieldChanged offers code lists, FieldExit checks and
 * FieldChecked refreshes the labels, which also show the totals SumEntries left. Insertions
 * rewrite the file and shift the marks; added, edited and deleted entries are reported to
 * OpenItemsLink. Popup clicks look up their action by caption in a map that other files fill.
 */
#include "accounting/journal_editor.h"

#include "accounting/batch_edit.h"
#include "accounting/file_rewrite.h"
#include "accounting/posting_templates.h"
#include "accounting/received_invoice_series.h"
#include "codebooks/activities.h"
#include "codebooks/calendar.h"
#include "codebooks/chart_of_accounts.h"
#include "codebooks/code_list_pickers.h"
#include "codebooks/cost_centres.h"
#include "codebooks/partners.h"
#include "codebooks/text_list.h"
#include "documents/document_browsers.h"
#include "documents/editor_boxes.h"
#include "framework/dialog_results.h"
#include "framework/help_calls.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

namespace {

// Numbered from 1 in the order of the editor, and used as the index of FieldDescriptors,
// EditorControls and FieldWrong. kFieldCount follows the last member, so a field added at the end
// has to move it along.
enum tField {
    fAgenda = 1, fUp, fLine, fText, fDebitAccount, fDebitCentre, fDebitJob,
    fCreditAccount, fCreditCentre, fCreditJob, fAmount, fDate, fPairing,
};
constexpr int kFieldCount = fPairing;
constexpr const char* kJournalEditorAmountPicture = "### ### ###.##-";
constexpr const char* kNoCentre = "00000";
// The labels beside the fields are as wide as the names they show.
const std::string kNoteBlanks(30, ' ');

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A counted string's text without a copy: the totals look at every entry of a whole journal.
template <std::size_t N>
std::string_view View(const CStr<N>& text) {
    // The stored length comes from the file, so it is held to the capacity before it is used to
    // read. The view points into the entry and lasts no longer than it.
    return std::string_view(text.Data, std::min<std::size_t>(text.Len, N));
}

// Neither "000000" nor the closing account: the side counts in the totals.
bool CountedSide(std::string_view account) { return account != kNoAccount && account != "701000"; }

std::string WithoutDots(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    return text;
}

// In the Czech chart of accounts class 5 holds costs and class 6 revenues. CheckCentre asks this
// before it fills in a job.
bool StartsCostOrRevenue(const std::string& account) {
    return !account.empty() && (account[0] == '5' || account[0] == '6');
}

// Made on first use, so actions can be installed in whatever order the program's parts start. The
// keys are captions in code page 1250.
std::map<std::string, tJournalAction>& JournalActions() {
    static std::map<std::string, tJournalAction> actions;
    return actions;
}

// Kept in an item's Tag: kOpen items work as soon as the journal opens, kLocked ones wait for a
// Ctrl+click, and the separator gets no click handler.
enum tPopupTag { kOpen, kLocked, kSeparator };

// Shown only where the installation keeps an open-items ledger.
constexpr const char* kLedgerItem = "SaldoUc";

// Locked marks the items that start disabled and whose click first asks RewriteRefusedToReader.
struct tPopupItem {
    const char* Caption;
    bool Locked;
};

// The popup in its order; "-" is the separator.
const std::vector<tPopupItem>& PopupItems() {
    static const std::vector<tPopupItem> items = {
        {"Opis"_utf8, false}, {"Setřízení zápisů"_utf8, false}, {"Vnucení příznaku agendy"_utf8, false},
        {"Nastavení způsobu vkládání textu"_utf8, false}, {"Kontrola datumu"_utf8, false}, {"Záměna datumu"_utf8, false},
        {"Export pro PAP"_utf8, false}, {"Oprava datumu - rok 2000"_utf8, false}, {"-"_utf8, false},
        {"Přepočet na EURa"_utf8, true}, {"Vlož záznam"_utf8, true}, {"RavelFonda-Tuplan"_utf8, true}, {"Ravelfonda-211"_utf8, true},
        {"Přečíslování UP"_utf8, true}, {"Oprava rozdílu 0.00"_utf8, true}, {"Úprava PS "_utf8, true},
        {"Přeúčtování Vorta 811"_utf8, true}, {"221200-221700"_utf8, true}, {"Oprava délky textu"_utf8, true},
        {"vyberdatum"_utf8, true}, {"Kontrola MD-Dal"_utf8, true}, {"Uprav šířky"_utf8, false}, {"Export UC Vorta"_utf8, false},
    };
    return items;
}

}  // namespace

// A caption installed again replaces the earlier action, and an empty action removes it; a click
// on the item then says that it is not available.
void InstallJournalAction(const std::string& caption, tJournalAction action) {
    if (action) JournalActions()[caption] = std::move(action);
    else JournalActions().erase(caption);
}

// One set of callbacks shared by the journal windows. A callback may be left empty, so it is
// tested before it is called.
tOpenItemsLink& OpenItemsLink() {
    static tOpenItemsLink link;
    return link;
}

TfUc::TfUc(std::string name) : TfSoub(std::move(name)) {
    UnlistedFields = 1;  // the agenda is edited, not listed
    SetUpPopup();
    // The action gets the window it was clicked in, so this one entry in the shared map serves
    // both fUc and fUc_2. The second form to be built merely installs the same thing again.
    InstallJournalAction("Vlož záznam"_cp, [](TfUc& window) { window.DuplicateEntry(); });
}

TfUc& fUc() {
    static TfUc form("fUc");
    return form;
}

TfUc& fUc_2() {
    static TfUc form("fUc_2");
    return form;
}

void TfUc::SetUpPopup() {
    int k = 0;
    for (const tPopupItem& item : PopupItems()) {
        std::string caption = Utf8ToCp1250(item.Caption);
        // The names run Uc1, Uc2 and so on, the separator taking a number too. OpenJournal and
        // CtrlClick find these items by the "Uc" prefix.
        tMenuItem& entry = PopupMenu1.Add("Uc" + std::to_string(++k), caption);
        entry.Tag = caption == "-" ? kSeparator : item.Locked ? kLocked : kOpen;
        if (entry.Tag == kSeparator) continue;
        // The caption is captured by value because the loop's string is gone by the time of a
        // click. The action is looked up at the click, not here, so it may be installed after the
        // form is built.
        entry.OnClick = [this, caption, locked = item.Locked](tMenuItem&) {
            if (locked && RewriteRefusedToReader()) return;
            auto found = JournalActions().find(caption);
            if (found == JournalActions().end()) {
                Messages().ShowMessage(TrimRightBlanks(caption) + " není k dispozici"_cp);
                return;
            }
            found->second(*this);
        };
    }
    // The name "SaldoUc" does not begin with "Uc", which keeps this item out of the loops that
    // enable and lock the others. Its visibility is set by OpenJournal.
    tMenuItem& ledger = PopupMenu1.Add(kLedgerItem, "Saldokonto nepáry"_cp);
    ledger.OnClick = [](tMenuItem&) {
        if (OpenItemsLink().ShowLedger) OpenItemsLink().ShowLedger();
    };
}

void TfUc::DeclareFields() {
    // Entry is the buffer for the record being edited and Shown the one for list rows, so drawing
    // rows does not overwrite the entry in hand.
    MainBuffer = reinterpret_cast<uint8_t*>(&Entry);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = kFieldCount;
    tFieldList& f = FieldDescriptors;
    f.Allocate(kFieldCount);
    DefineField(f.Field(fAgenda), "Agenda ", 35, 1, "X", Blanks(2), 0, 0, "");
    DefineField(f.Field(fUp), "Účetní předpis "_cp, 2, 1, "P", "000000", 0, 0, "");
    DefineField(f.Field(fLine), "Řádek          "_cp, 2, 2, "P", "00", 0, 0, "");
    DefineField(f.Field(fText), ">Text          ", 2, 3, "X", Blanks(30), 0, 0, "");
    DefineField(f.Field(fDebitAccount), ">Účet Má dáti  "_cp, 2, 4, "L", kNoAccount, 26, 4, kNoteBlanks);
    DefineField(f.Field(fDebitCentre), ">Středisko MD  "_cp, 2, 5, "P", kNoCentre, 26, 5, kNoteBlanks);
    DefineField(f.Field(fDebitJob), ">Zakázka MD    "_cp, 2, 6, "X", Blanks(20), 42, 6, kNoteBlanks);
    DefineField(f.Field(fCreditAccount), ">Účet Dal      "_cp, 2, 7, "L", kNoAccount, 26, 7, kNoteBlanks);
    DefineField(f.Field(fCreditCentre), ">Středisko Dal "_cp, 2, 8, "P", kNoCentre, 26, 8, kNoteBlanks);
    DefineField(f.Field(fCreditJob), ">Zakázka DAL   "_cp, 2, 9, "X", Blanks(20), 42, 9, kNoteBlanks);
    // The labels of the amount, date and pairing fields serve as the place for the debit total,
    // the credit total and their difference; FieldChecked fills them.
    DefineField(f.Field(fAmount), ">       Částka "_cp, 2, 10, "### ### ###.##-C", Blanks(15), 35, 10, kNoteBlanks);
    DefineField(f.Field(fDate), ">Datum         ", 2, 11, "d", "00.00.00", 35, 11, kNoteBlanks);
    DefineField(f.Field(fPairing), ">Párovací údaj "_cp, 2, 12, "P", "0000000000", 35, 12, kNoteBlanks);
}

void TfUc::OpenJournal(const std::string& nextNumber, const std::string& fileName) {
    TextMode = StrToInt0(GetReg("par\\dphint.par", "UP DoTextu"));
    // A setting that is missing or outside 1 to 4 falls back to 1, where the text is typed without
    // a list.
    if (TextMode < 1 || TextMode > 4) TextMode = 1;
    NextNumber = nextNumber;
    DeclareFields();
    // The leading "=" belongs to the way the path is given, not to the name. "=OPrava.wrk" shows
    // as "OPrava.wrk" and gives the default agenda "OP", which PrepareNewEntry replaces with that
    // of the current entry where there is one.
    std::string bare = !fileName.empty() && fileName[0] == '=' ? fileName.substr(1) : fileName;
    DefaultAgenda = UpperCz(bare.substr(0, 2));
    OpenRecordWindow(fileName, bare, " Mezera=Oprava  F1=Help  F4=Přidej  ^F4=Vlož před záznam  F8=Zruš  ^F8=Zruš_označené Esc=Konec  F10=Menu "_cp,
                     " Účetní zápis "_cp, " F1=help  >Enter=číselník,Dal-MD  Esc=ven F2-Zápis "_cp, 1, 12, 103, 25, 0xD0FFFF,
                     clBlack, 20, 12, 80, 26, 0xA0FFFF, clBlack, 99999, static_cast<int>(sizeof(tJournalEntry)),
                     kFieldCount, -1);
    EditMode = true;
    for (tMenuItem& item : PopupMenu1.Items())
        if (item.Name.rfind("Uc", 0) == 0) {
            item.Visible = true;
            // Set at each opening, so items unlocked by a Ctrl+click in an earlier journal are
            // locked again.
            item.Enabled = item.Tag == kOpen;
        }
    if (tMenuItem* ledger = PopupMenu1.Find(kLedgerItem)) ledger->Visible = static_cast<bool>(OpenItemsLink().ShowLedger);
    // Entry is packed from the freshly declared fields and copied while no record has been read
    // into it yet. PrepareNewEntry starts new entries from this copy.
    TfSoub::PackRecord();
    BlankEntry = Entry;
    OpenChartOfAccounts();
    OpenCostCentres();
    OpenActivities();
}

// ---- Totals ----

void TfUc::SumEntries(int first, int last) {
    // The range is cut to the records that exist. With nothing left to sum, the method returns and
    // the totals keep their earlier values.
    first = std::max(first, 1);
    last = std::min(last, RecordCount);
    if (RecordCount < 1 || last < first) return;
    Currency debit{}, credit{};
    // Small enough that the block just read is still in the processor's cache as it is summed.
    constexpr int kPerBlock = 2048;
    std::vector<tJournalEntry> block(kPerBlock);
    for (int n = first; n <= last;) {
        int count = std::min(kPerBlock, last - n + 1);
        std::size_t size = static_cast<std::size_t>(count) * sizeof(tJournalEntry), got = 0;
        int error = DataFile.ReadAt(block.data(), size, static_cast<int64_t>(n - 1) * RecordLength, got);
        if (error == 0 && got != size) error = kErrReadPastEnd;
        // A failed or short read throws before the three totals are set, so they do not end up
        // holding half a sum.
        if (error) throw tIoError(error, DataFilePath);
        for (int k = 0; k < count; ++k) {
            const tJournalEntry& e = block[static_cast<std::size_t>(k)];
            int64_t amount = e.Amount;
            // Entries of agenda "SA" and those with amount 0 stay out of the totals.
            if (amount == 0 || View(e.Agenda) == "SA") continue;
            // Rounded at each addition: two amounts of 0.004 leave 0.00, where rounding their sum
            // once at the end would give 0.01. The difference is then taken from the rounded
            // totals.
            if (CountedSide(View(e.DebitAccount))) debit = RoundCurr2(Currency::FromRaw(debit.Raw + amount));
            if (CountedSide(View(e.CreditAccount))) credit = RoundCurr2(Currency::FromRaw(credit.Raw + amount));
        }
        n += count;
    }
    DebitTotal = debit;
    CreditTotal = credit;
    Difference = RoundCurr2(Currency::FromRaw(debit.Raw - credit.Raw));
}

// True when the sides agree to two decimals, and also for an empty journal. Otherwise the
// difference is shown and the result is false, which the batch editor passes on to its caller.
bool TfUc::CheckBalance() {
    ReopenDataFile();
    if (RecordCount < 1) return true;
    SumEntries(1, RecordCount);
    if (Difference.Raw == 0) return true;
    PromptFields(40, 10, NoDialogCallback, "Rozdíl MD-DAL"_cp,
                 {"Rozdíl MD-Dal "_cp, FormatPicC(kJournalEditorAmountPicture, Difference)});
    return false;
}

// ---- The list ----

std::string TfUc::RowText(int n) {
    ReadDisplayRecord(n);
    UnpackDisplayRecord();
    std::string text;
    // Begins at fUp because the agenda is edited but not listed. ColumnText counts from 0 and
    // fields from 1, hence the i - 1.
    for (int i = fUp; i <= kFieldCount; ++i) {
        if (i > fUp) text += ' ';
        text += ColumnText[static_cast<std::size_t>(i - 1)];
    }
    return text;
}

void TfUc::ShowFormHelp(int) { ShowHelpTopic("uz\\uz", "Opravy"); }

void TfUc::CtrlClick() {
    for (tMenuItem& item : PopupMenu1.Items())
        if (item.Name.rfind("Uc", 0) == 0 && item.Tag == kLocked) item.Enabled = true;
}

void TfUc::sgRolMouseDown(tMouseButton button, tShiftState shift, int x, int y) {
    // A Ctrl+click with either button is used up here to unlock the items; the base class does not
    // see it, so it has no further effect on the list.
    if ((shift & ssCtrl) && (button == tMouseButton::Left || button == tMouseButton::Right)) return CtrlClick();
    TfSoub::sgRolMouseDown(button, shift, x, y);
}

// ---- Entries ----

void TfUc::PrepareNewEntry() {
    ReopenDataFile();
    if (RecordCount > 0) {
        // Brings the totals up to date for the editor: its labels show them, and the amount field
        // offers Difference.
        SumEntries(1, RecordCount);
        if (CurrentRecord >= 1 && CurrentRecord <= RecordCount) {
            ReadRecord(CurrentRecord);
            // The agenda is taken from the current entry before the next step overwrites Entry
            // with the blank one.
            DefaultAgenda = Entry.Agenda.Get();
        }
    }
    Entry = BlankEntry;
    std::string number = (NextNumber + Blanks(8)).substr(0, 8);
    Entry.Up.Set(number.substr(0, 6));
    Entry.Line.Set(number.substr(6, 2));
    Entry.Agenda.Set(DefaultAgenda);
}

void TfUc::AdvanceNumber(const tJournalEntry& entry) {
    // Goes on from the number actually stored, which the user may have changed in the editor. When
    // there is no next number, NextNumber stays.
    if (std::optional<std::string> next = NextEntryNumber(entry.Up.Get() + entry.Line.Get())) NextNumber = *next;
}

void TfUc::NewRecord(int key) {
    PrepareNewEntry();
    // SavingEditor tells WriteRecordAmount that the amount comes from the editor. DataChanged is
    // cleared so that after the base call it shows whether an entry was really stored; if not, the
    // number does not move on and the open-items link hears nothing.
    SavingEditor = true;
    DataChanged = false;
    TfSoub::NewRecord(key);
    SavingEditor = false;
    if (EditorCancelledFlag || !DataChanged) return;
    AdvanceNumber(Entry);
    if (OpenItemsLink().Added) OpenItemsLink().Added(Entry);
}

// Inserts a new entry before the current one. In an empty list, or without a current entry, there
// is no place to insert before, so the entry is added in the ordinary way.
void TfUc::KeyCtrlF4(int key) {
    if (RecordCount < 1 || CurrentRecord < 1) return NewRecord(key);
    if (RewriteRefusedToReader()) return;
    // The place is remembered before PrepareNewEntry and the editor run.
    int at = CurrentRecord;
    PrepareNewEntry();
    EditingExisting = false;
    SavingEditor = true;
    UnpackRecord();
    ShowRecordEditor();
    EditingExisting = true;
    if (!EditorCancelledFlag) {
        // WriteRecord is not used on this path, so the exact amount has to be restored by hand. It
        // must follow PackRecord, which fills Entry from the shown text, and come while
        // SavingEditor is still set.
        PackRecord();
        WriteRecordAmount();
    }
    SavingEditor = false;
    if (EditorCancelledFlag) return;
    // A copy is needed because Entry is the window's working buffer and the list is repositioned
    // during the insertion. The number and the open-items link need the entry as it was inserted.
    tJournalEntry inserted = Entry;
    if (!InsertAt(at, inserted)) return;
    SaveStoredValues();
    AdvanceNumber(inserted);
    if (OpenItemsLink().Added) OpenItemsLink().Added(inserted);
}

void TfUc::DuplicateEntry() {
    if (RecordCount < 1 || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    ReadRecord(CurrentRecord);
    // The copy goes in at the place of the original, which moves one down, and it keeps the same
    // UP and line.
    InsertAt(CurrentRecord, Entry);
}

bool TfUc::InsertAt(int position, const tJournalEntry& insert) {
    int at = 0;
    bool written = RewriteWindowFile(*this, [&](tReplacementFile& out) {
        // A place past the end becomes the end. With 10 entries, position 4 copies 1 to 3, adds
        // the new one and then copies 4 to 10; position 15 gives place 11 with nothing left to
        // move.
        at = std::min(position, RecordCount + 1);
        if (int error = CopyRecords(*this, 1, at - 1, out)) return error;
        if (int error = out.Append(&insert, sizeof insert)) return error;
        int moving = RecordCount - at + 1;
        ShowListProgress(moving);
        return CopyRecords(*this, at, moving, out, [this](int moved) { SetListProgress(moved); });
    });
    HideListProgress();
    if (!written) return false;
    // Done only once the new file is in place; if the rewrite failed, the entries have not moved
    // and their marks are still right.
    MoveMarksDown(at);
    DataChanged = true;
    GoToRecord(std::min(position, RecordCount), 0);
    Redraw();
    return true;
}

// The marks stay with their entries: from the inserted one on, each stands one place further.
// Entries beyond the marks' bitmap carry none, so the walk starts where it ends.
void TfUc::MoveMarksDown(int from) {
    // Walks from the end so that a mark is read before its place is overwritten. With marks on 4
    // and 5 and an insertion at 4, place 6 takes the mark of 5, place 5 that of 4, and 4 is left
    // unmarked for the new entry.
    for (int n = std::min(RecordCount, gMarkBase + MarkCapacity); n > from; --n) {
        if (IsMarked(n - 1)) MarkRecord(n);
        else UnmarkRecord(n);
    }
    UnmarkRecord(from);
}

void TfUc::DeleteRecord(int record) {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    ReadRecord(CurrentRecord);
    // Kept before the base class deletes, because the open-items link needs the entry as it was.
    // It is told only if DataChanged shows that the deletion took place.
    tJournalEntry deleted = Entry;
    DataChanged = false;
    TfSoub::DeleteRecord(record);
    if (DataChanged && OpenItemsLink().Deleted) OpenItemsLink().Deleted(deleted);
}

void TfUc::KeyCtrlF8(int) {
    for (int n = 1; n <= RecordCount; ++n) {
        if (!IsMarked(n)) continue;
        ReadRecord(n);
        // Copied before MarkDeleted touches Entry. The record is then written back to its own
        // place, so the numbers of the entries still to come do not shift during the loop.
        tJournalEntry deleted = Entry;
        MarkDeleted();
        WriteRecord(n);
        UnmarkRecord(n);
        DataChanged = true;
        if (OpenItemsLink().Deleted) OpenItemsLink().Deleted(deleted);
    }
    Redraw();
}

void TfUc::EditRecord() {
    if (RecordCount < 1 || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    ReadRecord(CurrentRecord);
    // The open-items link gets the entry from before and after the edit, so the old state has to
    // be copied before the editor packs into Entry.
    tJournalEntry before = Entry;
    SumEntries(1, RecordCount);
    SavingEditor = true;
    DataChanged = false;
    TfSoub::EditRecord();
    SavingEditor = false;
    if (DataChanged && OpenItemsLink().Edited) OpenItemsLink().Edited(before, Entry);
}

// The amount as stored, unless another one was typed: the shown text has two of its four decimals.
void TfUc::WriteRecordAmount() {
    // An amount of 10.0001 shows as 10.00; saving an entry whose amount was not touched must not
    // cut it to 10.0000. Outside the editor SavingEditor is false, so writes such as those of
    // KeyCtrlF8 keep the amount just read and do not take one left from an earlier edit.
    if (SavingEditor && !AmountTyped(Value(fAmount))) Entry.Amount = ExactAmount;
}

void TfUc::WriteRecord(int n) {
    WriteRecordAmount();
    TfSoub::WriteRecord(n);
}

// ---- The editor ----

std::string TfUc::Value(int field) const { return FieldBoxText(*this, field); }

void TfUc::SetValue(int field, const std::string& text) { SetFieldBox(*this, field, text); }

void TfUc::Label(int field, const std::string& text) {
    std::size_t at = static_cast<std::size_t>(field);
    // Does nothing for a field that has no control or no label beside it.
    if (at < EditorControls.size() && EditorControls[at].Note) EditorControls[at].Note->Caption = text;
}

void TfUc::ShowAmount(int64_t amount, std::string& text) {
    // The exact amount and the text it was shown as are kept as a pair; AmountTyped compares
    // against that text. An amount put into the editor without this call would count as typed.
    ExactAmount = amount;
    text = FormatPic(kJournalEditorAmountPicture, static_cast<double>(amount) / Currency::kScale);
    ExactAmountText = text;
}

bool TfUc::AmountTyped(const std::string& text) const {
    // Blanks are ignored, so "1 234.50" and "1234.50" are the same amount and mere realignment is
    // not taken for typing.
    return TrimRightBlanks(RemoveSpaces(text)) != TrimRightBlanks(RemoveSpaces(ExactAmountText));
}

void TfUc::BeforeEditor() {
    std::string amount;
    // Called for what it stores, ExactAmount and its text; the local string is not used further.
    // The loop then fills the labels and, for an empty date, the work date.
    ShowAmount(Entry.Amount, amount);
    for (int i = 1; i <= kFieldCount; ++i) {
        std::string text = Value(i);
        FieldChecked(i, text);
    }
}

// Refreshes what stands beside a field without judging the value. Names are cut or padded to 30
// places, the width of the label.
void TfUc::FieldChecked(int field, std::string& text) {
    std::string name;
    switch (field) {
    case fDebitAccount:
    case fCreditAccount:
        AccountName(text, name);
        Label(field, (name + Blanks(30)).substr(0, 30));
        break;
    case fDebitCentre:
    case fCreditCentre:
        CostCentreName(text, name);
        Label(field, (name + Blanks(30)).substr(0, 30));
        break;
    case fDebitJob:
    case fCreditJob:
        ActivityName((text + Blanks(20)).substr(0, 20), name);
        Label(field, !name.empty() && name[0] == ' ' ? Blanks(30) : (name + Blanks(30)).substr(0, 30));
        break;
    case fAmount: Label(field, FormatPicC(kJournalEditorAmountPicture, DebitTotal) + " Má dáti"_cp); break;
    case fDate:
        // An empty date becomes the work date here, so a new entry opens with a date already in
        // place.
        if (TrimRightBlanks(text).empty() || text == "00.00.00") {
            text = WorkDate();
            SetValue(field, text);
        }
        Label(field, FormatPicC(kJournalEditorAmountPicture, CreditTotal) + " Dal");
        break;
    case fPairing: Label(field, FormatPicC(kJournalEditorAmountPicture, Difference) + " Rozdíl"_cp); break;
    default: break;
    }
}

void TfUc::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    std::size_t at = static_cast<std::size_t>(field);
    switch (field) {
    case fDebitAccount:
    case fCreditAccount:
        // "000000" stands for an empty side and is accepted without asking the chart of accounts.
        // For other accounts a true result of CheckAccount marks the field as wrong.
        if (text != kNoAccount) FieldWrong[at] = CheckAccount(text) ? 1 : 0;
        else FieldWrong[at] = 0;
        SetValue(field, text);
        FieldChecked(field, text);
        break;
    case fDebitCentre:
    case fCreditCentre: CheckCentre(field, text); break;
    case fDate: CheckDate(text); break;
    default: break;
    }
}

void TfUc::CheckCentre(int field, std::string& text) {
    std::size_t at = static_cast<std::size_t>(field);
    std::string account = Value(field == fDebitCentre ? fDebitAccount : fCreditAccount);
    int jobField = field == fDebitCentre ? fDebitJob : fCreditJob;
    // A side without an account cannot have a centre, so whatever was typed goes back to "00000"
    // and counts as right.
    if (account == kNoAccount) {
        text = kNoCentre;
        FieldWrong[at] = 0;
    } else {
        FieldWrong[at] = CheckCostCentre(text, account) ? 1 : 0;
        std::string job = Value(jobField);
        // No job means an empty field, one starting with a blank, or one starting with "00000".
        // With gCustRvz set, account 518000 and centre 00120, the job becomes "00120" padded to 20
        // places; with account 311000 it stays as it is.
        bool noJob = job.empty() || job[0] == ' ' || job.rfind(kNoCentre, 0) == 0;
        if (noJob && gCustRvz && StartsCostOrRevenue(account)) {
            std::string filled = (text + Blanks(20)).substr(0, 20);
            SetValue(jobField, filled);
            FieldChecked(jobField, filled);
        }
    }
    SetValue(field, text);
    FieldChecked(field, text);
}

// Outside the accounting year or period the date is only noted: entries of another period are
// sometimes meant.
void TfUc::CheckDate(std::string& text) {
    text = FormatDate6(ParseDate(text));
    SetValue(fDate, text);
    // The cuts below need the full DD.MM.RR: in "15.03.24" the month starts at place 3 and the
    // year at place 6. An empty gLedgerYear or gLedgerPeriod switches off its comparison.
    if (text.size() < 8) return;
    std::string year = text.substr(6, 2), month = text.substr(3, 2);
    if (!TrimRightBlanks(gLedgerYear).empty() && gLedgerYear != year)
        Messages().ShowMessage("Neodpovídá účetní rok :"_cp + gLedgerYear + ":" + year + ":");
    if (!TrimRightBlanks(gLedgerPeriod).empty() && gLedgerPeriod != month)
        Messages().ShowMessage("Neodpovídá účetní období :"_cp + gLedgerPeriod + ":" + month + ":");
}

void TfUc::FieldChanged(int field, std::string& text) {
    std::size_t at = static_cast<std::size_t>(field);
    bool debitSide = field == fDebitCentre || field == fDebitJob;
    // Used by the centre and job cases, where no list is offered while that side's account is
    // "000000".
    std::string sideAccount = Value(debitSide ? fDebitAccount : fCreditAccount);
    switch (field) {
    case fText: PickText(text); break;
    case fDebitAccount:
    case fCreditAccount: FieldWrong[at] = PickAccount(text) ? 1 : 0; break;
    case fDebitCentre:
    case fCreditCentre:
        if (sideAccount != kNoAccount) FieldWrong[at] = PickCostCentre(text) ? 1 : 0;
        break;
    case fDebitJob:
    case fCreditJob:
        if (sideAccount != kNoAccount) FieldWrong[at] = PickJob(text) ? 1 : 0;
        break;
    case fAmount: {
        // Proposes the amount that evens out the journal. With debits of 1000 and credits of 1210
        // the difference is -210; an entry without a credit account then gets 210, which on the
        // debit side closes the gap.
        int64_t amount = Difference.Raw;
        if (amount < 0 && Value(fCreditAccount) == kNoAccount) amount = -amount;
        ShowAmount(amount, text);
        break;
    }
    case fDate:
        // The date goes in without dots, "15.03.24" as "150324". If no date is picked, the text
        // stays as it was.
        if (std::string picked = DejDatum(WithoutDots(RemoveSpaces(text))); !picked.empty()) text = picked;
        break;
    case fPairing: PickPairing(text); break;
    default: break;
    }
    // The picked value goes through the same steps as a typed one: into the box, then the label,
    // then the checks made on leaving the field.
    SetValue(field, text);
    FieldChecked(field, text);
    FieldExit(field, text);
}

void TfUc::PickText(std::string& text) {
    // In mode 1 none of the branches applies and the text stays as typed. In the others the list's
    // current record after closing is the choice; if it lies outside the list, nothing is changed.
    if (TextMode == 2) {
        OpenTexts("txt1.dta", "Text");
        TfTXT1& texts = fTXT1();
        texts.ShowModal();
        if (texts.CurrentRecord >= 1 && texts.CurrentRecord <= texts.RecordCount) {
            texts.ReadRecord(texts.CurrentRecord);
            text = texts.Record.Text.Get();
        }
        texts.CloseList();
    } else if (TextMode == 3) {
        OpenPartners("ORG.dta");
        TfOrg& partners = fOrg();
        partners.ShowModal();
        if (partners.CurrentRecord >= 1 && partners.CurrentRecord <= partners.RecordCount) {
            partners.ReadRecord(partners.CurrentRecord);
            text = partners.Record.Adr1.Get();
        }
        partners.CloseList();
    } else if (TextMode == 4) {
        TfCis11& templates = fCis11();
        templates.OpenPostingTemplates();
        templates.ShowModal();
        if (templates.CurrentRecord >= 1 && templates.CurrentRecord <= templates.RecordCount) {
            templates.ReadRecord(templates.CurrentRecord);
            // The first line of the template fills the accounts and centres of both sides as well
            // as the text. The jobs and the amount are left to the user.
            tTemplateLine line = templates.Record.Lines[0];
            text = templates.Record.Name.Get();
            SetValue(fDebitAccount, line.DebitAccount.Get());
            SetValue(fDebitCentre, line.DebitCentre.Get());
            SetValue(fCreditAccount, line.CreditAccount.Get());
            SetValue(fCreditCentre, line.CreditCentre.Get());
            for (int field : {fDebitAccount, fDebitCentre, fCreditAccount, fCreditCentre}) {
                std::string value = Value(field);
                // The values were set past the usual path of these fields, so their labels have to
                // be refreshed here to show the new names.
                FieldChecked(field, value);
            }
        }
        templates.CloseList();
    }
}

void TfUc::PickPairing(std::string& text) {
    int picked = PickFromList(10, 10, NoDialogCallback, "", {"Do příjemek-výdejek"_cp, "Do přijatých faktur"_cp});
    if (picked == 1) {
        TfPVHlav& headers = fPVHlav();
        headers.OpenDocumentHeaders("sk01h.dta");
        headers.EditMode = false;
        headers.ShowModal();
        if (headers.CurrentRecord >= 1 && headers.CurrentRecord <= headers.RecordCount) {
            headers.ReadRecord(headers.CurrentRecord);
            // The pairing field has ten places; the four zeros fill it up for a document number of
            // six.
            text = "0000" + headers.Header.DocNo.Get();
        }
        headers.CloseList();
    } else if (picked == 2) {
        PickReceivedInvoice(text);
    }
}

void InstallJournalBatchEditor() {
    InstallBatchEditor([](const std::string& workFile) {
        TfUc& editor = fUc();
        editor.OpenJournal("00000101", workFile);
        editor.ShowModal();
        // The balance is checked while the journal is still open, since CheckBalance reads the
        // window's file; closing has to come after it. The result tells the batch code whether the
        // work file's sides agree.
        bool balanced = editor.CheckBalance();
        editor.CloseList();
        return balanced;
    });
}
