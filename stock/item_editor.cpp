// The item editor of the registers: new items (F4), changes (Space), renumbering and the
// read-only view, with the checks that keep every item in a real warehouse, its number unique
// and in range, and its bar code valid.
#include "stock/item_register.h"

#include "framework/data_file.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/check_digits.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_fields.h"
#include "stock/item_file_sort.h"
#include "stock/item_lookup.h"
#include "stock/stock_groups.h"
#include "stock/warehouse_codes.h"

#include <algorithm>
#include <cstring>

namespace {
// These zeros stand for "no item shown" in Ed.ShownWarehouse and Ed.ShownItem. CheckItemNo also
// refuses kNoItem as a typed number.
constexpr const char* kNoWarehouse = "00000";
constexpr const char* kNoItem = "000000000";
// The named lock under which the automatic bar-code series is booked.
constexpr const char* kCodeSeriesLock = "CKOD.LCK";

std::string Value(TfSoub& form, int field) { return form.FieldDescriptors.Field(field).Value; }

// Only sets the mark. The check that later accepts a value has to clear FieldWrong for its field
// itself, or the field stays marked.
void Refuse(TfSoub& form, int field, const std::string& message) {
    Messages().ShowWarning(message);
    form.FieldWrong[static_cast<std::size_t>(field)] = 1;
}

// Cuts blanks at the end only. A text of blanks alone gives an empty string.
std::string Trimmed(const std::string& s) {
    std::size_t last = s.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}
}  // namespace

void TfSK::ResetEditorState() {
    Ed = tEditorState{};
}

// The running number is characters 3 to 7 of CKOD1, and CKOD2 supplies the five characters after
// it. With CKOD1 "1200041" and CKOD2 "7" the number 41 becomes 42, and the check digit is computed
// from "120004270000".
std::string TfSK::ProposeCode(const std::string& ckod1, const std::string& ckod2, bool& exhausted) const {
    std::string c1 = (ckod1 + "       ").substr(0, 7), c2 = (ckod2 + "     ").substr(0, 5);
    int number = StrToInt0(c1.substr(2, 5));
    // Five digits hold no number above 99999, so a series that has reached it gives an empty code
    // and sets exhausted. A stored 99998 still yields one more code.
    exhausted = number >= 99999;
    if (exhausted) return {};
    std::string code = c1.substr(0, 2) + FormatPicD("#####", number + 1) + c2;
    std::replace(code.begin(), code.end(), ' ', '0');
    // Three blanks bring the 13 characters to the 16 of the bar code field, so that the code
    // compares equal with a padded field value.
    return AddEanCheckDigit(code) + "   ";
}

// Prepares a blank item and a proposed bar code, then repeats the editor and the checked append
// until the item is in the file, the user cancels or updating is banned.
void TfSK::NewRecord(int key) {
    (void)key;
    if (BrowseMode || UpdateBanned()) return;
    if (Policy.Second && !AddingOn) return;
    std::string folder = DataPath("");
    if (!Policy.Second && !GetJobParamIn(folder, "DLPREN").empty()) {
        Messages().ShowMessage("Nedokončen export DL -> nelze přidávat nové položky"_cp);
        return;
    }
    if (RenumberMode || !DataFile.IsOpen()) return;
    if (SortIndexState[0] != 0) UseNaturalOrder(0);
    Item = Blank;
    // The default is the warehouse of the item appended last, so a series of new items starts in
    // the same warehouse each time.
    if (!Ed.DefaultWarehouse.empty()) Item.Warehouse.Set(Ed.DefaultWarehouse);
    UnpackRecord();
    EnableForNew();
    // Starts as true and turns false only when CheckItemNo accepts the number. AppendChecked books
    // no bar code from the series while it is true.
    Ed.ExistingItem = true;
    Ed.ShownWarehouse = kNoWarehouse;
    Ed.ShownItem = kNoItem;
    Ed.ProposedCode.clear();
    Ed.Ckod1 = GetJobParamIn(folder, "CKOD1");
    Ed.Ckod2 = GetJobParamIn(folder, "CKOD2");
    Ed.AutoCodes = !Ed.Ckod1.empty();
    Ed.CodeBefore = Value(*this, kFieldBarCode);
    if (Ed.AutoCodes) {
        bool exhausted = false;
        Ed.ProposedCode = ProposeCode(Ed.Ckod1, Ed.Ckod2, exhausted);
        if (exhausted) {
            Messages().ShowMessage("Číselná řada čárových kódů CKOD1 je vyčerpána"_cp);
            FieldWrong[kFieldBarCode] = 1;
        } else {
            FieldDescriptors.Field(kFieldBarCode).Value = Ed.ProposedCode;
            // CheckBarCode skips the search for duplicates when the code equals CodeBefore, so a
            // proposal left untouched raises no question.
            Ed.CodeBefore = Ed.ProposedCode;
        }
    }
    EditingExisting = false;
    bool appended = false;
    for (;;) {
        ShowRecordEditor();
        if (EditorCancelledFlag || UpdateBanned()) break;
        PackRecord();
        SaveStoredValues();
        ReopenDataFile();
        appended = AppendChecked();
        if (appended) break;
        // Another workstation added this warehouse and number meanwhile: the user sees the
        // typed values again, with the number to change.
        Messages().ShowWarning("Položka "_cp + Item.ItemNo.Get() + " již existuje"_cp);
        FieldWrong[kFieldItemNo] = 1;
    }
    // Set back after the loop, whichever way it ended, because the editor is shared with the
    // changing of existing items.
    EditingExisting = true;
    if (appended) {
        // The append puts the item at the end of the file, so its record number is the new
        // RecordCount.
        GoToRecord(RecordCount, 2);
        DataChanged = true;
        Ed.DefaultWarehouse = Item.Warehouse.Get();
        lhled.Caption = NewItemsLabel(UnsortedCount);
    }
    CloseItemCodeLists();
}

