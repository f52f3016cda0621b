/*
 * Lets the user browse, edit, sort, convert and print the ledger of open items in a record window.
 * The base window reads and writes one record at a time through the Item buffer, and the overrides
 * here add the read-only check, the numbering of new items and the field checks. Changes to the
 * whole file stream all items through ReadEachItem into a replacement file, either changed one by
 * one or in sorted order. Marks and the current record are positions in the file, so a sort has to
 * clear the first and look up the second again. ShowOpenItemsLedger runs the whole cycle: code
 * lists, opening, modal display, closing.
 */
#include "accounting/open_items_window.h"

#include "accounting/file_rewrite.h"
#include "accounting/open_items_report.h"
#include "codebooks/chart_of_accounts.h"
#include "codebooks/cost_centres.h"
#include "framework/dialog_results.h"
#include "framework/help_calls.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

enum tOpenItemsWindowField {
    fOpenItemsWindowAgenda = 1, fOpenItemsWindowUp, fOpenItemsWindowLine, fOpenItemsWindowText, fOpenItemsWindowAccount, fOpenItemsWindowCentre, fOpenItemsWindowJob,
    fOpenItemsWindowCounterAccount, fOpenItemsWindowCounterCentre, fOpenItemsWindowCounterJob, fOpenItemsWindowAmount, fOpenItemsWindowDate, fOpenItemsWindowPairingKey,
};
constexpr int kOpenItemsWindowFieldCount = fOpenItemsWindowPairingKey;
// A block of 30,000 items of 149 bytes takes 4,470,000 bytes of memory.
constexpr int kItemsPerBlock = 30'000;
constexpr const char* kOpenItemsWindowNoCentre = "00000";

// The menu entries a Ctrl + right click enables; each is done once.
constexpr const char* kEuroItem = "Sa3";
constexpr const char* kPeriodItem = "Sa4";

std::string OpenItemsWindowBlanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string OpenItemsWindowPadded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

#pragma pack(push, 1)
// The key takes 51 bytes, its 50 characters and one more, and the item 149. The packing keeps the
// two adjacent without padding, and RunSort is given this size as the record length.
struct tOpenItemSortRecord {  // 200 bytes
    CStr<50> Key;             // the column's text + the item's place in the file as "#######"
    OpenItem Item;
};
#pragma pack(pop)

