#include "accounting/stock_entries.h"

#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/number_parse.h"
#include "runtime/number_picture.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// n in width characters with leading zeros where IntToStrW puts blanks; wider stays wider.
std::string ZeroFilled(int n, int width) {
    if (width == 2 && n >= 0 && n <= 99) return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    std::string text = IntToStrW(n, width);
    for (char& c : text) {
        if (c != ' ') break;
        c = '0';
    }
    return text;
}

// The answer trimmed, padded on the left with "0" to width and cut to it.
std::string PaddedAnswer(const std::string& answer, int width) {
    std::string text = TrimRightBlanks(TrimLeftBlanks(answer));
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text.substr(0, static_cast<std::size_t>(width));
}

// The header's flags, padded with blanks to three.
std::array<char, 3> Flags(const tDocHeader& header) {
    std::string_view set = Counted(header.Indicator);
    std::array<char, 3> flags{' ', ' ', ' '};
    std::copy(set.begin(), set.end(), flags.begin());
    return flags;
}

// The entries' start: the warehouse's agenda, every text blank.
const tJournalEntry& BlankStockEntry() {
    static const tJournalEntry blank = [] {
        tJournalEntry entry = BlankJournalEntry();
        entry.Agenda.Set("SK");
        return entry;
    }();
    return blank;
}

bool NoAccount(std::string_view account) {
    return account.find_first_not_of(' ') == std::string_view::npos || account == kNoAccount;
}

// A text of at most N characters built in place from parts: an entry's texts without a string
// of their own (a period makes a hundred thousand of them).
template <std::size_t N>
class tShortText {
public:
    tShortText& operator<<(std::string_view part) {
        std::size_t room = std::min(part.size(), N - Length);
        CopyFieldBytes(Chars.data() + Length, part.data(), room);
        Length += room;
        return *this;
    }
    tShortText& operator<<(char c) {
        if (Length < N) Chars[Length++] = c;
        return *this;
    }
    std::string_view View() const { return {Chars.data(), Length}; }
    tShortText& Cut(std::size_t length) {
        Length = std::min(Length, length);
        return *this;
    }

private:
    std::array<char, N> Chars;  // the first Length of them
    std::size_t Length = 0;
};

// The text as the header keeps it: without accents, in upper case; the same as UpperCz of
// StripAccents byte by byte, through one table made from them.
tShortText<20> Normalised(std::string_view text) {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> bytes{};
        for (int b = 0; b < 256; ++b) bytes[b] = UpperCz(StripAccents(std::string(1, static_cast<char>(b))))[0];
        return bytes;
    }();
    // Mapped in a local array: appended one character at a time, each would wait for the
    // length that the one before stored.
    std::array<char, 20> mapped;
    std::size_t length = std::min(text.size(), mapped.size());
    for (std::size_t k = 0; k < length; ++k) mapped[k] = table[static_cast<unsigned char>(text[k])];
    tShortText<20> normalised;
    normalised << std::string_view(mapped.data(), length);
    return normalised;
}

// A receipt ("1.."), read in the header's bytes: KindClass would copy the kind into a string.
bool IsStockReceipt(const tDocHeader& header) {
    std::string_view kind = Counted(header.MovementKind);
    return !kind.empty() && kind[0] == '1';
}

int64_t RawAmount(double amount, const tDocHeader& header) {
    try {
        return Currency::FromDouble(amount).Raw;
    } catch (const std::overflow_error&) {
        throw tCreationStop("Chybná částka dokladu "_cp + header.DocNo.Get());
    }
}

}  // namespace

bool IsAccountable(const tDocHeader& header) {
    std::string_view flags = Counted(header.Indicator);
    return (flags.empty() || flags[0] == ' ') && !NoAccount(Counted(header.DebitAccount));
}

void MarkAccounted(tDocHeader& header) {
    std::array<char, 3> flags = Flags(header);
    flags[0] = 'U';
    header.Indicator.Set(std::string_view(flags.data(), flags.size()));
}

tEntryNumbering tEntryNumbering::Proposed(const std::string& skup) {
    if (skup.empty()) return Answered("SK0101", "01");
    std::string line = ZeroFilled(StrToInt0(skup.size() > 6 ? skup.substr(6, 2) : "") + 1, 2);
    return Answered(skup.substr(0, 6), line);
}