// State 1 opens a field and 0 closes it. Warehouse, number and price start marked as wrong, and
// the mark goes when the check of that field accepts a value. The fills must come first, as the
// loops set the exceptions to them.
void TfSK::EnableForNew() {
    std::fill(FieldState.begin(), FieldState.end(), 1);
    std::fill(FieldWrong.begin(), FieldWrong.end(), 0);
    for (int f : {kFieldWarehouse, kFieldItemNo, kFieldPrice}) FieldWrong[static_cast<std::size_t>(f)] = 1;
    for (int f : {kFieldQuantity, kFieldValue, kFieldLastReceipt, kFieldLastIssue, kFieldPendingReceipt,
                  kFieldPendingIssue})
        FieldState[static_cast<std::size_t>(f)] = 0;
}

// The append of a new item, with its bar code booked in the series when it is the proposed
// one. The series and the number are checked again under their locks: another workstation may
// have booked the same code or added the same number since the editor opened.
bool TfSK::AppendChecked() {
    // A code is booked only if the series is on, a code was proposed, CheckItemNo accepted the
    // number and the first 13 characters are still the proposed ones. A code the user typed
    // instead leaves the series where it was.
    bool book = Ed.AutoCodes && !Ed.ProposedCode.empty() && !Ed.ExistingItem &&
                Padded(Item.BarCode).substr(0, 13) == Ed.ProposedCode.substr(0, 13);
    std::string folder = DataPath("");
    std::string lockPath = DataPath(kCodeSeriesLock);
    // The lock is held from before the series is read again until its new position is written.
    // Released earlier, it would let two workstations take the same number.
    if (book) LockFile(lockPath, "W");
    std::string code = Ed.ProposedCode;
    if (book) {
        std::string ckod1 = GetJobParamIn(folder, "CKOD1"), ckod2 = GetJobParamIn(folder, "CKOD2");
        // A difference means that the series was moved while the editor was open, so the code is
        // worked out again from its present position.
        if (ckod1 != Ed.Ckod1 || ckod2 != Ed.Ckod2) {
            bool exhausted = false;
            code = ProposeCode(ckod1, ckod2, exhausted);
            if (exhausted) {
                // The lock has to be released here, since clearing book skips the release at the
                // end. The item is still appended, with a blank bar code.
                UnlockFile(lockPath);
                Messages().ShowMessage("Číselná řada čárových kódů CKOD1 je vyčerpána"_cp);
                Item.BarCode.Set(std::string(16, ' '));
                book = false;
            } else {
                Item.BarCode.Set(code);
                FieldDescriptors.Field(kFieldBarCode).Value = code;
                Messages().ShowMessage("Čárový kód položky je "_cp + code.substr(0, 13) +
                                       ", navržený kód mezitím dostala jiná položka"_cp);
            }
        }
    }
    AppendRecord();
    bool appended = !AppendRefused;
    if (book) {
        // The series advances only after a successful append, so a refused item uses up no number.
        // The 12 characters before the check digit are split 7 and 5: "120004270000" is stored as
        // "1200042" and "70000".
        if (appended) {
            SetJobParamIn(folder, "CKOD1", code.substr(0, 7));
            SetJobParamIn(folder, "CKOD2", code.substr(7, 5));
        }
        UnlockFile(lockPath);
    }
    return appended;
}