// A column's text as it sorts: fixed width, so that the place behind it keeps equal texts in
// file order; the date as YYMMDD.
std::string SortText(int column, const OpenItem& item) {
    switch (column) {
    case fOpenItemsWindowAgenda: return OpenItemsWindowPadded(item.Agenda.Get(), 2);
    case fOpenItemsWindowUp: return OpenItemsWindowPadded(item.Up.Get(), 6);
    case fOpenItemsWindowLine: return OpenItemsWindowPadded(item.Line.Get(), 2);
    case fOpenItemsWindowText: return OpenItemsWindowPadded(item.Text.Get(), 30);
    case fOpenItemsWindowAccount: return OpenItemsWindowPadded(item.Account.Get(), 6);
    case fOpenItemsWindowCentre: return OpenItemsWindowPadded(item.Centre.Get(), 5);
    case fOpenItemsWindowJob: return OpenItemsWindowPadded(item.Job.Get(), 20);
    case fOpenItemsWindowCounterAccount: return OpenItemsWindowPadded(item.CounterAccount.Get(), 6);
    case fOpenItemsWindowCounterCentre: return OpenItemsWindowPadded(item.CounterCentre.Get(), 5);
    case fOpenItemsWindowCounterJob: return OpenItemsWindowPadded(item.CounterJob.Get(), 20);
    case fOpenItemsWindowAmount: return FormatPic("###############.##-", Currency::FromRaw(item.Amount).ToDouble());
    case fOpenItemsWindowDate: return SwapDate6(OpenItemsWindowPadded(item.Date.Get(), 6));
    default: return OpenItemsWindowPadded(item.PairingKey.Get(), 15);
    }
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

TfSA::TfSA(std::string name) : TfSoub(std::move(name)) { SetUpMenu(); }

TfSA& fSA() {
    static TfSA form("fSA");
    return form;
}

// A separate instance has its own Item buffer and record position, so work done through it leaves
// those of fSA alone.
TfSA& fSALink() {
    static TfSA form("fSALink");
    return form;
}

void TfSA::SetUpMenu() {
    auto add = [this](const char* name, const std::string& caption, void (TfSA::*action)(), bool writes) {
        tMenuItem& item = PopupMenu1.Add(name, caption);
        // The action and the flag are captured by value because they are parameters of add, gone
        // by the time of the click. The rights are tested at each click, not when the menu is
        // built.
        item.OnClick = [this, action, writes](tMenuItem&) {
            if (writes && RewriteRefusedToReader()) return;
            (this->*action)();
        };
    };
    add("Sa1", "Opis odtud nebo označených"_cp, &TfSA::PrintItems, false);
    add("Sa2", "Oprava rozdílu 0.00"_cp, &TfSA::RoundAmounts, true);
    add(kEuroItem, "Převeď na EURa"_cp, &TfSA::ConvertToEuro, true);
    add(kPeriodItem, "Oprav uc.obd."_cp, &TfSA::MendPeriod, true);
}

void TfSA::DeclareFields() {
    // The base window works on raw bytes, so Item and Shown must stay members that live as long as
    // the form. The fields follow the order of OpenItem; Period and Side have no field and cannot
    // be edited in the window.
    MainBuffer = reinterpret_cast<uint8_t*>(&Item);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = kOpenItemsWindowFieldCount;
    tFieldList& f = FieldDescriptors;
    f.Allocate(kOpenItemsWindowFieldCount);
    DefineField(f.Field(fOpenItemsWindowAgenda), "Agenda         ", 2, 1, "X", OpenItemsWindowBlanks(2), 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowUp), "Účetní předpis "_cp, 2, 2, "P", "000000", 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowLine), "Řádek          "_cp, 2, 3, "P", "00", 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowText), ">Text          ", 2, 4, "X", OpenItemsWindowBlanks(30), 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowAccount), "Účet           "_cp, 2, 5, "L", kNoAccount, 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowCentre), "Středisko      "_cp, 2, 6, "P", kOpenItemsWindowNoCentre, 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowJob), "Zakázka        "_cp, 2, 7, "X", OpenItemsWindowBlanks(20), 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowCounterAccount), "Protiúčet      "_cp, 2, 8, "L", kNoAccount, 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowCounterCentre), "Středisko pr.  "_cp, 2, 9, "P", kOpenItemsWindowNoCentre, 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowCounterJob), "Zakázka pr.    "_cp, 2, 10, "X", OpenItemsWindowBlanks(20), 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowAmount), ">       Částka "_cp, 2, 11, "### ### ###.##-C", OpenItemsWindowBlanks(15), 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowDate), ">Datum         ", 2, 12, "d", "00.00.00", 0, 0, "");
    DefineField(f.Field(fOpenItemsWindowPairingKey), "Párovací klíč  "_cp, 2, 13, "P", "000000000000000", 0, 0, "");
}

void TfSA::OpenLedger(const std::string& fileName) {
    // The fields and buffers are declared first, because OpenRecordWindow is given their count and
    // the record length of the same layout.
    DeclareFields();
    OpenRecordWindow(fileName, "SALDOKONTO NEPÁRY OPRAVY"_cp,
                     " Mezera=Oprava  F1=Help  F4=Přidej  F5=Záměna saldokontního účtu  F8=Zruš  Esc=Konec  F10=Menu "_cp,
                     " Saldokontní položka "_cp, " F1=help  Esc=ven F2-Zápis "_cp, 1, 1, 130, 25, 0xD0FFFF, clBlack, 30, 5,
                     90, 20, 0xA0FFFF, clBlack, 99999, static_cast<int>(sizeof(OpenItem)), kOpenItemsWindowFieldCount, -1);
    EditMode = true;
    // The form is a static object that can be opened again, so every opening puts the menu back to
    // its starting state: the euro and period entries are disabled until CtrlClick enables them.
    for (tMenuItem& item : PopupMenu1.Items())
        if (item.Name.rfind("Sa", 0) == 0) {
            item.Visible = true;
            item.Enabled = item.Name != kEuroItem && item.Name != kPeriodItem;
        }
    TfSoub::PackRecord();
    // What Item holds at this moment becomes the template for NewRecord; anything left in it by an
    // earlier step would turn up in every new item.
    BlankItem = Item;
}

