/*
 * Keeps the firm's own bank accounts in bako.dta: converts a file of the old layout, opens the
 * record window over it and reacts to what is typed in its editor. OpenBankAccounts has to run
 * before rows are read, since it points the buffers at Record and Shown and builds the blank
 * template. Rows read land in Record, so the searches change it too. The ledger-account functions
 * stand outside the class and return a tLedgerCheck, which ApplyLedgerCheck puts on the form
 * passed to it.
 */
#include "codebooks/bank_accounts.h"

#include "codebooks/chart_of_accounts.h"
#include "codebooks/code_list_pickers.h"
#include "codebooks/editor_values.h"
#include "codebooks/small_lists.h"
#include "framework/field_declarations.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/check_digits.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The numbers are the indices given to define in OpenBankAccounts; the two reserve fields, 10 and
// 11, have no name here.
enum { fDesignation = 1, fBankName, fAccount, fBankCode, fSwift, fBalance, fCurrency, fLedger, fIban };

std::string Digits(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    return digits;
}

// Brings digits to exactly width characters: short ones get zeros in front, long ones lose their
// leading digits. With width 4, "800" becomes "0800" and "12345" becomes "2345".
std::string LeadingZeros(const std::string& digits, std::size_t width) {
    std::string text = digits.size() > width ? digits.substr(digits.size() - width) : digits;
    return std::string(width - text.size(), '0') + text;
}

bool IsBlank(const std::string& text) { return TrimRightBlanks(text).empty(); }

}  // namespace

std::string FormattedIban(const std::string& head, const std::string& bankCode, const std::string& account) {
    std::string text = account.substr(0, account.find('/'));
    text = TrimRightBlanks(TrimLeftBlanks(text));
    // A dash with exactly three characters behind it is taken out, so it does not count as the one
    // after the prefix: "1234567-890" gives the number 1234567890 and an all-zero prefix.
    if (text.size() >= 4 && text[text.size() - 4] == '-') text.erase(text.size() - 4, 1);
    std::string prefix, number = text;
    if (std::size_t dash = text.find('-'); dash != std::string::npos) {
        prefix = text.substr(0, dash);
        number = text.substr(dash + 1);
    }
    prefix = LeadingZeros(Digits(prefix), 6);
    number = LeadingZeros(Digits(number), 10);
    std::string code = LeadingZeros(Digits(bankCode), 4);
    // Example: head "CZ12", bank code "0100" and account "19-1234567890/0100" give prefix 000019
    // and "CZ12 0100 0000 1912 3456 7890". The fourth group joins the last two digits of the
    // prefix to the first two of the number.
    return head.substr(0, 4) + " " + code + " " + prefix.substr(0, 4) + " " + prefix.substr(4, 2) + number.substr(0, 2) +
           " " + number.substr(2, 4) + " " + number.substr(6, 4);
}

void ConvertOldBankAccounts() {
    std::string file = DataPath("bako.dta");
    int64_t length = FileLength(file);
    if (length <= 0 || length == static_cast<int64_t>(sizeof(tBankAccount))) return;
    std::string bytes;
    if (int error = ReadWholeFile(file, bytes); error != 0) throw tIoError(error, file);
    // The old layout is told by the length byte of IbanHead at offset 76, which is 12 for a full
    // head. In a 164-byte record the same offset is the second character of LedgerAccount, where
    // 12 would be a control character.
    if (bytes.size() <= offsetof(tOldBankAccount, IbanHead) || uint8_t(bytes[offsetof(tOldBankAccount, IbanHead)]) != 12)
        return;
    tFileLock lock(file, "W");
    if (int error = ReadWholeFile(file, bytes); error != 0) throw tIoError(error, file);
    std::string converted;
    for (std::size_t at = 0; at + sizeof(tOldBankAccount) <= bytes.size(); at += sizeof(tOldBankAccount)) {
        tOldBankAccount old;
        std::memcpy(&old, bytes.data() + at, sizeof old);
        if (IsBlank(old.BankName.Get())) continue;
        tBankAccount account{};
        account.Designation = old.Designation;
        account.BankName = old.BankName;
        account.Account = old.Account;
        account.BankCode = old.BankCode;
        account.Swift.Set(old.Swift.Get() + std::string(5, ' '));
        account.Balance = old.Balance;
        account.Currency = old.Currency;
        account.LedgerAccount = old.LedgerAccount;
        std::string head = old.IbanHead.Get();
        // A blank head leaves the IBAN blank. A formatted one has 29 characters, six groups of
        // four and five blanks, and is padded to 30.
        account.Iban.Set(IsBlank(head) ? std::string(30, ' ')
                                       : PadStr(FormattedIban(head, old.BankCode.Get(), old.Account.Get()), "L", " ", 30));
        account.Reserve1.Set(std::string(30, ' '));
        account.Reserve2.Set(std::string(20, ' '));
        converted.append(reinterpret_cast<const char*>(&account), sizeof account);
    }
    // The new records take the old file's place in one step: a crash leaves one of them whole.
    if (int error = WriteFileAtomically(file, converted); error != 0) throw tIoError(error, file);
}