// Reopens the file so that items added by other workstations count, then lets the append through
// only if no record has this warehouse and number. A result of 1 or more is the record that
// already holds the key.
bool TfSK::AcceptAppend() {
    ReopenDataFile();
    return FindItemRecord(StockKey(&Item)) < 1;
}

// Reads the record afresh and opens all fields, then one of three ways closes what must not
// change: viewing, renumbering, or an ordinary change left to TfSoub::EditRecord.
void TfSK::EditRecord() {
    Ed.ExistingItem = true;
    ReopenDataFile();
    if (RecordCount < 1 || CurrentRecord < 1) return;
    ReadRecord(CurrentRecord);
    std::fill(FieldState.begin(), FieldState.end(), 1);
    std::fill(FieldWrong.begin(), FieldWrong.end(), 0);
    if (BrowseMode && !Policy.Second) {
        // Closes fields 1 to 23 except the group; 24 to 26 keep the state 1 set above. This branch
        // has no packing or storing step after the editor.
        for (int f = 1; f <= kFieldRevenue; ++f)
            if (f != kFieldGroup) FieldState[static_cast<std::size_t>(f)] = 0;
        std::string caption = EditorCaption;
        EditorCaption = "             Prohlížení"_cp;
        UnpackRecord();
        ShowRecordEditor();
        EditorCaption = caption;
    } else if (RenumberMode && !Policy.Second) {
        RenumberItem();
    } else {
        Ed.CodeBefore = Padded(Item.BarCode);
        // The price can be typed only while the quantity and both pending amounts are zero. A
        // quantity of 5 is enough to close it.
        bool still = !IsNonZero(Item.Quantity) && !IsNonZero(Item.PendingReceipt) && !IsNonZero(Item.PendingIssue);
        if (!still) FieldState[kFieldPrice] = 0;
        // Warehouse and number form the key by which the file is sorted and searched, so they are
        // closed here. A new number goes through RenumberItem.
        for (int f : {kFieldWarehouse, kFieldItemNo, kFieldQuantity, kFieldValue, kFieldLastReceipt, kFieldLastIssue,
                      kFieldPendingReceipt, kFieldPendingIssue})
            FieldState[static_cast<std::size_t>(f)] = 0;
        lhled.Caption = NewItemsLabel(UnsortedCount);
        TfSoub::EditRecord();
    }
    CloseItemCodeLists();
}

// Renumbering leaves the old record behind, marked "P", and appends the item under its new number.
void TfSK::RenumberItem() {
    // An item whose flag is already set, such as a record left behind by an earlier renumbering,
    // is passed over, and so is one with pending receipts or issues.
    if (Item.MovedFlag.Get() != " " || IsNonZero(Item.PendingReceipt) || IsNonZero(Item.PendingIssue)) return;
    std::fill(FieldState.begin(), FieldState.end(), 0);
    FieldState[kFieldItemNo] = 1;
    FieldWrong[kFieldItemNo] = 1;
    Ed.ExistingItem = true;
    // With the series off, AppendChecked books no code, and the item takes its own bar code along
    // to the new number.
    Ed.AutoCodes = false;
    // These bytes are compared with the record read again after the editor closes. Any difference
    // means that someone else changed the item meanwhile, and the renumbering is dropped.
    RecordBeforeEditing.assign(MainBuffer, MainBuffer + RecordLength);
    std::string oldNumber = Item.ItemNo.Get();
    UnpackRecord();
    ShowRecordEditor();
    if (!EditorCancelledFlag) {
        if (UpdateBanned()) {
            Messages().ShowMessage("Vaše opravy neplatí - pro tento soubor máte zákaz aktualizace"_cp);
        } else {
            // The append can move the current record, so the old place is kept for the StoreRecord
            // below.
            int position = CurrentRecord;
            ReadRecord(position);
            if (!std::equal(RecordBeforeEditing.begin(), RecordBeforeEditing.end(), MainBuffer)) {
                Messages().ShowMessage(kChangedByOtherUser);
            } else {
                // Has to be copied before PackRecord, which overwrites Item with the editor's
                // values, the new number among them.
                tStockItem old = Item;
                PackRecord();
                if (Item.ItemNo.Get() != oldNumber) {
                    // The new record is added before the old one is marked. If the append is
                    // refused, the old record stays as it was.
                    if (AppendChecked()) {
                        Item = old;
                        Item.Name1.Set("PRECISLOVANO $$$$$$" + std::string(1, '\x01'));
                        Item.MovedFlag.Set("P");
                        StoreRecord(position);
                        NeedsSort = true;
                    } else {
                        Messages().ShowWarning("Položka "_cp + Item.ItemNo.Get() + " již existuje"_cp);
                    }
                }
            }
        }
    }
    ReopenDataFile();
    Redraw();
}

