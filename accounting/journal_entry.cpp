/*
 * Builds blank entries, steps UP and line on as one running number, and reads a whole file of
 * entries into memory, where a failed read is thrown for the caller to show with
 * ShowEntryFileError.
 */
#include "accounting/journal_entry.h"

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/number_parse.h"
#include "runtime/users.h"
#include "runtime/whole_file.h"

#include <cstdio>

const std::array<const char*, 17> gKnownAgendas = {"UC", "OF", "DF", "DZ", "MZ", "SK", "PO", "PZ", "BA",
                                                   "VP", "IM", "ZA", "ZV", "XX", "KU", "UP", "PD"};

tJournalEntry BlankJournalEntry() {
    tJournalEntry entry;
    entry.Amount = 0;
    return entry;
}

std::optional<std::string> NextEntryNumber(const std::string& upAndLine) {
    // Blanks up to eight characters keep the substr calls below in range when a shorter text is
    // passed.
    std::string text = (upAndLine + std::string(8, ' ')).substr(0, 8);
    int up = StrToInt0(text.substr(2, 4));
    int line = StrToInt0(text.substr(6, 2)) + 1;
    if (line > 99) {
        line = 1;
        ++up;
    }
    if (up > 9999) {
        Messages().ShowWarning("Přetečení čísla účetního předpisu "_cp + text.substr(0, 6));
        return std::nullopt;
    }
    char digits[16];
    // UP and line are printed as one six-digit number with leading zeros: for SK012307, 123 * 100
    // + 8 = 12308 gives SK012308.
    std::snprintf(digits, sizeof digits, "%06d", up * 100 + line);
    return text.substr(0, 2) + digits;
}

std::vector<tJournalEntry> ReadJournalEntries(const std::string& path) {
    std::vector<tJournalEntry> entries;
    std::size_t size = 0;
    int error = ReadWholeRecords(path, entries, size);
    if (error == kErrFileMissing) return {};
    if (error != 0) throw tIoError(error, path);
    return entries;
}

void ShowEntryFileError(const tIoError& error) {
    Messages().ShowWarning(WriteErrorText(error));
}