void TfSA::ShowFormHelp(int) { ShowHelpTopic("uz\\uz", "Opravy nepárů"_cp); }

void TfSA::CtrlClick() {
    for (const char* name : {kEuroItem, kPeriodItem})
        if (tMenuItem* item = PopupMenu1.Find(name)) item->Enabled = true;
}

// ---- Items ----

std::string TfSA::NumberAfterLast() {
    // Six characters of UP and two of line: "SA0001" and "01".
    if (RecordCount < 1) return "SA000101";
    // This overwrites Item with the last record, so a caller must fill Item after asking for the
    // number, as NewRecord does.
    ReadRecord(RecordCount);
    std::string up = Item.Up.Get(), line = Item.Line.Get();
    // When there is no next number, the last one is offered again unchanged.
    return NextEntryNumber(up + line).value_or(up + line);
}

void TfSA::NewRecord(int key) {
    if (RewriteRefusedToReader()) return;
    // The file is reopened before the number is taken, since the number depends on RecordCount and
    // on the last record.
    ReopenDataFile();
    std::string number = NumberAfterLast();
    Item = BlankItem;
    Item.Agenda.Set("SA");
    Item.Up.Set(number.substr(0, 6));
    Item.Line.Set(number.substr(6, 2));
    // The period of a new item comes from the table of open-item accounts, which may not have been
    // needed yet.
    if (!OpenItemAccounts().Loaded) LoadOpenItemAccounts();
    Item.Period.Set(OpenItemAccounts().Period);
    // Yes gives side 2, which the report prints as "Má dáti"; No gives side 1, printed as "Dal".
    Item.Side = AskYesNo(0, 0, "Účování na straně Má dáti ?"_cp) ? 2 : 1;
    TfSoub::NewRecord(key);
}

void TfSA::EditRecord() {
    if (RewriteRefusedToReader()) return;
    TfSoub::EditRecord();
}

void TfSA::DeleteRecord(int record) {
    if (RewriteRefusedToReader()) return;
    TfSoub::DeleteRecord(record);
}

void TfSA::MarkDeleted() {
    // The padding guarantees a first character to replace, even when the UP is empty. "SA0001"
    // becomes "?A0001" in the buffer.
    std::string up = OpenItemsWindowPadded(Item.Up.Get(), 6);
    up[0] = '?';
    Item.Up.Set(up);
}

std::string TfSA::FieldError(int field, const std::string& text) {
    switch (field) {
    case fOpenItemsWindowUp:
        // The first two characters are free, as they hold the agenda, and the other four must be
        // digits: "SA0001" passes, "SA01" does not.
        if (text.size() != 6 || !AllDigits(text.substr(2))) return "Chybné číslo účetního předpisu"_cp;
        break;
    case fOpenItemsWindowLine:
        if (!AllDigits(text) || StrToInt0(text) < 1 || StrToInt0(text) > 99) return "Chybné číslo řádku"_cp;
        break;
    case fOpenItemsWindowAccount:
    case fOpenItemsWindowCounterAccount:
        // The item's own account may be left unset, but the counter account may not: it must be in
        // the chart and also carry an open-item code.
        if (field == fOpenItemsWindowAccount && text == kNoAccount) break;
        if (FindAccount(text) < 1) return "Účet "_cp + text + " není v číselníku"_cp;
        if (field == fOpenItemsWindowCounterAccount && OpenItemCode(text) == ' ') return "Účet "_cp + text + " není saldokontní"_cp;
        break;
    case fOpenItemsWindowCentre:
    case fOpenItemsWindowCounterCentre:
        if (text != kOpenItemsWindowNoCentre && FindCostCentre(text) < 1) return "Středisko "_cp + text + " není v čís. 30"_cp;
        break;
    case fOpenItemsWindowAmount: {
        // As typed or as the picture shows it: a decimal comma, a sign after the digits.
        std::string typed = RemoveSpaces(text);
        std::replace(typed.begin(), typed.end(), ',', '.');
        std::erase(typed, '-');
        if (StrToCurr0(typed).Raw == 0) return "Nulová částka"_cp;
        break;
    }
    default: break;
    }
    return "";
}

