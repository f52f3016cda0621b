/*
 * Checks identifiers by weighted digit sums, where a character counts by its code less that of
 * "0". The bar code's and the company id's last digit is computed anew and compared, while the
 * ten-digit birth number and the account parts are judged by their remainder modulo 11. The
 * functions keep no state between calls. CheckBankAccount also rewrites its argument.
 */
#include "runtime/check_digits.h"

#include "runtime/number_parse.h"
#include "runtime/text_format.h"

namespace {

int DigitValue(char c) { return static_cast<unsigned char>(c) - '0'; }

// The number written by `digits` modulo 11, by alternating sums from the right.
int Mod11(std::string_view digits) {
    int sum = 0;
    int sign = 1;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, sign = -sign) sum += sign * DigitValue(*it);
    // The alternating sum can be negative, and C++ keeps the sign in the remainder: "91" gives 1 -
    // 9 = -8, which + 11 becomes 3, as 91 = 8 * 11 + 3.
    return (sum % 11 + 11) % 11;
}

int AccountRemainder(std::string_view part) {
    if (part.empty()) return 0;
    // An absent prefix passes with 0, but a part that is present with the value zero gets 1 and so
    // fails.
    if (StrToReal(part) == 0) return 1;
    int sum = 0;
    int weight = 1;
    for (auto it = part.rbegin(); it != part.rend(); ++it) {
        if (*it == ' ' || *it == '-') continue;
        sum += DigitValue(*it) * weight;
        weight = weight * 2 % 11;
    }
    return (sum % 11 + 11) % 11;
}

}  // namespace

std::string AddEanCheckDigit(std::string_view s) {
    if (s.size() != 12) return std::string(s);
    int sum = 0;
    for (std::size_t k = 0; k < 12; ++k) sum += DigitValue(s[k]) * (k % 2 == 0 ? 1 : 3);
    // 123456789012 sums to 26 + 3 * 22 = 92, so the digit is 8; the outer % 10 turns 10 into 0.
    int check = (10 - sum % 10) % 10;
    return std::string(s) + static_cast<char>('0' + check);
}

// The length is tested because AddEanCheckDigit returns other lengths unchanged, so an
// 11-character text would equal itself.
bool IsValidEan13(std::string_view s) { return s.size() == 13 && AddEanCheckDigit(s.substr(0, 12)) == s; }

bool IsValidBirthNumber(std::string_view s) {
    std::string t = RemoveSpaces(s);
    std::size_t slash = t.find('/');
    if (slash != std::string::npos) t.erase(slash, 1);
    if (t.size() == 9) {
        int month = StrToInt0(t.substr(2, 2));
        return !((month >= 13 && month <= 50) || month > 62);
    }
    if (t.size() == 10) return Mod11(t) == 0 || (t[9] == '0' && Mod11(t.substr(0, 9)) == 10);
    return false;
}

bool CheckBankAccount(std::string& s) {
    std::size_t fieldLength = s.size();
    std::string t = RemoveSpaces(s).substr(0, 30);
    if (StrToReal(t) == 0) return false;
    std::size_t dash = t.find('-');
    if (dash != std::string::npos && t.size() - dash - 1 == 3) t.erase(dash, 1);

    std::string prefix;
    std::string number = t;
    dash = t.find('-');
    if (dash != std::string::npos) {
        prefix = t.substr(0, dash);
        number = t.substr(dash + 1);
        std::size_t further = number.find('-');
        if (further != std::string::npos) number.erase(further, 1);
    }
    // Digits beyond the last ten are the prefix typed without a dash: "1234567890123" becomes 123
    // and 4567890123.
    if (number.size() > 10) {
        prefix = number.substr(0, number.size() - 10);
        number = number.substr(number.size() - 10);
    }
    bool valid = AccountRemainder(prefix) == 0 && AccountRemainder(number) == 0;
    std::string written = prefix.empty() ? number : prefix + "-" + number;
    if (written.size() < fieldLength) written.insert(0, fieldLength - written.size(), ' ');
    s = written;
    return valid;
}

bool IsValidIco(std::string_view s) {
    if (s.size() != 8) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        if (i < 7) sum += (s[i] - '0') * static_cast<int>(8 - i);
    }
    // 12345679 sums to 112, which leaves 2, and 11 - 2 = 9; the % 10 turns 10 into 0 and 11 into
    // 1.
    return s[7] - '0' == (11 - sum % 11) % 10;
}