// ---- Field checks ----

void TfSK::FieldChanged(int field, std::string& text) {
    // After a warehouse or group is picked, the text still goes through FieldExit, so a picked
    // value meets the same checks as a typed one.
    if (field == kFieldWarehouse && !gCashBookMode) {
        std::string code = text;
        if (PickWarehouse(code, !Policy.Second)) {
            text = code;
            FieldWrong[kFieldWarehouse] = 0;
        }
    } else if (field == kFieldGroup) {
        PickGroup(text);
    }
    FieldExit(field, text);
}

void TfSK::FieldChecked(int field, std::string& text) {
    if (field != kFieldWarehouse || EditorControls.size() <= kFieldWarehouse) return;
    tLabel* note = EditorControls[kFieldWarehouse].Note;
    if (!note) return;
    tWarehouseCode code = LookupWarehouse(text);
    std::string name = code.Found ? code.Name : std::string();
    // Cut or filled to 24 characters. For an unknown warehouse this gives blanks, which wipe the
    // name shown before.
    name.resize(24, ' ');
    note->Caption = name;
}

// On success the account and number range go into Ed, where CheckItemNo reads the range, so the
// warehouse has to be checked before the number. On failure Ed keeps its earlier values. The quiet
// flag silences only the message for an unknown warehouse.
bool TfSK::CheckWarehouse(const std::string& warehouse, bool quiet) {
    tWarehouseCode code = LookupWarehouse(warehouse);
    if (!code.Found) {
        if (!quiet) Refuse(*this, kFieldWarehouse, "Sklad "_cp + warehouse + " není v čís. 30"_cp);
        else FieldWrong[kFieldWarehouse] = 1;
        return false;
    }
    if (code.Account == "      ") {
        Refuse(*this, kFieldWarehouse, warehouse + " není sklad - nemá v číselníku nastaven účet"_cp);
        return false;
    }
    // Six blanks mean no account and were refused above. "000000" is accepted without a look into
    // the chart of accounts.
    if (code.Account != "000000" && !AccountInChart(code.Account)) {
        Refuse(*this, kFieldWarehouse, "Účet skladu "_cp + code.Account + " není v účtové osnově"_cp);
        return false;
    }
    FieldWrong[kFieldWarehouse] = 0;
    Ed.Account = code.Account;
    Ed.RangeStart = code.RangeStart;
    Ed.RangeEnd = code.RangeEnd;
    return true;
}

// The records of a warehouse: its sorted run from its first record, then the appended tail.
std::vector<int> TfSK::RecordsOfWarehouse(const std::string& warehouse) {
    std::vector<int> records;
    ReopenDataFile();
    tStockItem saved = Item;
    auto warehouseOf = [this](int n) {
        tStockItem item;
        std::size_t got = 0;
        DataFile.ReadAt(&item, sizeof item, static_cast<int64_t>(n - 1) * kStockItemSize, got);
        // A short read gives an empty string, which equals no padded warehouse number, so such a
        // record is left out.
        return got == sizeof item ? Padded(item.Warehouse) : std::string();
    };
    // In the sorted part the warehouse's records lie together, so reading stops at the first other
    // warehouse. The tail is unordered and is read whole: with 100 sorted records of 120, records
    // 101 to 120 are each tested.
    int first = SortedCount > 0 ? FindRecord(warehouse) : -1;
    for (int n = first; n >= 1 && n <= SortedCount && warehouseOf(n) == warehouse; ++n) records.push_back(n);
    for (int n = SortedCount + 1; n <= RecordCount; ++n)
        if (warehouseOf(n) == warehouse) records.push_back(n);
    Item = saved;
    return records;
}