void TfSA::FieldExit(int field, std::string& text) {
    // The base goes first because it gets the text by reference and may change it; the check must
    // see the text as it leaves the field.
    TfSoub::FieldExit(field, text);
    std::string error = FieldError(field, text);
    // The result is kept per field number, and a later exit with a good value clears it again.
    FieldWrong[static_cast<std::size_t>(field)] = error.empty() ? 0 : 1;
    if (!error.empty()) Messages().ShowMessage(error);
}

void TfSA::ReplaceOpenItemAccount() {
    if (RewriteRefusedToReader()) return;
    if (!PromptFields(10, 10, NoDialogCallback, "",
                      {" Zadejte účet, jímž se má zaměnit saldokontní účet v označených řádcích "_cp, std::string(kNoAccount)}))
        return;
    std::string account = TrimRightBlanks(gAnswers[0]);
    if (FindAccount(account) < 1) return Messages().ShowMessage("Účet "_cp + account + " není v číselníku"_cp);
    // The code is fetched once here because it also decides how many characters of the centre go
    // into each new pairing key.
    char code = OpenItemCode(account);
    if (code == ' ') return Messages().ShowMessage("Účet "_cp + account + " není saldokontní"_cp);
    int count = 0;
    for (int n = 1; n <= RecordCount; ++n) {
        if (!IsMarked(n)) continue;
        ReadRecord(n);
        Item.CounterAccount.Set(account);
        // The first five characters depend on the account's code, so they are cut off and built
        // anew. With centre "12345", the key "123450000001234" made for code 5 becomes
        // "120000000001234" for code 2. Padding to 15 keeps substr valid for a short key.
        std::string key = OpenItemsWindowPadded(Item.PairingKey.Get(), 15);
        Item.PairingKey.Set(PairingKey(key.substr(5), Item.CounterCentre.Get(), code));
        WriteRecord(n);
        UnmarkRecord(n);
        // The count of marks is kept by hand beside UnmarkRecord, as in SortByColumn.
        --MarkedCount;
        ++count;
    }
    DataChanged = DataChanged || count > 0;
    Redraw();
    Messages().ShowMessage("Saldokontní účet zaměněn u "_cp + std::to_string(count) + " položek"_cp);
}

// ---- Whole-file changes ----

int TfSA::ReadEachItem(const std::function<void(int n, OpenItem& item)>& visit) {
    // The visitor gets a reference into this block, so what it changes stays in memory until it
    // writes the item somewhere itself.
    std::vector<OpenItem> block(kItemsPerBlock);
    for (int n = 1; n <= RecordCount;) {
        // The last block is cut to what remains: 70,000 items are read as 30,000, 30,000 and
        // 10,000.
        int count = std::min(kItemsPerBlock, RecordCount - n + 1);
        std::size_t size = static_cast<std::size_t>(count) * sizeof(OpenItem), got = 0;
        if (int error = DataFile.ReadAt(block.data(), size, static_cast<int64_t>(n - 1) * RecordLength, got)) return error;
        // A file shorter than RecordCount promises is an error, not an early end. Items of earlier
        // blocks have been visited by then, so a caller must discard its result on a nonzero
        // return.
        if (got != size) return kErrReadPastEnd;
        for (int k = 0; k < count; ++k) visit(n + k, block[static_cast<std::size_t>(k)]);
        n += count;
    }
    return 0;
}

bool TfSA::RewriteItems(const std::function<void(OpenItem& item)>& change) {
    bool written = RewriteWindowFile(*this, [&](tReplacementFile& out) {
        int error = 0;
        int readError = ReadEachItem([&](int, OpenItem& item) {
            change(item);
            // After a failed append the remaining items are still read but no longer written, and
            // the first write error is kept.
            if (error == 0) error = out.Append(&item, sizeof item);
        });
        return readError ? readError : error;
    });
    Redraw();
    return written;
}

void TfSA::RoundAmounts() {
    // A raw 123456, which is 12.3456, becomes 123500. A second run changes nothing, so this entry
    // needs no disabling.
    RewriteItems([](OpenItem& item) { item.Amount = RoundCurr2(Currency::FromRaw(item.Amount)).Raw; });
}

