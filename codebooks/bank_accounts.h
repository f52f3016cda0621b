#pragma once
// The firm's own bank accounts of bako.dta. Partners name one by its row number, the own-company
// data copies one into its bank fields. A bako.dta of the older 89-byte records is converted to
// the 164-byte layout before every open.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tBankAccount {         // one own account of bako.dta, 164 bytes
    CStr<1> Designation;
    CStr<20> BankName;
    CStr<19> Account;
    CStr<4> BankCode;
    CStr<15> Swift;
    Real6 Balance;
    CStr<3> Currency;
    CStr<6> LedgerAccount;    // in cash-book mode the cash-book key
    CStr<30> Iban;
    CStr<30> Reserve1;
    CStr<20> Reserve2;
};
struct tOldBankAccount {      // the older layout, 89 bytes
    CStr<1> Designation;
    CStr<20> BankName;
    CStr<19> Account;
    CStr<4> BankCode;
    CStr<10> Swift;
    Real6 Balance;
    CStr<3> Currency;
    CStr<6> LedgerAccount;
    CStr<12> IbanHead;
};
#pragma pack(pop)
static_assert(sizeof(tBankAccount) == 164);
static_assert(offsetof(tBankAccount, Balance) == 64);
static_assert(offsetof(tBankAccount, Iban) == 81);
static_assert(offsetof(tBankAccount, Reserve2) == 143);
static_assert(sizeof(tOldBankAccount) == 89);
static_assert(offsetof(tOldBankAccount, IbanHead) == 76);

// The IBAN of an old record: its head (country and check digits), bank code and account
// ("prefix-number", optionally "/code") in groups of four.
std::string FormattedIban(const std::string& head, const std::string& bankCode, const std::string& account);
// bako.dta of 89-byte records with a full IBAN head becomes a file of 164-byte records;
// records without a bank name are dropped. Any other file is left alone.
void ConvertOldBankAccounts();

// The ledger-account fields of the bank accounts and the own-company data: a ledger account, or
// in cash-book mode a cash-book key 1..255.
// The label beside a checked value: the key's text (a key outside 1..255 becomes "   " with a
// blank label), or the account's name (blanks when it begins with a blank).
std::string LedgerFieldNote(std::string& value);
struct tLedgerCheck {
    bool Wrong = false;               // the field's wrong flag
    std::optional<std::string> Note;  // a new label, when there is one
};
// A field left with the action key: the cash-book keys or the chart of accounts offered.
tLedgerCheck PickLedgerField(std::string& value);
// A field left: a key shown as "###" with its text; an account other than "000000" checked.
tLedgerCheck CheckLedgerField(std::string& value);
// The result on the form: the field's wrong flag and its label.
void ApplyLedgerCheck(TfSoub& form, int field, const tLedgerCheck& check);

class TfBankKody : public TfSoub {
public:
    TfBankKody();
    tBankAccount Record{}, Shown{};
    std::vector<uint8_t> BlankTemplate;

    // The row of the first account whose number, blanks removed, is account's; -1 when none.
    int FindBankAccount(const std::string& account);
    // The bank name of row n; '' outside the list.
    std::string BankNameOfRow(int n);

    void NewRecord(int key) override;
    void EditRecord() override;
    void DeleteRecord(int record) override;
    void FieldChanged(int field, std::string& text) override;
    void FieldExit(int field, std::string& text) override;
    void FieldChecked(int field, std::string& text) override;

};

TfBankKody& fBankKody();

// Converts an old file, then declares the fields and opens the window; every call again.
void OpenBankAccounts();