std::string LedgerFieldNote(std::string& value) {
    if (gCashBookMode) {
        int key = StrToInt0(value);
        if (key >= 1 && key <= 255) return CashBookKeyText(key);
        value = "   ";
        return "";
    }
    // The look-up goes through the chart's form, so the chart is opened first; CloseCodeLists
    // follows once the name is copied out.
    OpenChartOfAccounts();
    std::string name;
    AccountName(value, name);
    CloseCodeLists();
    return !name.empty() && name[0] == ' ' ? std::string(30, ' ') : name;
}

tLedgerCheck PickLedgerField(std::string& value) {
    tLedgerCheck check;
    if (!gCashBookMode) {
        check.Wrong = PickAccount(value);
        check.Note = LedgerFieldNote(value);
        return check;
    }
    int key = StrToInt0(value);
    std::string text;
    // When no key is chosen, value stays as it was and Note stays empty, so the old label remains.
    if (ChooseCashBookKey(key, text)) {
        value = FormatPic("###", key);
        check.Note = text;
    }
    return check;
}

tLedgerCheck CheckLedgerField(std::string& value) {
    tLedgerCheck check;
    if (gCashBookMode) {
        int key = StrToInt0(value);
        if (key >= 1 && key <= 255) {
            value = FormatPic("###", key);
            check.Note = CashBookKeyText(key);
        }
        return check;
    }
    // The test for "000000" comes first, so CheckAccount is not called for it and the field is not
    // marked wrong.
    check.Wrong = value != "000000" && CheckAccount(value);
    return check;
}

// The wrong flag is set or cleared on every call, whereas the label changes only when the check
// brought a note.
void ApplyLedgerCheck(TfSoub& form, int field, const tLedgerCheck& check) {
    form.FieldWrong[static_cast<std::size_t>(field)] = check.Wrong ? 1 : 0;
    if (check.Note) SetEditorNote(form, field, *check.Note);
}

TfBankKody::TfBankKody() : TfSoub("fBankKody") { Caption = "Bankovní konta"_cp; }

// The row found stays in Record, so a caller may read its other fields at once; after -1 Record
// holds the last row read. A blank account matches the first row whose number is blank.
int TfBankKody::FindBankAccount(const std::string& account) {
    std::string wanted = RemoveSpaces(account);
    for (int n = 1; n <= RecordCount; ++n) {
        ReadRecord(n);
        if (RemoveSpaces(Record.Account.Get()) == wanted) return n;
    }
    return -1;
}

std::string TfBankKody::BankNameOfRow(int n) {
    if (n < 1 || n > RecordCount) return {};
    ReadRecord(n);
    return Record.BankName.Get();
}

void TfBankKody::NewRecord(int key) {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    TfSoub::NewRecord(key);
    CloseCodeLists();
}

void TfBankKody::EditRecord() {
    TfSoub::EditRecord();
    CloseCodeLists();
}

void TfBankKody::DeleteRecord(int) {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    if (!AskYesNo(4, 25, "Zrušit záznam ?"_cp)) return;
    // The row is blanked in place instead of being removed, so the rows after it keep the numbers
    // by which partners refer to them.
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    WriteRecord(CurrentRecord);
    Redraw();
}

