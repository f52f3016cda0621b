#pragma once
// Check digits of the identifiers users type: the EAN-13 bar code of a stock item, the Czech
// birth number and the Czech bank account number.
#include <string>
#include <string_view>

// A 12-character code followed by its EAN-13 check digit; any other length comes back as it
// is. Characters are not checked for being digits: they count by their code.
std::string AddEanCheckDigit(std::string_view s);
bool IsValidEan13(std::string_view s);

// Nine digits (numbers issued before 1954) are plausible unless the month is 13-50 or above
// 62; ten digits must be divisible by 11, or end in 0 with the first nine leaving 10. Blanks and
// the first "/" are ignored.
bool IsValidBirthNumber(std::string_view s);

// Checks prefix and number by the Czech weights 1, 2, 4, 8, 5, 10, 9, 7, 3, 6 and rewrites s
// as "prefix-number" (or the number alone), right-aligned in its former length, valid or not.
// A text without a value (empty, no digits, zeros) is left as it is and is not valid.
bool CheckBankAccount(std::string& s);

// The Czech company id (IČO): exactly 8 digits, the last the check digit of the first seven
// by the weights 8..2 ((11 - sum mod 11) mod 10). Anything else is refused, since the id goes
// into register requests and web addresses.
bool IsValidIco(std::string_view s);