void TfSA::ConvertToEuro() {
    // A zero rate means no conversion, as the amounts are divided by it.
    if (gEuroRate == 0) return;
    double rate = gEuroRate;
    if (!RewriteItems([rate](OpenItem& item) {
            // At a rate of 25, an amount of 1,000.00 becomes 40.00, raw 400,000.
            item.Amount = RoundCurr2(Currency::FromDouble(Currency::FromRaw(item.Amount).ToDouble() / rate)).Raw;
        }))
        return;
    // Another run would divide the amounts again, so the entry is disabled once the new file is in
    // place. After a failed rewrite it stays enabled and can be retried.
    PopupMenu1.Find(kEuroItem)->Enabled = false;
    Messages().ShowMessage("OK");
}

// One installation's items of a mistyped period; kept as it was asked for.
void TfSA::MendPeriod() {
    if (!RewriteItems([](OpenItem& item) {
            if (item.Period.Get() == "3406") item.Period.Set("1206");
        }))
        return;
    PopupMenu1.Find(kPeriodItem)->Enabled = false;
    Messages().ShowMessage("OK");
}

void TfSA::SortByColumn(int column) {
    if (column < 1 || column > kOpenItemsWindowFieldCount) return;
    // The current place is saved before the rewrite, to be recognised in the sorted output by the
    // number in the key.
    int current = CurrentRecord, landed = 0;
    bool sorted = RewriteWindowFile(*this, [&](tReplacementFile& out) {
        tSrtRecord sort;
        int error = 0;
        sort.SortInput = [&] {
            tOpenItemSortRecord record{};
            error = ReadEachItem([&](int n, OpenItem& item) {
                // At most 43 characters of text and the 7 of the place fill the 50 of the key. The
                // place makes every key different: equal texts at places 12 and 345 stay in that
                // order.
                record.Key.Set(SortText(column, item).substr(0, 43) + IntToStrW(n, 7));
                record.Item = item;
                sort.SortPut(&record);
            });
        };
        sort.SortLess = SortKeyLess;
        sort.SortOutput = [&] {
            // A read error from the input stage also stops this loop before its first item, and is
            // then returned below.
            for (int row = 1; !sort.SortDone() && error == 0; ++row) {
                const auto* record = static_cast<const tOpenItemSortRecord*>(sort.SortTake());
                std::string key = record->Key.Get();
                // The last seven characters give the old place; when it is the saved one, row is
                // where that item now stands.
                if (std::atoi(key.substr(key.size() - 7).c_str()) == current) landed = row;
                error = out.Append(&record->Item, sizeof(OpenItem));
            }
        };
        if (int status = sort.RunSort(static_cast<int32_t>(sizeof(tOpenItemSortRecord)))) return status;
        return error;
    });
    // When the file was not replaced, the items have not moved and the marks still fit.
    if (!sorted) return;
    // The marks stood on places that now hold other items.
    for (int n = 1; n <= RecordCount; ++n) UnmarkRecord(n);
    MarkedCount = 0;
    if (landed > 0) GoToRecord(landed, 0);
    Redraw();
}

// ---- Report ----

void TfSA::PrintItems() {
    ReopenDataFile();
    std::vector<OpenItem> items;
    // Marks anywhere in the file take precedence; without them the list runs from the current
    // record, or from the first when there is none.
    bool marked = MarkedCount > 0;
    int from = std::max(CurrentRecord, 1);
    int error = ReadEachItem([&](int n, OpenItem& item) {
        if (marked ? IsMarked(n) : n >= from) items.push_back(item);
    });
    if (error) throw tIoError(error, DataFilePath);
    if (!OpenItemAccounts().Loaded) LoadOpenItemAccounts();
    // The heading gets the period from the table of accounts, while each printed line shows the
    // item's own.
    PrintOpenItems(items, OpenItemAccounts().Period);
}

void ShowOpenItemsLedger(const std::string& fileName) {
    // Both code lists must be open before the window is shown, because FieldError looks up
    // accounts and centres in them.
    OpenChartOfAccounts();
    OpenCostCentres();
    TfSA& ledger = fSA();
    ledger.OpenLedger(fileName);
    ledger.ShowModal();
    ledger.CloseList();
}