// Runs in a fixed order: find the item by a typed code, drop stock data copied from another item,
// then test for a duplicate, the range and zero. Only a number that passes them all clears the
// mark.
void TfSK::CheckItemNo(std::string& text) {
    std::string warehouse = (Value(*this, kFieldWarehouse) + "     ").substr(0, 5);
    if (EditorControls.size() > kFieldWarehouse) warehouse = (EditorControls[kFieldWarehouse].Edit->Text() + "     ").substr(0, 5);
    if (CodeEntryMode && !CodeText.empty()) {
        bool found = false;
        for (int n : RecordsOfWarehouse(warehouse)) {
            LoadRecord(n);
            // The typed code needs to match only the start of the bar code, and the first matching
            // record of the warehouse is taken.
            if (Padded(Item.BarCode).rfind(CodeText, 0) == 0) {
                found = true;
                break;
            }
        }
        if (!found) {
            Item = Blank;
            Item.Warehouse.Set(warehouse);
            CodeText.clear();
        }
        UnpackRecord();
        ValuesToEditor();
        // The number found replaces the typed text, so the duplicate test below meets this item
        // and shows it as existing.
        text = Item.ItemNo.Get();
        if (found) Ed.ExistingItem = true;
    }
    // True once an existing item was shown and the warehouse or number has been changed since. If
    // 000000123 was shown, typing 000000124 clears its stock data, while leaving 000000123 goes on
    // to the duplicate warning again.
    if (!Policy.Second && (Ed.ShownWarehouse != kNoWarehouse || Ed.ShownItem != kNoItem) &&
        (Ed.ShownWarehouse != warehouse || Ed.ShownItem != text)) {
        // A new item keeps nothing of the stock data of the item it was copied from.
        for (int f : {kFieldQuantity, kFieldValue, kFieldLastReceipt, kFieldLastIssue, kFieldMoved}) {
            tFieldDescriptor& d = FieldDescriptors.Field(f);
            d.Value = std::string(d.Width, ' ');
            EditorControls[static_cast<std::size_t>(f)].Edit->SetText(d.Value);
        }
        FieldWrong[kFieldPrice] = 0;
        Ed.ShownWarehouse = kNoWarehouse;
        Ed.ShownItem = kNoItem;
    }
    int existing = FindItemRecord(warehouse + text);
    if (existing > 0 && RenumberMode) {
        // The renumbered item keeps its own data: the other item's are not shown here.
        Refuse(*this, kFieldItemNo, "Položka "_cp + text + " již existuje"_cp);
        return;
    }
    if (existing > 0) {
        Messages().ShowWarning("Položka "_cp + text + " již existuje"_cp);
        // Every value of the existing item is shown, as the file holds it.
        EditorToValues();
        // Item serves only as a buffer for unpacking the found record into the form and is put
        // back afterwards. Records count from 1, so record n starts at (n - 1) * kStockItemSize.
        tStockItem saved = Item;
        std::size_t got = 0;
        DataFile.ReadAt(&Item, sizeof Item, static_cast<int64_t>(existing - 1) * kStockItemSize, got);
        UnpackRecord();
        ValuesToEditor();
        Item = saved;
        if (!Policy.Second) {
            Ed.ShownWarehouse = warehouse;
            Ed.ShownItem = text;
        }
        Ed.ExistingItem = true;
        FieldWrong[kFieldItemNo] = 1;
        return;
    }
    int number = StrToInt0(text);
    // Both ends at 0 mean that the warehouse sets no range. Otherwise the ends are included: for
    // 1000 to 1999 the number 1999 passes and 2000 is refused.
    bool ranged = Ed.RangeStart != 0 || Ed.RangeEnd != 0;
    if (ranged && (number < Ed.RangeStart || number > Ed.RangeEnd)) {
        Refuse(*this, kFieldItemNo,
               "Číslo položky "_cp + text + " je mimo povolený rozsah "_cp + FormatPicD("@@@@@@", Ed.RangeStart) + "-" +
                   FormatPicD("@@@@@@", Ed.RangeEnd));
        return;
    }
    if (text == kNoItem) {
        Refuse(*this, kFieldItemNo, "Chybné číslo položky"_cp);
        return;
    }
    FieldWrong[kFieldItemNo] = 0;
    Ed.ExistingItem = false;
    // Blanked so that an item copied from a renumbered one does not carry its "P" along.
    FieldDescriptors.Field(kFieldMoved).Value = " ";
    EditorControls[kFieldMoved].Edit->SetText(" ");
}