tEntryNumbering tEntryNumbering::Answered(const std::string& up, const std::string& line) {
    tEntryNumbering numbering;
    numbering.Up = PaddedAnswer(up, 6);
    numbering.Line = PaddedAnswer(line, 2);
    if (numbering.Line == "99") numbering.Line = "01";
    numbering.Counter = StrToInt0(numbering.Line);
    return numbering;
}

std::string tEntryNumbering::Skup() const {
    std::string last = ZeroFilled(StrToInt0(Line) - 1, 2);
    return Up + (last == "00" ? "01" : last);
}

void tEntryNumbering::Advance() {
    ++Counter;
    Line = ZeroFilled(Counter, 2);
}

void tEntryNumbering::RollOver() {
    int next = StrToInt0(Up.substr(3, 3)) + 1;
    if (next > 999) throw tCreationStop("Přetečení čísla účetního předpisu "_cp + Up);
    Up = Up.substr(0, 3) + ZeroFilled(next, 3);
    Line = "01";
    Counter = 1;
}

tJournalEntry tStockEntryMaker::MainEntry(const tDocHeader& header, double amount, std::string_view normalised) const {
    tJournalEntry entry = BlankStockEntry();
    entry.Up.Set(Numbering.Up);
    entry.Line.Set(Numbering.Line);
    entry.Amount = RawAmount(amount, header);
    entry.Date.Set(Counted(header.DocDate));
    tShortText<10> pairing;
    pairing << "0000" << Counted(header.DocNo);
    if (normalised == "PRIJEM ZBOZI Z FRANC") pairing.Cut(0) << Counted(header.OutsideDocNo);
    bool receipt = IsStockReceipt(header);
    if (receipt && Flags(header)[1] == 'D') {
        pairing.Cut(0);
        for (char c : PairByJob ? Counted(header.Job) : Counted(header.OutsideDocNo)) pairing << (c == ' ' ? '0' : c);
    }
    entry.Pairing.Set(pairing.View());
    tShortText<30> text;
    text << "DP " << Counted(header.MovementKind) << " " << Counted(header.Text);
    entry.Text.Set((text.Cut(27) << "   ").View());
    entry.DebitAccount.Set(Counted(header.DebitAccount));
    entry.CreditAccount.Set(Counted(header.CreditAccount));
    entry.DebitCentre.Set(receipt ? Counted(header.Warehouse) : Counted(header.CostCentre));
    entry.CreditCentre.Set(receipt ? Counted(header.CostCentre) : Counted(header.Warehouse));
    tShortText<20> jobs;
    jobs << Counted(header.Job) << "          ";
    // The text is upper case already, as ExtractKeyValue compares: only a text naming the key
    // is searched.
    if (normalised.find("ZAKAZKA") != std::string_view::npos) {
        std::string fromText = ExtractKeyValue("ZAKAZKA", normalised, ";").substr(0, 10);
        if (!fromText.empty()) jobs.Cut(0) << fromText << Counted(header.Job);
    }
    entry.DebitJob.Set(jobs.View());
    entry.CreditJob.Set(jobs.View());
    return entry;
}

void tStockEntryMaker::Put(const tJournalEntry& entry) {
    Sink(entry);
    Numbering.Advance();
}

tDocHeader tStockEntryMaker::Account(const tDocHeader& header) {
    tDocHeader kept = header;
    double amount = header.Amount, deviation = header.PriceDeviation;
    if (amount != 0 || deviation != 0) {
        tShortText<20> normalised = Normalised(Counted(header.Text));
        tJournalEntry main = MainEntry(header, amount, normalised.View());
        Put(main);
        kept.Text.Set(normalised.View());
        if (IsStockReceipt(header) && deviation != 0) {
            if (Numbering.Counter >= 100) Numbering.RollOver();
            tJournalEntry entry = main;
            entry.Up.Set(Numbering.Up);
            entry.Line.Set(Numbering.Line);
            entry.DebitAccount.Set(Counted(header.DeviationAccount));
            entry.Amount = RawAmount(deviation, header);
            entry.DebitJob.Set((tShortText<20>() << Counted(header.Job) << "          ").View());
            entry.CreditJob = entry.DebitJob;
            Put(entry);
        }
        if (Numbering.Counter >= 100) Numbering.RollOver();
    }
    MarkAccounted(kept);
    return kept;
}