void TfBankKody::FieldChanged(int field, std::string& text) {
    TfSoub::FieldChanged(field, text);
    if (field == fBankCode) {
        tBankCode bank;
        if (ChooseBank(true, text, bank)) {
            text = bank.Code.Get();
            // A bank name already typed is kept; the chosen bank's name fills an empty field.
            if (IsBlank(EditorValue(*this, fBankName))) ShowEditorValue(*this, fBankName, bank.Name.Get());
        }
    } else if (field == fLedger) {
        ApplyLedgerCheck(*this, fLedger, PickLedgerField(text));
    }
}

void TfBankKody::FieldChecked(int field, std::string& text) {
    TfSoub::FieldChecked(field, text);
    if (field == fLedger) SetEditorNote(*this, fLedger, LedgerFieldNote(text));
}

void TfBankKody::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    switch (field) {
    case fDesignation: {
        // The flag stops the save until the designation is mended.
        int editing = EditingExisting ? RowToRecord(CurrentRecord) : 0;
        // ReadRecord overwrites MainBuffer, which is Record, so its contents are saved here and
        // put back after the search.
        std::vector<uint8_t> kept(MainBuffer, MainBuffer + RecordLength);
        bool twice = false;
        for (int n = 1; n <= RecordCount && !twice; ++n) {
            if (n == editing) continue;
            ReadRecord(n);
            twice = Record.Designation.Get() == text.substr(0, 1);
        }
        std::copy(kept.begin(), kept.end(), MainBuffer);
        FieldWrong[fDesignation] = twice ? 1 : 0;
        if (twice) Messages().ShowMessage("Pozor, stejné označení bankovního účtu"_cp);
        break;
    }
    case fAccount:
        if (!IsBlank(text) && !CheckBankAccount(text)) Messages().ShowMessage("Chybné číslo konta"_cp);
        break;
    case fCurrency: text = UpperCz(text); break;
    case fLedger: ApplyLedgerCheck(*this, fLedger, CheckLedgerField(text)); break;
    default: break;
    }
    CloseCodeLists();
}

TfBankKody& fBankKody() { return TheForm<TfBankKody>(); }

void OpenBankAccounts() {
    // Conversion comes first because the window below is opened with 164-byte records.
    ConvertOldBankAccounts();
    TfBankKody& f = fBankKody();
    f.MainBuffer = reinterpret_cast<uint8_t*>(&f.Record);
    f.DisplayBuffer = reinterpret_cast<uint8_t*>(&f.Shown);
    f.FieldDescriptors.Allocate(11);
    auto define = [&f](int i, const std::string& caption, const char* type, std::size_t width, int noteColumn = 0,
                       int noteRow = 0) {
        DefineField(f.FieldDescriptors.Field(i), caption, 2, i, type, std::string(width, ' '), noteColumn, noteRow, "");
    };
    define(1, "Označení banky "_cp, "X", 1);
    define(2, "Název banky    "_cp, "X", 20);
    define(3, "Číslo konta    "_cp, "X", 19);
    define(4, "Kód banky      "_cp, "P", 4);
    define(5, "SWIFT kód      "_cp, "X", 15);
    define(6, "Stav konta     ", "###########.##-R", 15);
    define(7, "Kód měny       "_cp, "X", 3);
    if (gCashBookMode) define(8, "Bankovní klíč  "_cp, "X", 6, 8, 25);
    else define(8, "Bankovní účet  "_cp, "L", 6, 8, 25);
    define(9, "IBAN           ", "X", 30);
    define(10, "", "X", 30);
    define(11, "", "X", 20);
    f.OpenRecordWindow("bako.dta",
                       " Ozn Název banky          Číslo konta            Stav konta  Měna  Účet SWIFT kód       IBAN"_cp,
                       " Bankovní konta :   F4=přidej   F8=zruš   MEZERA=oprava   ENTER=volba "_cp,
                       " Bankovní konto "_cp, " Esc = ven    F2 = zápis na disk "_cp, 2, 14, 110, 26, 0xFDFDF0, clBlack, 15,
                       14, 62, 25, 0xFDFDD0, clBlack, 1, sizeof(tBankAccount), 11, -1);
    f.FieldState[10] = f.FieldState[11] = -1;
    f.PackRecord();
    // Taken straight after PackRecord. NewRecord and DeleteRecord copy the template whole over
    // MainBuffer, so its size must remain that of tBankAccount.
    f.BlankTemplate.assign(f.MainBuffer, f.MainBuffer + sizeof(tBankAccount));
}