void TfSK::CheckBarCode(const std::string& text) {
    std::string code = (text + std::string(16, ' ')).substr(0, 16);
    if (code == std::string(16, ' ')) return;
    // The check digit is tested only when the first blank stands right after 13 characters. Codes
    // of other lengths go on without this test.
    if (code.find(' ') == 13 && !IsValidEan13(code.substr(0, 13))) {
        Refuse(*this, kFieldBarCode, "Chybný čárový kód"_cp);
        return;
    }
    if (code != Ed.CodeBefore) {
        std::string warehouse = (EditorControls[kFieldWarehouse].Edit->Text() + "     ").substr(0, 5);
        std::string own = (EditorControls[kFieldItemNo].Edit->Text() + "         ").substr(0, 9);
        // LoadRecord overwrites Item in the loop, so it is saved here and restored before the
        // questions are asked.
        tStockItem saved = Item;
        std::vector<std::string> others;
        for (int n : RecordsOfWarehouse(warehouse)) {
            LoadRecord(n);
            if (Padded(Item.BarCode) == code && Item.ItemNo.Get() != own) others.push_back(Item.ItemNo.Get());
        }
        Item = saved;
        // Each item with the same code gets its own question, and the first "no" marks the field
        // and ends the check.
        for (const std::string& other : others) {
            if (!Messages().AskYesNo("Čárový kód "_cp + Trimmed(code) + " už má položka "_cp + other +
                                     ", chcete jej zapsat?")) {
                FieldWrong[kFieldBarCode] = 1;
                return;
            }
        }
    }
    FieldWrong[kFieldBarCode] = 0;
}

void TfSK::FieldExit(int field, std::string& text) {
    // The price is judged as typed: two decimals would round 0.005 up to an accepted 0.01.
    std::string typed = text;
    double typedPrice = field == kFieldPrice ? StrToReal(text) : 0;
    // The base class may reformat the text, so the copies taken above are what the price check
    // uses.
    TfSoub::FieldExit(field, text);
    switch (field) {
    case kFieldWarehouse:
        if (Policy.Second) {
            std::string code = text;
            if (PickWarehouse(code, false)) text = code;
            CheckWarehouse(text, true);
        } else {
            CheckWarehouse(text, false);
        }
        break;
    case kFieldItemNo: CheckItemNo(text); break;
    case kFieldPrice:
        if (!gAveragePrices) {
            std::string warehouse = EditorControls[kFieldWarehouse].Edit->Text();
            tWarehouseCode code = LookupWarehouse(warehouse);
            // An unknown warehouse counts as one without an account, so a price is demanded there
            // too. Only account "000000" allows a price below 0.01.
            std::string account = code.Found ? code.Account : "      ";
            if (typedPrice < 0.01 && account != "000000") {
                Refuse(*this, kFieldPrice, "Nulová skladová cena"_cp);
                text = typed;  // the box keeps what was refused
            }
            else FieldWrong[kFieldPrice] = 0;
        } else {
            FieldWrong[kFieldPrice] = 0;
        }
        break;
    case kFieldBarCode: CheckBarCode(text); break;
    case kFieldRevenue:
        if (gCashBookMode) {
            int key = StrToInt0(text);
            // Three characters and three blanks fill the field's six. A key outside 1 to 255 stays
            // as it was typed.
            if (key >= 1 && key <= 255) text = FormatPicD("###", key) + "   ";
        }
        break;
    default: break;
    }
}

void TfSK::ShowFormHelp(int field) { ShowItemHelp(field); }

// The warehouse renumbering warns about a target that is no warehouse, and goes on.
void TfSK::WarnAboutWarehouse(const std::string& number) {
    // Makes the same tests in the same order as CheckWarehouse, but marks no field and leaves the
    // account and range in Ed alone.
    tWarehouseCode code = LookupWarehouse(number);
    if (!code.Found) Messages().ShowWarning("Sklad "_cp + number + " není v číselníku"_cp);
    else if (code.Account == "      ")
        Messages().ShowWarning(number + " není sklad - nemá v číselníku nastaven účet"_cp);
    else if (code.Account != "000000" && !AccountInChart(code.Account))
        Messages().ShowWarning("Účet skladu "_cp + code.Account + " není v účtové osnově"_cp);
}
