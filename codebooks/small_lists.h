#pragma once
// Three small lists that other windows set up on a list window of their own, show modally and
// read the chosen row from: the bank codes of the program folder's shared table, the cash-book
// keys and the payment methods of invoices.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tBankCode {            // one bank of 2\KodyBank.dta, 92 bytes
    CStr<50> Name;
    CStr<4> Code;             // four digits, "0800"
    CStr<35> Swift;
};
struct tCashBookKey {         // one key of klicew.dta, 31 bytes; the record number is the key
    CStr<27> Text;
    uint8_t Target;           // "Kam"
    uint8_t Received;
    uint8_t Issued;
};
#pragma pack(pop)
static_assert(sizeof(tBankCode) == 92);
static_assert(offsetof(tBankCode, Swift) == 56);
static_assert(sizeof(tCashBookKey) == 31);

// A caller's list window for one of the lists; its buffers hold the longest record.
class TfSmallList : public TfSoub {
public:
    explicit TfSmallList(std::string name);
    std::array<uint8_t, 128> Record{}, Shown{};
    std::vector<uint8_t> BlankTemplate;
    template <typename T>
    T Current() const {
        T record;
        std::memcpy(&record, Record.data(), sizeof record);
        return record;
    }
};

void PickBankCode(TfSmallList& list);
// The first bank whose name begins with text (trailing blanks dropped, case-sensitive); -1 when
// the list or the text is empty or none does.
int FindBankByName(TfSmallList& list, const std::string& text);
// The first bank with the code, padded on the left with "0" to four digits; -1 when none.
int FindBankByCode(TfSmallList& list, const std::string& code);

// klicew.dta from klice.dta (Kamenický text lines) and kl.dta (received and issued accounts).
// Keys are a byte: at most 255, further lines are ignored.
void BuildCashBookKeys();
void OpenCashBookKeys(TfSmallList& list);

void PickPaymentMethod(TfSmallList& list);

// The callers' use of the lists: each is set up on a window of its own, shown modally and
// closed; true when a row was chosen.
// The bank-code list put on the first bank whose name begins with typed (byCode: whose code is
// typed, padded on the left with "0").
bool ChooseBank(bool byCode, const std::string& typed, tBankCode& chosen);
// key: the chosen key number, text its text.
bool ChooseCashBookKey(int& key, std::string& text);
bool ChoosePaymentMethod(std::string& text);
// The text of cash-book key 1..255; '' for any other number or a missing key file.
std::string CashBookKeyText(int key);
